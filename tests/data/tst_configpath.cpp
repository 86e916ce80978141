/*
 * Checks configPath() and removeStaleConfigLock(). The settings file is created in the application
 * data folder, readable and writable by its owner only, and it stays so through QSettings saves
 * that rewrite it. A leftover lock is removed only when no live process holds it. Further tests
 * pin down QSettings behaviour the program relies on: how empty or non-numeric values convert,
 * that a group plus a key equals a slash key, and that removed keys vanish. Every test starts with
 * the application data folder removed, so configPath() has to create it again.
 */
#include "data/ConfigPath.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

namespace {

// Read and write for the owner, nothing for group or others.
const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QFileDevice::Permissions permissionsOf(const QString &path)
{
    // ReadUser/WriteUser mirror the owner bits for the file's owner; compare owner, group, other.
    return QFileInfo(path).permissions()
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
           | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

} // namespace

class TestConfigPath : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createsFolderAndOwnerOnlyFile();
    void staysOwnerOnlyThroughSettingsWrites();
    void tightensAnExistingFile();
    void emptyValueReadsAsZero();
    void groupSlashKeyIsTheSameKey();
    void removedKeysAreAbsent();
    void staleLockIsRemoved_data();
    void staleLockIsRemoved();
    void heldLockStays();
    void locationsAreTheRunsOwn_data();
    void locationsAreTheRunsOwn();

private:
    QString folder() const { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
};

void TestConfigPath::init()
{
    QVERIFY(folder().contains(QStringLiteral(".qttest"))); // never the user's real folder
    // Removing the folder makes each test start without a config file or a lock.
    QDir(folder()).removeRecursively();
}

void TestConfigPath::createsFolderAndOwnerOnlyFile()
{
    // configPath() is expected to create the folder and an empty file as it runs, not only to
    // return the path.
    const QString path = configPath();
    QCOMPARE(path, folder() + QStringLiteral("/config.ini"));
    QVERIFY(QFileInfo(folder()).isDir());
    QCOMPARE(permissionsOf(path), ownerOnly);
    QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(QSettings(path, QSettings::IniFormat).allKeys().isEmpty());
}

// QSettings saves by writing a new file and renaming it over the old one; the new file must
// not fall back to the default permissions.
void TestConfigPath::staysOwnerOnlyThroughSettingsWrites()
{
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("sessionToken"), QStringLiteral("secret-token"));
        // sync() writes now, so the permissions checked are those of the rewritten file.
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
        QCOMPARE(permissionsOf(configPath()), ownerOnly);
    }
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("VolumeRank/volumerank_MinVolume"), 10); // saved on destruction
    }
    QCOMPARE(permissionsOf(configPath()), ownerOnly);
    const QSettings settings(configPath(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("sessionToken")).toString(), QStringLiteral("secret-token"));
    QCOMPARE(settings.value(QStringLiteral("VolumeRank/volumerank_MinVolume")).toInt(), 10);
}

void TestConfigPath::tightensAnExistingFile()
{
    QVERIFY(QDir().mkpath(folder()));
    const QString path = folder() + QStringLiteral("/config.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nuserId=abc\n");
    file.close();
    // The file starts readable by group and others; configPath() must take those bits away without
    // touching the content.
    QVERIFY(file.setPermissions(ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    QCOMPARE(configPath(), path);
    QCOMPARE(permissionsOf(path), ownerOnly);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("userId")).toString(),
             QStringLiteral("abc"));
}

void TestConfigPath::emptyValueReadsAsZero()
{
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Accumulate"));
        settings.setValue(QStringLiteral("accumulate_MinVolume"), QString());
        settings.setValue(QStringLiteral("accumulate_Mutiple"), QStringLiteral("abc"));
        settings.endGroup();
    }
    const QSettings settings(configPath(), QSettings::IniFormat);
    // A key that exists converts its stored text, so an empty string or "abc" reads as 0 and the
    // default is ignored. Only the missing accumulate_Days key falls back to its default of 50.
    QCOMPARE(settings.value(QStringLiteral("Accumulate/accumulate_MinVolume"), 50).toInt(), 0);
    QCOMPARE(settings.value(QStringLiteral("Accumulate/accumulate_Mutiple"), 2.5).toDouble(), 0.0);
    QCOMPARE(settings.value(QStringLiteral("Accumulate/accumulate_Days"), 50).toInt(), 50);
}

void TestConfigPath::groupSlashKeyIsTheSameKey()
{
    // The temporary QSettings is destroyed at the end of this statement, which saves the value
    // before the next object reads the file.
    QSettings(configPath(), QSettings::IniFormat).setValue(QStringLiteral("Accumulate/accumulate_Days"), 14);
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Accumulate"));
        QCOMPARE(settings.value(QStringLiteral("accumulate_Days")).toInt(), 14);
        settings.setValue(QStringLiteral("accumulate_Days"), 20);
    }
    QCOMPARE(QSettings(configPath(), QSettings::IniFormat).value(QStringLiteral("Accumulate/accumulate_Days")).toInt(), 20);
}

void TestConfigPath::removedKeysAreAbsent()
{
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("sessionToken"), QStringLiteral("t"));
        settings.setValue(QStringLiteral("userId"), QStringLiteral("u"));
        settings.setValue(QStringLiteral("SearchHistory/history"), QStringList{QStringLiteral("蝴蝶刀"), QStringLiteral("AK")});
    }
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        // mobilePhoneNumber was never written; removing it must not disturb the rest.
        for (const char *key : {"sessionToken", "userId", "mobilePhoneNumber"})
            settings.remove(QLatin1String(key));
        settings.sync();
    }
    const QSettings settings(configPath(), QSettings::IniFormat);
    QVERIFY(!settings.contains(QStringLiteral("sessionToken")));
    QVERIFY(!settings.contains(QStringLiteral("userId")));
    // Keys other than the removed ones survive the rewrite, non-ASCII list items included.
    QCOMPARE(settings.value(QStringLiteral("SearchHistory/history")).toStringList(),
             (QStringList{QStringLiteral("蝴蝶刀"), QStringLiteral("AK")}));
    QCOMPARE(permissionsOf(configPath()), ownerOnly);
}

// A lock that no live process holds, as a kill during a save leaves it, is removed, so the
// next save takes the lock at once instead of waiting for it to grow 30 s old.
void TestConfigPath::staleLockIsRemoved_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("damaged") << QByteArray("\xff\x00garbage");
    // Written in QLockFile's layout of process id, application name and host name, with this
    // machine's own host name, so the check has to decide on the process rather than on the host.
    QTest::newRow("process gone") << QByteArray("2147483646\ntrevano\n") + QSysInfo::machineHostName().toUtf8() + '\n';
}

void TestConfigPath::staleLockIsRemoved()
{
    QFETCH(QByteArray, content);
    const QString lockPath = configPath() + QStringLiteral(".lock");
    QFile lockFile(lockPath);
    QVERIFY(lockFile.open(QIODevice::WriteOnly));
    lockFile.write(content);
    lockFile.close();

    // removeStaleConfigLock() returns true when it removed a lock; tryLock(0) then succeeds
    // without waiting.
    QVERIFY(removeStaleConfigLock());
    QVERIFY(!QFile::exists(lockPath));
    QLockFile next(lockPath);
    QVERIFY(next.tryLock(0));
    next.unlock();

    // A full QSettings save must go through once the lock path is free.
    QSettings settings(configPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("userId"), QStringLiteral("u"));
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

void TestConfigPath::heldLockStays()
{
    const QString lockPath = configPath() + QStringLiteral(".lock");
    QLockFile held(lockPath);
    QVERIFY(held.tryLock(0));
    // A lock held by this live process is left in place, and the call reports that nothing was
    // removed.
    QVERIFY(!removeStaleConfigLock());
    QVERIFY(QFile::exists(lockPath));
    QVERIFY(held.isLocked());
    // A second QLockFile on the same path still cannot take it.
    QLockFile other(lockPath);
    QVERIFY(!other.tryLock(0));
}

// A test program runs under an empty home folder of its own: every location the program
// writes to, the download folder that the test mode of QStandardPaths leaves alone and the
// temporary folder included, lies inside it, and nothing of the user's own home is read or
// written.
void TestConfigPath::locationsAreTheRunsOwn_data()
{
    QTest::addColumn<int>("location");
    QTest::newRow("application data") << int(QStandardPaths::AppDataLocation);
    QTest::newRow("downloads") << int(QStandardPaths::DownloadLocation);
    QTest::newRow("settings") << int(QStandardPaths::ConfigLocation);
    QTest::newRow("cache") << int(QStandardPaths::CacheLocation);
    QTest::newRow("generic data") << int(QStandardPaths::GenericDataLocation);
    QTest::newRow("temporary") << int(QStandardPaths::TempLocation);
}

void TestConfigPath::locationsAreTheRunsOwn()
{
    QFETCH(int, location);
    const QString home = QDir::homePath();
    // QVERIFY2 prints the path on failure, so a wrong home folder shows in the log.
    QVERIFY2(QFileInfo(home).fileName().startsWith(QStringLiteral("tst_configpath-home-")), qPrintable(home));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::StandardLocation(location));
    QVERIFY2(path.startsWith(home + QLatin1Char('/')), qPrintable(path));
}

TREVANO_TEST_MAIN(TestConfigPath)
#include "tst_configpath.moc"
