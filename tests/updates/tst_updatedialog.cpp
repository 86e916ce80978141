/*
 * Tests UpdateDialog's texts, its progress display, its download states and the ways of closing
 * it, with the shared UpdateManager instance as the source of the progress, error and finished
 * signals. initTestCase points downloads at a temporary folder and replaces AppLifecycle's quit
 * and start hooks. A forced cancel then records its exit code in quits instead of ending the test,
 * and no installer is launched. Some tests emit the manager's signals directly; others let it
 * download from a local server, using a missing file for failures and a slow stream for closing
 * mid-download.
 */
#include "cloud/UpdateDialog.h"
#include "cloud/UpdateManager.h"
#include "platform/AppLifecycle.h"
#include "tests/support/Child.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestMain.h"
#include "tests/support/UpdateDialogUser.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

// The release notes mix an escaped break (a backslash then n) with a real newline, and there is no
// download URL; tests that download set one themselves.
VersionInfo sampleVersion(bool forced)
{
    VersionInfo info;
    info.versionCode = 104;
    info.versionName = QStringLiteral("v1.0.4");
    info.releaseNotes = QStringLiteral("修复已知问题\\n改进下载速度\n新增通知");
    info.isForce = forced;
    return info;
}

} // namespace

class TestUpdateDialog : public QObject
{
    Q_OBJECT

private:
    HttpTestServer server;
    QTemporaryDir downloads;
    // Exit codes passed to the quit hook; init clears the list before each test.
    QList<int> quits;

private slots:
    void initTestCase()
    {
        QVERIFY(server.listen());
        QVERIFY(downloads.isValid());
        UpdateManager::instance()->setDownloadFolder(downloads.path());
        // The quit hook only records the code, and the start hook returns false for every request
        // without launching anything.
        AppLifecycle::setQuitHook([this](int code) { quits << code; });
        AppLifecycle::setStartHook([](const QString &, const QStringList &) { return false; });
    }
    void cleanupTestCase()
    {
        // Cleared so the hooks, which capture this object, do not outlive the test case.
        AppLifecycle::setQuitHook({});
        AppLifecycle::setStartHook({});
    }
    void init() { quits.clear(); }

    void offersTheVersion()
    {
        UpdateDialog dialog(sampleVersion(false));
        QCOMPARE(dialog.objectName(), QStringLiteral("UpdateDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("发现新版本"));
        QCOMPARE(dialog.size(), QSize(450, 420));
        QCOMPARE(child<QLabel>(dialog, "versionLabel")->text(), QStringLiteral("最新版本: v1.0.4"));
        // Escaped and real line breaks both become lines.
        QCOMPARE(child<QTextEdit>(dialog, "notesTextEdit")->toPlainText(),
                 QStringLiteral("修复已知问题\n改进下载速度\n新增通知"));
        QVERIFY(child<QTextEdit>(dialog, "notesTextEdit")->isReadOnly());
        // The progress bar and its label stay hidden until a download starts.
        QVERIFY(child<QProgressBar>(dialog, "progressBar")->isHidden());
        QVERIFY(child<QLabel>(dialog, "progressLabel")->isHidden());
        QCOMPARE(child<QPushButton>(dialog, "btnUpdate")->text(), QStringLiteral("立即更新"));
        QCOMPARE(child<QPushButton>(dialog, "btnCancel")->text(), QStringLiteral("以后再说"));
        QVERIFY(child<QPushButton>(dialog, "btnCancel")->isEnabled());
    }

    void progress_data()
    {
        QTest::addColumn<qlonglong>("received");
        QTest::addColumn<qlonglong>("total");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("text");
        // The percent is received * 100 / total, truncated: 5242880 of 20971520 gives 25, and
        // sizes are shown in MB with one decimal.
        QTest::newRow("a quarter") << 5242880LL << 20971520LL << 25 << "正在下载: 25%  (5.0 MB / 20.0 MB)";
        // 1048576 * 100 / 3145728 is 33.33, so the bar shows 33.
        QTest::newRow("truncated third") << 1048576LL << 3145728LL << 33 << "正在下载: 33%  (1.0 MB / 3.0 MB)";
        // 99.99 percent truncates to 99, while the label rounds 3145727 bytes up to 3.0 MB.
        QTest::newRow("one byte short") << 3145727LL << 3145728LL << 99 << "正在下载: 99%  (3.0 MB / 3.0 MB)";
        // Sizes past 32 bits must not overflow: 3000000000 / 1048576 is 2861.02, shown as 2861.0
        // MB, and the bar shows 50.
        QTest::newRow("beyond 32 bits") << 3000000000LL << 6000000000LL << 50 << "正在下载: 50%  (2861.0 MB / 5722.0 MB)";
        // An unknown (-1) or zero total shows 0 and the preparing text instead of dividing.
        QTest::newRow("size not announced") << 4096LL << -1LL << 0 << "正在准备下载...";
        QTest::newRow("size zero") << 4096LL << 0LL << 0 << "正在准备下载...";
    }

    void progress()
    {
        QFETCH(qlonglong, received);
        QFETCH(qlonglong, total);
        QFETCH(int, percent);
        QFETCH(QString, text);
        UpdateDialog dialog(sampleVersion(false));
        emit UpdateManager::instance()->downloadProgress(received, total);
        QCOMPARE(child<QProgressBar>(dialog, "progressBar")->value(), percent);
        QCOMPARE(child<QLabel>(dialog, "progressLabel")->text(), text);
    }

    void downloadStates_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("not forced") << false;
        QTest::newRow("forced") << true;
    }

    void downloadStates()
    {
        QFETCH(bool, forced);
        // A 404 for the installer makes the real download end with downloadError.
        server.route("GET", "/missing.exe", HttpTestServer::Response(404));
        VersionInfo info = sampleVersion(forced);
        info.downloadUrl = server.url(QStringLiteral("/missing.exe")).toString();
        UpdateDialog dialog(info);
        auto *update = child<QPushButton>(dialog, "btnUpdate");
        auto *cancel = child<QPushButton>(dialog, "btnCancel");
        auto *label = child<QLabel>(dialog, "progressLabel");
        QSignalSpy failed(UpdateManager::instance(), &UpdateManager::downloadError);

        // While the download runs, both buttons are disabled, and the progress bar and label are
        // shown.
        QTest::mouseClick(update, Qt::LeftButton);
        QVERIFY(!update->isEnabled());
        QCOMPARE(update->text(), QStringLiteral("正在下载..."));
        QVERIFY(!cancel->isEnabled());
        QVERIFY(!child<QProgressBar>(dialog, "progressBar")->isHidden());
        QVERIFY(!label->isHidden());

        // After the failure, the reason appears in red and HTML-escaped; the update button turns
        // into a retry, and cancel comes back only when the update is not forced.
        QVERIFY(failed.wait(10000));
        const QString reason = failed.first().first().toString();
        QVERIFY(!reason.isEmpty());
        // Long runs such as the address may break anywhere: zero-width spaces aside, the text.
        QCOMPARE(label->text().remove(QChar(0x200B)), QStringLiteral("<font color='#C62828'>下载失败：%1</font>").arg(reason.toHtmlEscaped()));
        QVERIFY(update->isEnabled());
        QCOMPARE(update->text(), QStringLiteral("重新下载"));
        QCOMPARE(cancel->isEnabled(), !forced);

        // The server's words are shown as text, never read as markup.
        emit UpdateManager::instance()->downloadError(QStringLiteral("<a href='http://x'>Not Found</a> & more"));
        QCOMPARE(label->text().remove(QChar(0x200B)), QStringLiteral("<font color='#C62828'>下载失败：&lt;a href='http://x'&gt;Not Found&lt;/a&gt; &amp; more</font>"));

        // Retry, then a finished download.
        QTest::mouseClick(update, Qt::LeftButton);
        QVERIFY(failed.wait(10000));
        QTest::mouseClick(update, Qt::LeftButton);
        emit UpdateManager::instance()->downloadFinished(downloads.filePath(QStringLiteral("x.exe")));
        // A finished download fills the bar, shows the green starting message and disables the
        // update button.
        QCOMPARE(child<QProgressBar>(dialog, "progressBar")->value(), 100);
        QCOMPARE(label->text(), QStringLiteral("<font color='#07C160'>下载完成，正在启动安装向导...</font>"));
        QCOMPARE(update->text(), QStringLiteral("即将重启"));
        QVERIFY(!update->isEnabled());
        QVERIFY(failed.wait(10000)); // let the real download end before the next test
    }

    void closePaths_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("how");
        // Eight rows: each of the four ways to close, with and without a forced update.
        for (bool forced : {false, true}) {
            for (const char *how : {"cancel button", "close button", "Escape", "window closed"})
                QTest::addRow("%s, %s", forced ? "forced" : "not forced", how) << forced << QString::fromLatin1(how);
        }
    }

    void closePaths()
    {
        QFETCH(bool, forced);
        QFETCH(QString, how);
        // On the heap with WA_DeleteOnClose, so a close that succeeds destroys it and the QPointer
        // turns null.
        QPointer<UpdateDialog> dialog = new UpdateDialog(sampleVersion(forced));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // A forced update says beforehand that cancelling ends the program; an optional one
        // says nothing of the kind.
        auto *forcedLine = child<QLabel>(dialog.data(), "forcedLabel");
        // The text is always set, but the line is visible only when the update is forced.
        QCOMPARE(forcedLine->isVisible(), forced);
        QCOMPARE(forcedLine->text(), QStringLiteral("此版本必须安装后才能继续使用，取消或关闭将退出程序。"));

        // Performs the closing action named by the row.
        cancelUpdateDialog(dialog, how);

        if (forced) {
            // The program ends (through the quit hook); the dialog cannot be dismissed.
            QCOMPARE(quits, QList<int>{0});
            // Still open after the quit hook ran, so the test deletes it by hand.
            QVERIFY(dialog && dialog->isVisible());
            delete dialog;
        } else {
            QVERIFY(quits.isEmpty());
            QTRY_VERIFY(!dialog);
        }
    }

    // Put off while its installer is on the way, an optional update leaves no download behind:
    // nothing starts later unasked, and the next offer can download.
    void closingWhileDownloadingCancels_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"close button", "Escape", "window closed"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    void closingWhileDownloadingCancels()
    {
        QFETCH(QString, how);
        // 100000 bytes in 1024-byte chunks every 100 ms, sent without a length: about 98 chunks
        // over roughly ten seconds, so the download is still running when the dialog closes.
        HttpTestServer::Response slow(200, QByteArray(100000, 'x'));
        slow.mode = HttpTestServer::Response::StreamWithoutLength;
        slow.chunkSize = 1024;
        slow.chunkIntervalMs = 100;
        server.route("GET", "/slow.exe", slow);
        VersionInfo info = sampleVersion(false);
        info.downloadUrl = server.url(QStringLiteral("/slow.exe")).toString();
        QPointer<UpdateDialog> dialog = new UpdateDialog(info);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        UpdateManager *manager = UpdateManager::instance();
        QSignalSpy progress(manager, &UpdateManager::downloadProgress);
        QSignalSpy failed(manager, &UpdateManager::downloadError);
        QTest::mouseClick(child<QPushButton>(dialog.data(), "btnUpdate"), Qt::LeftButton);
        // Waits for the first progress signal, so the download is really under way before closing.
        QVERIFY(progress.wait(20000));
        QVERIFY(manager->isBusy());

        cancelUpdateDialog(dialog, how);

        // After the close, the dialog is gone, the manager is idle and the download folder holds
        // no file.
        QTRY_VERIFY(!dialog);
        QVERIFY(!manager->isBusy());
        QCOMPARE(QDir(downloads.path()).entryList(QDir::Files), QStringList());
        // Waits 300 ms to make sure no late error arrives from the cancelled download and nothing
        // asks the program to quit.
        QTest::qWait(300);
        QVERIFY(failed.isEmpty());
        QVERIFY(quits.isEmpty());
    }
};

TREVANO_TEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
