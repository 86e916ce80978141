#include "account/StoredSession.h"
#include "account/UserManager.h"
#include "app/Startup.h"
#include "app/StyleSheetLoader.h"
#include "backtest/BacktestWindow.h"
#include "cloud/UpdateDialog.h"
#include "cloud/UpdateManager.h"
#include "data/ConfigPath.h"
#include "platform/AppLifecycle.h"
#include "tests/support/Child.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ServicesIni.h"
#include "tests/support/TestMain.h"
#include "tests/support/UpdateDialogUser.h"
#include "ui/MainWindow.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The exit codes the test itself ends the program with when something went wrong; the program
// never uses them.
constexpr int ShownAgainstExpectation = 97;
constexpr int NeverEnded = 98;

const char NoQtTranslation[] =
    "qtbase_zh_CN.qm is not installed (Debian package qttranslations5-l10n): Qt's own texts stay English";

bool hasQtTranslation()
{
    return QFile::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath)
                         + QStringLiteral("/qtbase_zh_CN.qm"));
}

// A text that Qt writes into a widget of the program: a standard button of a message box, or
// what the backtest window's start-date box, its calendar and its price box show.
QString qtText(const QString &widget, int which)
{
    if (widget == QLatin1String("message box")) {
        const auto button = QMessageBox::StandardButton(which);
        QMessageBox box(QMessageBox::Question, QString(), QString(), button);
        return box.button(button)->text();
    }
    const KLineDataMap market;
    BacktestWindow window(&market, nullptr);
    if (widget == QLatin1String("price box")) {
        auto *box = child<QDoubleSpinBox>(&window, "accMaxPrice");
        box->setValue(which);
        return box->text();
    }
    auto *edit = child<QDateEdit>(&window, "startDateEdit");
    edit->setDate(QDate(2025, which, 1));
    const QCalendarWidget *calendar = edit->calendarWidget();
    if (widget == QLatin1String("calendar month"))
        return child<QToolButton>(calendar, "qt_calendar_monthbutton")->text();
    if (widget == QLatin1String("calendar days")) {
        const QAbstractItemModel *days = child<QTableView>(calendar, "qt_calendar_calendarview")->model();
        QStringList names;
        for (int column = 0; column < days->columnCount(); ++column)
            names << days->index(0, column).data().toString();
        return names.join(QLatin1Char(' ')).trimmed(); // the week-number column has no title
    }
    return edit->text();
}

VersionInfo offerOf(const QString &kind)
{
    VersionInfo info;
    info.versionCode = 104;
    info.versionName = QStringLiteral("v1.0.4");
    info.isForce = kind == QLatin1String("forced");
    return info;
}

} // namespace

// The whole start-up as main runs it (main window, silent login or login dialog, event loop),
// with the login dialog played by the test and the update offer sent at chosen moments, against
// a loopback backend. Quits go through Qt as in the program; the test only records them.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    HttpTestServer server;
    QList<int> quits;
    int windowShows = 0;
    int updateDialogShows = 0;
    int updateDialogsWithoutWindow = 0; // shown while the main window was not
    bool expectWindow = false;
    std::function<void(MainWindow *)> onWindowShown;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous())
            return QObject::eventFilter(watched, event);
        if (auto *window = qobject_cast<MainWindow *>(watched)) {
            ++windowShows;
            if (!expectWindow) // the program would run on: end it so that the test fails
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(ShownAgainstExpectation); });
            else if (onWindowShown)
                onWindowShown(window);
        } else if (auto *dialog = qobject_cast<UpdateDialog *>(watched)) {
            ++updateDialogShows;
            if (!dialog->parentWidget() || !dialog->parentWidget()->isVisible())
                ++updateDialogsWithoutWindow;
        }
        return QObject::eventFilter(watched, event);
    }

    void storeSession(bool stored)
    {
        if (stored)
            StoredSession::write(QStringLiteral("u1"), QStringLiteral("tok"));
        else
            QFile::remove(configPath());
    }

    // Runs the start-up; a program that never ends fails the test instead of hanging it.
    int start(const LoginGate::DialogRunner &runLoginDialog)
    {
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(NeverEnded); });
        guard.start(60000);
        return runApplication(runLoginDialog);
    }

private slots:
    void initTestCase()
    {
        initTrevanoResources();
        QVERIFY(server.listen());
        writeServices(server.url());
        setUpApplication();
        qApp->installEventFilter(this);
    }

    void cleanupTestCase() { removeServices(); }

    void init()
    {
        server.clearRoutes();
        // The real version check finds nothing newer; the test makes the offers itself.
        server.route("GET", "/1/classes/AppVersion",
                     HttpTestServer::Response(200, R"({"results":[{"versionCode":103}]})"));
        server.route("GET", "/1/users/u1", HttpTestServer::Response(200, "{}"));
        UserManager::instance()->clearSession();
        quits.clear();
        windowShows = 0;
        updateDialogShows = 0;
        updateDialogsWithoutWindow = 0;
        AppLifecycle::setQuitHook([this](int code) {
            quits << code;
            QCoreApplication::exit(code);
        });
        AppLifecycle::setStartHook([](const QString &, const QStringList &) { return false; });
    }

    void cleanup()
    {
        onWindowShown = nullptr;
        server.disconnect(this);
        UserManager::instance()->disconnect(this);
        AppLifecycle::setQuitHook({});
        AppLifecycle::setStartHook({});
        AppLifecycle::clearQuitRequest();
        // A quit before the event loop leaves Qt ending every new event loop at once, until the
        // next QCoreApplication::exec(); one empty turn of it clears that for the next test.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    void loginRefusedEndsTheProgram_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::newRow("nothing offered") << false;
        QTest::newRow("forced update offered during the login") << true;
    }

    void loginRefusedEndsTheProgram()
    {
        QFETCH(bool, offered);
        storeSession(false);
        expectWindow = false;
        const int exitCode = start([&] {
            if (offered)
                emit UpdateManager::instance()->updateAvailable(offerOf(QStringLiteral("forced")));
            return int(QDialog::Rejected);
        });
        QCOMPARE(exitCode, 0);
        QCOMPARE(windowShows, 0);
        QCOMPARE(updateDialogShows, 0);
        QVERIFY(quits.isEmpty());
    }

    // QCoreApplication::exit ends only the event loops that run when it is called; before the
    // main loop those are start-up's nested ones, and the main loop must still not start.
    void quitBeforeTheEventLoopEndsTheProgram_data()
    {
        QTest::addColumn<bool>("storedSession");
        QTest::addColumn<int>("loginDialogRuns");
        QTest::newRow("as the stored session is accepted") << true << 0;
        QTest::newRow("while the login dialog runs, which then accepts") << false << 1;
    }

    void quitBeforeTheEventLoopEndsTheProgram()
    {
        QFETCH(bool, storedSession);
        QFETCH(int, loginDialogRuns);
        storeSession(storedSession);
        expectWindow = false;
        // The quit comes inside the wait for the session check, in the same turn as its answer.
        connect(UserManager::instance(), &UserManager::autoLoginFinished, this, [] { AppLifecycle::quit(0); });
        int runs = 0;
        const int exitCode = start([&] {
            ++runs;
            AppLifecycle::quit(0);
            return int(QDialog::Accepted);
        });
        QCOMPARE(exitCode, 0);
        QCOMPARE(windowShows, 0);
        QCOMPARE(runs, loginDialogRuns);
        QCOMPARE(quits, QList<int>{0});
    }

    // The offer never shows under the login dialog or before the window: it opens once the
    // window shows. A forced one ends the program however it is cancelled; one that is not
    // forced can be put off, and the program runs on.
    void updateOfferAtStart_data()
    {
        QTest::addColumn<bool>("storedSession");
        QTest::addColumn<QString>("offerArrives");
        QTest::addColumn<QString>("offer");
        QTest::addColumn<QString>("how");

        QTest::newRow("forced, during the session check, cancel button")
            << true << "session check" << "forced" << "cancel button";
        QTest::newRow("forced, during the login dialog, close button")
            << false << "login dialog" << "forced" << "close button";
        QTest::newRow("forced, after the window shows, Escape")
            << true << "window shown" << "forced" << "Escape";
        QTest::newRow("optional, during the session check, put off")
            << true << "session check" << "optional" << "cancel button";
        QTest::newRow("optional, during the login dialog, put off")
            << false << "login dialog" << "optional" << "Escape";
        QTest::newRow("optional, after the window shows, put off")
            << true << "window shown" << "optional" << "close button";
    }

    void updateOfferAtStart()
    {
        QFETCH(bool, storedSession);
        QFETCH(QString, offerArrives);
        QFETCH(QString, offer);
        QFETCH(QString, how);
        const bool forced = offer == QLatin1String("forced");
        const VersionInfo info = offerOf(offer);
        storeSession(storedSession);
        expectWindow = true;
        auto sendOffer = [info] { emit UpdateManager::instance()->updateAvailable(info); };

        if (offerArrives == QLatin1String("session check")) {
            connect(&server, &HttpTestServer::requestReceived, this, [sendOffer](const HttpTestServer::Request &request) {
                if (request.path == "/1/users/u1")
                    sendOffer();
            });
        }
        QPointer<MainWindow> window;
        onWindowShown = [&](MainWindow *shown) {
            window = shown;
            if (offerArrives == QLatin1String("window shown"))
                QTimer::singleShot(0, this, sendOffer);
        };

        // The user answers the update dialog as `how` says.
        bool answered = false;
        bool modal = false;
        bool windowOnAfterPutOff = false;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            if (UpdateDialog *dialog = visibleUpdateDialog()) {
                if (answered)
                    return;
                answered = true;
                modal = QApplication::activeModalWidget() == dialog;
                cancelUpdateDialog(dialog, how);
            } else if (answered && window && window->isVisible()) {
                // Put off: the program is still running; the user closes it.
                windowOnAfterPutOff = true;
                window->close();
            }
        });
        user.start(10);

        int loginDialogRuns = 0;
        const int exitCode = start([&] {
            ++loginDialogRuns;
            if (offerArrives == QLatin1String("login dialog"))
                sendOffer();
            return int(QDialog::Accepted);
        });

        QCOMPARE(exitCode, 0);
        QCOMPARE(loginDialogRuns, storedSession ? 0 : 1);
        QCOMPARE(windowShows, 1);
        QCOMPARE(updateDialogShows, 1);
        QCOMPARE(updateDialogsWithoutWindow, 0);
        QCOMPARE(modal, forced);
        QCOMPARE(quits, forced ? QList<int>{0} : QList<int>{});
        QCOMPARE(windowOnAfterPutOff, !forced);
    }

    // Qt's own words in the program's widgets read in Chinese: the buttons' from Qt's
    // translation, the calendar's month and day names from the locale that the start-up sets
    // whatever the system's is (the suite runs under C.UTF-8). Dates and figures keep their form.
    void qtTextsReadInChinese_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("Yes") << "message box" << int(QMessageBox::Yes) << "是(&Y)";
        QTest::newRow("No") << "message box" << int(QMessageBox::No) << "否(&N)";
        QTest::newRow("OK") << "message box" << int(QMessageBox::Ok) << "确定";
        QTest::newRow("Cancel") << "message box" << int(QMessageBox::Cancel) << "取消";
        QTest::newRow("calendar month") << "calendar month" << 12 << "十二月";
        QTest::newRow("calendar days") << "calendar days" << 12 << "周日 周一 周二 周三 周四 周五 周六";
        QTest::newRow("date box") << "date box" << 12 << "2025-12-01";
        QTest::newRow("price box") << "price box" << 99999 << "99999.00";
    }

    void qtTextsReadInChinese()
    {
        QFETCH(QString, widget);
        QFETCH(int, which);
        QFETCH(QString, text);
        if (widget == QLatin1String("message box") && !hasQtTranslation())
            QSKIP(NoQtTranslation);
        QCOMPARE(qtText(widget, which), text);
    }

    void textFieldMenuReadsInChinese()
    {
        if (!hasQtTranslation())
            QSKIP(NoQtTranslation);
        QLineEdit edit;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
        for (const char *entry : {"撤消(&U)", "复制(&C)", "粘贴(&P)"})
            QVERIFY2(texts.contains(QString::fromUtf8(entry)), qPrintable(texts.join(QLatin1Char('|'))));
    }

    void missingTranslationLeavesQtInEnglish()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("未找到 Qt 的中文翻译 qtbase_zh_CN.qm，Qt 自带的按钮和菜单文字将显示为英文: ")
                                        + empty.path()));
        QVERIFY(!loadQtTranslation(empty.path()));
    }
};

TREVANO_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
