/*
 * Drives MainWindow against a local HttpTestServer to check how its startup queries for notices
 * and for the latest version lead to an UpdateDialog. init points the services settings at the
 * server and serves two notices. Each test then adds an AppVersion reply built by versionReply and
 * constructs a window. The tests follow the shared UpdateManager instance's signals and use
 * visibleUpdateDialog to check that an offer waits for the window to be shown, and opens modally
 * only when forced.
 */
#include "app/StyleSheetLoader.h"
#include "cloud/UpdateDialog.h"
#include "cloud/UpdateManager.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestMain.h"
#include "tests/support/ServicesIni.h"
#include "tests/support/UpdateDialogUser.h"
#include "ui/MainWindow.h"

#include <QPointer>
#include <QSet>
#include <QPushButton>
#include <QTimer>

namespace {

// Builds a one-row AppVersion reply; versionReply(104, false), for example, gives versionCode 104
// and "isForce":false, with empty download URL and release notes.
QByteArray versionReply(int code, bool forced)
{
    return QStringLiteral(R"({"results":[{"versionCode":%1,"versionName":"v1.0.4","downloadUrl":"","releaseNotes":"","isForce":%2}]})")
        .arg(code)
        .arg(forced ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

} // namespace

class TestMainWindowUpdates : public QObject
{
    Q_OBJECT

private:
    HttpTestServer server;

private slots:
    void initTestCase()
    {
        initTrevanoResources();
        QVERIFY(server.listen());
    }
    // Removes the services settings that init wrote, so nothing later still points at this server.
    void cleanupTestCase() { removeServices(); }
    void init()
    {
        // Clears the previous test's routes and recorded requests before the window is built, so
        // each test sees only its own traffic.
        server.clearRoutes();
        server.clearRequests();
        writeServices(server.url());
        // Two rows, so the notice button is expected to end up showing a count of 2.
        server.route("GET", "/1/classes/SystemNotice",
                     HttpTestServer::Response(200, R"({"results":[{"objectId":"a","title":"t"},{"objectId":"b","title":"u"}]})"));
    }

    void constructionQueriesNoticesAndVersion()
    {
        server.route("GET", "/1/classes/AppVersion", HttpTestServer::Response(200, versionReply(104, false)));
        // The spy exists before the window, so an offer made during construction is still counted.
        QSignalSpy offered(UpdateManager::instance(), &UpdateManager::updateAvailable);
        MainWindow window;
        auto *button = window.findChild<QPushButton *>(QStringLiteral("pbt_sysmessage"));
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("通知 (2)"), 10000);
        // A newer version offered while the window is still hidden (the login has not let the
        // user in): the dialog waits for the window, so the login dialog never covers it.
        QVERIFY(offered.count() || offered.wait(10000));
        // Runs pending events first, so a dialog about to open would already be visible here.
        QCoreApplication::processEvents();
        QVERIFY(!visibleUpdateDialog());
        // Compared as a set: the two queries may arrive in either order, and any other path would
        // make the sets differ.
        QSet<QByteArray> paths;
        for (const HttpTestServer::Request &request : server.requests())
            paths << request.path;
        QCOMPARE(paths, (QSet<QByteArray>{"/1/classes/SystemNotice", "/1/classes/AppVersion"}));

        window.show();
        QTRY_VERIFY(visibleUpdateDialog());
        QPointer<UpdateDialog> dialog = visibleUpdateDialog();
        QVERIFY(!dialog->isModal()); // not forced: shown without blocking
        dialog->close();
        // QPointer turns null once the dialog is deleted, so this waits for the deletion.
        QTRY_VERIFY(!dialog); // deletes itself on close
    }

    void forcedUpdateOpensModally_data()
    {
        QTest::addColumn<bool>("shownBeforeOffer");
        QTest::newRow("offered while hidden, opens once shown") << false;
        QTest::newRow("offered to the shown window") << true;
    }

    void forcedUpdateOpensModally()
    {
        QFETCH(bool, shownBeforeOffer);
        server.route("GET", "/1/classes/AppVersion", HttpTestServer::Response(200, versionReply(105, true)));
        QSignalSpy offered(UpdateManager::instance(), &UpdateManager::updateAvailable);
        bool wasModal = false;
        bool windowVisible = false;
        // A forced dialog runs modally, and its loop would block the test; this 20 ms timer runs
        // inside that loop. It records whether the dialog is the active modal widget and whether
        // its parent is visible, then ends the dialog.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (UpdateDialog *dialog = visibleUpdateDialog()) {
                wasModal = QApplication::activeModalWidget() == dialog;
                windowVisible = dialog->parentWidget()->isVisible();
                dialog->done(QDialog::Accepted); // as if the program ended
            }
        });
        poll.start(20);
        MainWindow window;
        if (shownBeforeOffer)
            window.show();
        // The second show is harmless when the row already showed the window; for the other row it
        // is what lets the waiting dialog open.
        QVERIFY(offered.wait(10000));
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(wasModal, 10000);
        QVERIFY(windowVisible);
    }

    void sameVersionOpensNothing()
    {
        // Code 103 with isForce true: the forced flag alone must not open a dialog when the code
        // is not newer.
        server.route("GET", "/1/classes/AppVersion", HttpTestServer::Response(200, versionReply(103, true)));
        QSignalSpy upToDate(UpdateManager::instance(), &UpdateManager::noUpdateAvailable);
        MainWindow window;
        QVERIFY(upToDate.wait(10000));
        QVERIFY(!visibleUpdateDialog());
    }
};

TREVANO_TEST_MAIN(TestMainWindowUpdates)
#include "tst_mainwindowupdates.moc"
