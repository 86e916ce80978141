#pragma once

#include "tests/support/FreshHome.h"

#include <QApplication>
#include <QStandardPaths>
#include <QtTest>

// Like QTEST_MAIN, but every run starts from an empty state under a home folder of its own, with
// QStandardPaths in test mode (no real user folder is touched), and without proxies, so loopback
// servers are reached directly. The home folder is static, so that it is removed also when Qt
// Test ends the program with exit() (after listing the functions, or on an unknown one).
#define TREVANO_TEST_MAIN(TestObject)                                   \
    int main(int argc, char *argv[])                                    \
    {                                                                   \
        for (const char *var : {"http_proxy", "https_proxy", "HTTP_PROXY", \
                                "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) \
            qunsetenv(var);                                             \
        static const FreshHome home(argv[0]);                           \
        if (!home.isValid())                                            \
            qFatal("no temporary home folder: %s", qPrintable(QDir::tempPath())); \
        QStandardPaths::setTestModeEnabled(true);                       \
        QApplication app(argc, argv);                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                        \
        TestObject tc;                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                      \
        return QTest::qExec(&tc, argc, argv);                           \
    }
