#include "data/ServiceSettings.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>

namespace {

QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}

} // namespace

class TestServiceSettings : public QObject
{
    Q_OBJECT

private:
    QString writeIni(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("services.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(content);
        return path;
    }

    QTemporaryDir dir;

private slots:
    void defaultPathIsInAppData()
    {
        QCOMPARE(ServiceSettings::defaultFilePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                     + QStringLiteral("/services.ini"));
    }

    void missingFileLeavesEveryServiceOff()
    {
        const ServiceSettings settings(dir.filePath(QStringLiteral("absent.ini")));
        for (const QString &name : ServiceSettings::names())
            QVERIFY(!settings.isSet(name));

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("\"bucketBaseUrl\" is not set")));
        QVERIFY(settings.url(ServiceSettings::BucketBaseUrl, QStringLiteral("/upload/test.bin")).isEmpty());
    }

    void url_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("bare host") << QByteArray("https://bucket.example.com") << "/FavorJson/f.json"
                                   << "https://bucket.example.com/FavorJson/f.json";
        QTest::newRow("trailing slash") << QByteArray("https://bucket.example.com/") << "/goods/42"
                                        << "https://bucket.example.com/goods/42";
        QTest::newRow("base path") << QByteArray("http://127.0.0.1:8080/api/") << "goods/42"
                                   << "http://127.0.0.1:8080/api/goods/42";
        QTest::newRow("blanks trimmed") << QByteArray("  https://x.example.com  ") << ""
                                        << "https://x.example.com";
        QTest::newRow("not http") << QByteArray("ftp://x.example.com") << "/a" << "";
        QTest::newRow("no host") << QByteArray("https://") << "/a" << "";
        QTest::newRow("not an address") << QByteArray("bucket") << "/a" << "";
    }

    void url()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, path);
        QFETCH(QString, expected);

        const ServiceSettings settings(writeIni("[General]\nbucketBaseUrl=" + stored + "\n"));
        if (expected.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"bucketBaseUrl\"")));
        QCOMPARE(settings.url(ServiceSettings::BucketBaseUrl, path).toString(), expected);
    }

    void exampleFileListsEveryNameEmpty()
    {
        const QString example = QFINDTESTDATA("../../docs/services.example.ini");
        QVERIFY(!example.isEmpty());
        capturedMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const ServiceSettings settings(example);
        qInstallMessageHandler(previous);
        QVERIFY2(capturedMessages.isEmpty(), qPrintable(capturedMessages.join(QLatin1Char('\n'))));

        const QSettings raw(example, QSettings::IniFormat);
        QCOMPARE(raw.allKeys().size(), ServiceSettings::names().size());
        for (const QString &name : ServiceSettings::names()) {
            QVERIFY2(raw.contains(name), qPrintable(name));
            QVERIFY2(!settings.isSet(name), qPrintable(name));
        }
    }

    void commaInValue()
    {
        const ServiceSettings settings(writeIni("[General]\n"
                                                "installerPublisher=\"Maker, Inc.\"\n"
                                                "wechatAppId=a,b\n"));
        QCOMPARE(settings.value(ServiceSettings::InstallerPublisher), QStringLiteral("Maker, Inc."));
        QCOMPARE(settings.value(ServiceSettings::WechatAppId), QStringLiteral("a,b"));
    }

    void valuesAreNeverLogged()
    {
        const QString path = writeIni("[General]\n"
                                      "backendRestApiKey=KEY-1234-secret\n"
                                      "aiApiKey=sk-SECRET-5678\n"
                                      "backendApplicationId=APPID-9\n"
                                      "bucketBaseUrl=https://user:PASSWORD@bucket.example.com\n"
                                      "itemPageBaseUrl=notanaddress-PAGE\n"
                                      "bucktBaseUrl=typo-VALUE\n"
                                      "wechatAppId=COMMA-ONE,COMMA-TWO\n");
        capturedMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const ServiceSettings settings(path);
        for (const QString &name : ServiceSettings::names()) {
            settings.require(name);
            settings.url(name, QStringLiteral("/x"));
        }
        qInstallMessageHandler(previous);

        QCOMPARE(settings.value(ServiceSettings::AiApiKey), QStringLiteral("sk-SECRET-5678"));
        const QString log = capturedMessages.join(QLatin1Char('\n'));
        QVERIFY(log.contains(QLatin1String("bucktBaseUrl"))); // the misspelt name is reported
        QVERIFY(log.contains(QLatin1String("\"wechatAppId\" holds a comma")));
        for (const char *secret : {"KEY-1234", "SECRET", "APPID", "PASSWORD", "PAGE", "VALUE", "COMMA"})
            QVERIFY2(!log.contains(QLatin1String(secret)), secret);
    }
};

TREVANO_TEST_MAIN(TestServiceSettings)
#include "tst_servicesettings.moc"
