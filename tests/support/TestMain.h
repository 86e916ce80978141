#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QtTest>

// Like QTEST_MAIN, but every test runs with QStandardPaths in test mode (no real user
// folder is touched) and without proxies, so loopback servers are reached directly.
#define TREVANO_TEST_MAIN(TestObject)                                   \
    int main(int argc, char *argv[])                                    \
    {                                                                   \
        for (const char *var : {"http_proxy", "https_proxy", "HTTP_PROXY", \
                                "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) \
            qunsetenv(var);                                             \
        QStandardPaths::setTestModeEnabled(true);                       \
        QApplication app(argc, argv);                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                        \
        TestObject tc;                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                      \
        return QTest::qExec(&tc, argc, argv);                           \
    }
