/*
 * Tests UserInfoDialog, MainWindow's account button and the logout flow against a loopback server.
 * Before each test, a logged-in session is written both in memory and in config.ini. Modal message
 * boxes are answered by QTimer polls started before the click that opens them, because that click
 * does not return until the box closes. AppLifecycle's start and quit hooks record the session
 * state at the moment each is called, so the order of the steps can be checked. cleanup() resets
 * both hooks, because they capture test locals by reference.
 */
#include "account/UserInfoDialog.h"
#include "account/UserManager.h"
#include "data/ConfigPath.h"
#include "platform/AppLifecycle.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ServicesIni.h"
#include "tests/support/TestMain.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

// Registers StandardButton so the logout rows can carry which button answers the box.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

// The user centre: the masked number fetched at each opening, and the logout.
class TestUserInfoDialog : public QObject
{
    Q_OBJECT

private:
    // Finds the phone label by its object name, so every check here depends on that name staying
    // the same.
    static QString shown(UserInfoDialog &dialog)
    {
        return dialog.findChild<QLabel *>("lblPhoneValue")->text();
    }

    // Sets the same user in memory and in config.ini. The SearchHistory entry is unrelated to the
    // session, and the logout test expects it to survive.
    void logIn()
    {
        UserManager *session = UserManager::instance();
        session->userId = "u1";
        session->sessionToken = "tok";
        session->phone = "13800000000";
        QSettings config(configPath(), QSettings::IniFormat);
        config.setValue("sessionToken", "tok");
        config.setValue("userId", "u1");
        config.setValue("mobilePhoneNumber", "13800000000");
        config.setValue("SearchHistory/history", QStringList{"AK"});
        config.sync();
    }

    // Answers the next modal box with `button` once it is up.
    static void answerNextBox(QMessageBox::StandardButton button)
    {
        // The timer is created on the heap and deletes itself once it has clicked. It polls every
        // 10 ms because the click that opens the box blocks in the box's own event loop.
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, button] {
            // Ticks with no modal widget, or with one that is not a message box, do nothing until
            // the box is up.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                QCOMPARE(box->windowTitle(), QStringLiteral("提示"));
                QCOMPARE(box->text(), QStringLiteral("确定要退出当前登录账号吗？"));
                box->button(button)->click();
                poll->deleteLater();
            }
        });
        poll->start(10);
    }

    HttpTestServer server;

private slots:
    void initTestCase()
    {
        QVERIFY(server.listen());
        writeServices(server.url());
    }

    void init()
    {
        // Routes and recorded requests from an earlier test would otherwise answer or be counted
        // here.
        server.clearRoutes();
        server.clearRequests();
        // The file is removed first, so logIn writes into a fresh config.ini each time.
        QFile::remove(configPath());
        logIn();
    }

    void cleanup()
    {
        // Clearing the hooks stops a later start or quit from calling into a lambda whose captured
        // locals are gone.
        AppLifecycle::setQuitHook(nullptr);
        AppLifecycle::setStartHook(nullptr);
    }

    void showsTheMaskedNumber_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phone");
        // Only an 11-character number is masked: 13812345678 keeps its first 3 and last 4
        // characters, giving 138****5678. The 10- and 12-character rows are shown whole.
        QTest::newRow("11 characters") << QByteArray(R"({"mobilePhoneNumber":"13812345678"})")
                                       << "138****5678" << "13812345678";
        QTest::newRow("10 characters") << QByteArray(R"({"mobilePhoneNumber":"1381234567"})")
                                       << "1381234567" << "1381234567";
        QTest::newRow("12 characters") << QByteArray(R"({"mobilePhoneNumber":"138123456789"})")
                                       << "138123456789" << "138123456789";
        // With no number the label shows the unbound text, and the stored phone becomes empty.
        QTest::newRow("no number") << QByteArray(R"({"username":"wx"})") << "未绑定" << "";
        // Markup must reach the screen as literal text; the label's format is checked to be
        // PlainText below.
        QTest::newRow("markup stays text") << QByteArray(R"({"mobilePhoneNumber":"<b>1</b>"})")
                                           << "<b>1</b>" << "<b>1</b>";
    }

    void showsTheMaskedNumber()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(QString, phone);
        server.route("GET", "/1/users/u1", HttpTestServer::Response(200, reply, "application/json"));
        UserInfoDialog dialog;
        // The loading text is shown before the reply arrives, so the fetch starts from the
        // constructor without blocking it.
        QCOMPARE(shown(dialog), QStringLiteral("数据拉取中..."));
        QTRY_COMPARE_WITH_TIMEOUT(shown(dialog), text, 20000);
        QCOMPARE(dialog.findChild<QLabel *>("lblPhoneValue")->textFormat(), Qt::PlainText);
        // A successful fetch also updates the session's phone.
        QCOMPARE(UserManager::instance()->phone, phone);
        QCOMPARE(server.requests().first().header("X-Bmob-Session-Token"), QByteArray("tok"));
    }

    void failures()
    {
        // A 500 answer leads to the network-failure text.
        server.route("GET", "/1/users/u1", HttpTestServer::Response(500));
        {
            UserInfoDialog dialog;
            QTRY_COMPARE_WITH_TIMEOUT(shown(dialog), QStringLiteral("网络读取失败"), 20000);
            // A failed fetch keeps the phone that logIn set rather than clearing it.
            QCOMPARE(UserManager::instance()->phone, QStringLiteral("13800000000"));
        }
        server.clearRequests();
        // With no token, the dialog shows its not-logged-in text at once, and the count below
        // shows no fetch is sent.
        UserManager::instance()->sessionToken.clear();
        UserInfoDialog dialog;
        QCOMPARE(shown(dialog), QStringLiteral("未登录异常"));
        // Gives any queued request a chance to go out before the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(server.requestCount(), 0);
    }

    void logout_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("restartStarts");
        QTest::newRow("no: nothing changes") << QMessageBox::No << true;
        QTest::newRow("yes: session gone, restart") << QMessageBox::Yes << true;
        QTest::newRow("yes, new instance fails: still quits") << QMessageBox::Yes << false;
    }

    void logout()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, restartStarts); // the quit follows either way
        server.route("GET", "/1/users/u1", HttpTestServer::Response(200, "{}"));
        UserInfoDialog dialog;
        QStringList events;
        // Describes in one string the three things a logout must change: the in-memory token, the
        // session keys in config.ini, and the dialog's result. It is read fresh on each call, so a
        // hook records the state at the moment it fires.
        auto state = [&dialog] {
            const QSettings config(configPath(), QSettings::IniFormat);
            return QStringLiteral("session=%1 stored=%2 accepted=%3")
                .arg(UserManager::instance()->sessionToken.isEmpty() ? "empty" : "kept",
                     config.contains("sessionToken") || config.contains("userId")
                             || config.contains("mobilePhoneNumber") ? "kept" : "removed",
                     dialog.result() == QDialog::Accepted ? "yes" : "no");
        };
        // Records only the program's file name. The return value tells the dialog whether the new
        // instance started.
        AppLifecycle::setStartHook([&](const QString &program, const QStringList &) {
            events << "start " + QFileInfo(program).fileName() + ' ' + state();
            return restartStarts;
        });
        // The quit code and the state at quit time go into the same ordered list as the start.
        AppLifecycle::setQuitHook([&](int code) { events << QStringLiteral("quit %1 ").arg(code) + state(); });

        answerNextBox(answer);
        // The poll started just above answers the confirmation box this click opens.
        dialog.findChild<QPushButton *>("pbt_logout")->click();

        // Answering No leaves no trace: no hook fires, the session stays, and the dialog is not
        // accepted.
        if (answer == QMessageBox::No) {
            QVERIFY(events.isEmpty());
            QCOMPARE(state(), QStringLiteral("session=kept stored=kept accepted=no"));
            return;
        }
        // The program itself is started again, then this one ends; both after the session is
        // gone and the dialog is closed.
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // Even when the start reports failure, the quit follows with code 0. The start always
        // comes first.
        QCOMPARE(events, QStringList({"start " + self + " session=empty stored=removed accepted=yes",
                                      "quit 0 session=empty stored=removed accepted=yes"}));
        // Only the session leaves config.ini.
        QCOMPARE(QSettings(configPath(), QSettings::IniFormat).value("SearchHistory/history").toStringList(),
                 QStringList{"AK"});
    }

    // A session that cannot be removed from config.ini would log the next start in again: the
    // logout is refused with a warning, and nothing restarts or quits.
    void logoutThatCannotBeSavedIsRefused()
    {
        server.route("GET", "/1/users/u1", HttpTestServer::Response(200, "{}"));
        const QString config = configPath();
        // Putting a directory where config.ini was makes any write to it fail. The guard removes
        // the directory when the test ends.
        QVERIFY(QFile::remove(config));
        QVERIFY(QDir().mkpath(config));
        const auto restore = qScopeGuard([config] { QDir(config).removeRecursively(); });
        bool ended = false;
        // Either hook sets ended, so any restart or quit is caught.
        AppLifecycle::setStartHook([&](const QString &, const QStringList &) { return ended = true; });
        AppLifecycle::setQuitHook([&](int) { ended = true; });
        UserInfoDialog dialog;

        QStringList texts;
        QTimer poll;
        // The first box is the confirmation, answered Yes; the second is the failure warning,
        // closed with Ok.
        connect(&poll, &QTimer::timeout, [&texts] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->button(texts.size() == 1 ? QMessageBox::Yes : QMessageBox::Ok)->click();
            }
        });
        poll.start(5);
        dialog.findChild<QPushButton *>("pbt_logout")->click();

        QCOMPARE(texts, QStringList({QStringLiteral("确定要退出当前登录账号吗？"),
                                     QStringLiteral("退出登录失败：无法写入 config.ini，登录信息仍保存在本机。")}));
        QVERIFY(!ended);
        QCOMPARE(UserManager::instance()->sessionToken, QStringLiteral("tok"));
        // A refused logout leaves the dialog open rather than accepted.
        QVERIFY(dialog.result() != QDialog::Accepted);
    }

    void accountButtonOpensTheUserCentre()
    {
        server.route("GET", "/1/users/u1", HttpTestServer::Response(200, R"({"mobilePhoneNumber":"13812345678"})"));
        MainWindow window;
        QString seen;
        // This poll has a parent, so it is freed with the test object; it stops itself once it has
        // seen the masked number.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&seen, poll] {
            auto *dialog = qobject_cast<UserInfoDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->findChild<QLabel *>("lblPhoneValue")->text() != QStringLiteral("138****5678"))
                return;
            seen = dialog->findChild<QLabel *>("lblPhoneValue")->text();
            poll->stop();
            dialog->findChild<QPushButton *>("pbt_close")->click();
        });
        poll->start(10);
        // The click returns only after the poll closes the dialog, so seen is already set by the
        // next line.
        window.findChild<QPushButton *>("pbt_userinfo")->click();
        QCOMPARE(seen, QStringLiteral("138****5678"));
        // No UserInfoDialog stays among the window's children after it is closed.
        QVERIFY(!window.findChild<UserInfoDialog *>());
    }
};

TREVANO_TEST_MAIN(TestUserInfoDialog)
#include "tst_userinfodialog.moc"
