/*
 * Tests AppLifecycle's static quit and restart paths. These call replaceable hooks, so tests
 * record exit codes and start requests instead of ending or launching a process. cleanup() empties
 * both hooks and clears the quit request after every test because this state is shared between
 * tests.
 */
#include "platform/AppLifecycle.h"
#include "tests/support/TestMain.h"

#include <QCoreApplication>

class TestAppLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        AppLifecycle::setQuitHook({});
        AppLifecycle::setStartHook({});
        AppLifecycle::clearQuitRequest();
    }

    void quitGoesThroughTheHook()
    {
        QList<int> codes;
        AppLifecycle::setQuitHook([&](int code) { codes << code; });
        AppLifecycle::quit(3);
        // Without an argument the code passed to the hook is 0.
        AppLifecycle::quit();
        QCOMPARE(codes, (QList<int>{3, 0}));
    }

    // Start-up asks for the request after its nested loops: it outlives the loops it ended.
    void quitRequestIsKept()
    {
        AppLifecycle::setQuitHook([](int) {});
        QVERIFY(!AppLifecycle::quitRequested());
        AppLifecycle::quit(3);
        QVERIFY(AppLifecycle::quitRequested());
        QCOMPARE(AppLifecycle::requestedExitCode(), 3);
        // A later request replaces the kept code.
        AppLifecycle::quit(0);
        QCOMPARE(AppLifecycle::requestedExitCode(), 0);
        AppLifecycle::clearQuitRequest();
        QVERIFY(!AppLifecycle::quitRequested());
    }

    void restartStartsThisProgramThenQuits_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QList<int>>("quitCodes");
        QTest::newRow("started") << true << QList<int>{0};
        // When the start hook reports failure, restart returns false and the quit hook is never
        // called.
        QTest::newRow("start failed: stays") << false << QList<int>{};
    }

    void restartStartsThisProgramThenQuits()
    {
        QFETCH(bool, started);
        QFETCH(QList<int>, quitCodes);
        QString program;
        QList<int> codes;
        AppLifecycle::setStartHook([&](const QString &p, const QStringList &) {
            program = p;
            return started;
        });
        AppLifecycle::setQuitHook([&](int code) { codes << code; });

        QCOMPARE(AppLifecycle::restart(), started);
        // The start hook receives this program's own file path.
        QCOMPARE(program, QCoreApplication::applicationFilePath());
        QCOMPARE(codes, quitCodes);
    }

    void setHookReturnsThePreviousOne()
    {
        int calls = 0;
        AppLifecycle::setQuitHook([&](int) { ++calls; });
        AppLifecycle::QuitHook previous = AppLifecycle::setQuitHook([](int) {});
        QVERIFY(previous);
        // The replaced hook is still callable and reaches the first recorder.
        previous(0);
        QCOMPARE(calls, 1);
    }
};

TREVANO_TEST_MAIN(TestAppLifecycle)
#include "tst_applifecycle.moc"
