#include "account/BackendClient.h"
#include "cloud/UpdateManager.h"
#include "data/ServiceSettings.h"
#include "tests/support/TestMain.h"
#include "tools/standin/Standin.h"
#include "ui/NoticeController.h"

#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>

// The stand-in's version, installer and notice routes, driven by the program's own code.
class TestUpdatesStandin : public QObject
{
    Q_OBJECT

private:
    // A stand-in started with TREVANO_STANDIN_UPDATE=offer, its services.ini where the program reads it.
    std::unique_ptr<Standin> start(const QByteArray &offer)
    {
        if (offer.isEmpty())
            qunsetenv("TREVANO_STANDIN_UPDATE");
        else
            qputenv("TREVANO_STANDIN_UPDATE", offer);
        auto standin = std::make_unique<Standin>();
        // A null return makes the caller's QVERIFY fail the test, not crash it.
        if (!standin->listen())
            return nullptr;
        standin->installServices();
        // The folder of the default settings path is created before the file is written; a failure
        // at either step also returns null.
        if (!QDir().mkpath(QFileInfo(ServiceSettings::defaultFilePath()).absolutePath())
            || !standin->writeServicesIni(ServiceSettings::defaultFilePath()))
            return nullptr;
        return standin;
    }

private slots:
    // Qt Test calls cleanup after every test function and after every data row, so a row's offer
    // cannot leak into the next row.
    void cleanup()
    {
        qunsetenv("TREVANO_STANDIN_UPDATE");
        QFile::remove(ServiceSettings::defaultFilePath());
    }

    void versionOffer_data()
    {
        QTest::addColumn<QByteArray>("offer");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("forced");
        // With no offer the check must end in noUpdateAvailable, so newer and forced are both
        // false.
        QTest::newRow("default") << QByteArray() << false << false;
        QTest::newRow("optional") << QByteArray("optional") << true << false;
        QTest::newRow("forced") << QByteArray("forced") << true << true;
    }

    void versionOffer()
    {
        QFETCH(QByteArray, offer);
        QFETCH(bool, newer);
        QFETCH(bool, forced);
        auto standin = start(offer);
        QVERIFY(standin);
        UpdateManager manager;
        QSignalSpy available(&manager, &UpdateManager::updateAvailable);
        QSignalSpy upToDate(&manager, &UpdateManager::noUpdateAvailable);
        manager.checkForUpdate();
        // Waits up to 10 s until exactly one of the two signals has fired, whichever it is; the
        // next line then tells which one it was.
        QTRY_COMPARE_WITH_TIMEOUT(available.size() + upToDate.size(), 1, 10000);
        QCOMPARE(available.size(), newer ? 1 : 0);
        if (!newer)
            return;
        // The first emission's first argument carries the VersionInfo that is compared against the
        // row's forced flag.
        const auto info = available.first().first().value<VersionInfo>();
        QCOMPARE(info.isForce, forced);

        // Its installer is not signed: the program refuses it and keeps nothing.
        QTemporaryDir downloads;
        // A fresh temporary folder, so the emptiness check below sees only what this download left
        // behind.
        manager.setDownloadFolder(downloads.path());
        QSignalSpy failed(&manager, &UpdateManager::downloadError);
        manager.downloadInstaller(info.downloadUrl);
        // Waits up to 60 s for downloadError; the message must be the exact rejection text for an
        // unsigned installer.
        QVERIFY(failed.wait(60000));
        QCOMPARE(failed.first().first().toString(),
                 UpdateManager::rejectionMessage(InstallerVerifier::Outcome::Unsigned));
        // After a rejection nothing, not even a partial file, may remain in the download folder.
        QVERIFY(QDir(downloads.path()).isEmpty());
    }

    void twoSampleNotices()
    {
        auto standin = start(QByteArray());
        QVERIFY(standin);
        QPushButton button(QStringLiteral("通知"));
        NoticeController controller(&button, nullptr);
        // The controller appends the notice count to the button's own text, so "通知" becomes "通知
        // (2)" once both sample notices have loaded.
        QTRY_COMPARE_WITH_TIMEOUT(button.text(), QStringLiteral("通知 (2)"), 10000);
        QCOMPARE(controller.notices().size(), 2);
    }
};

TREVANO_TEST_MAIN(TestUpdatesStandin)
#include "tst_updatesstandin.moc"
