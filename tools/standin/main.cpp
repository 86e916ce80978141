// trevano-standin: the loopback stand-in for Trevano's outside services (see README.md).
//
//   trevano-standin [--services-ini FILE] [--state-dir DIR]
//
// Listens on 127.0.0.1 on a port the system chooses, prints its base address, and with
// --services-ini writes a services.ini there that points the program at it. Runs until it is
// terminated.
#include "tools/standin/Standin.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// Only a write is safe in a signal handler; the event loop reads the pipe and quits, so the
// temporary state folder is removed on the way out.
void quitOnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void quitOnTermination(QCoreApplication &app)
{
    if (::pipe(signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, quitOnSignal);
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGHUP, quitOnSignal);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trevano-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Loopback stand-in for Trevano's outside services (not the real services)."));
    parser.addHelpOption();
    const QCommandLineOption iniOption(QStringLiteral("services-ini"),
                                       QStringLiteral("Write a services.ini pointing at the stand-in."),
                                       QStringLiteral("file"));
    const QCommandLineOption stateOption(QStringLiteral("state-dir"),
                                         QStringLiteral("Keep files in this folder (default: a temporary one)."),
                                         QStringLiteral("dir"));
    parser.addOption(iniOption);
    parser.addOption(stateOption);
    parser.process(app);

    Standin standin(parser.value(stateOption));
    if (!standin.listen()) {
        Standin::say(QStringLiteral("cannot listen on 127.0.0.1"));
        return 1;
    }
    standin.installServices();

    if (parser.isSet(iniOption) && !standin.writeServicesIni(parser.value(iniOption))) {
        Standin::say(QStringLiteral("cannot write %1").arg(parser.value(iniOption)));
        return 1;
    }
    Standin::say(QStringLiteral("listening on %1 (loopback only; not the real services)")
                     .arg(standin.baseUrl().toString()));
    if (parser.isSet(iniOption))
        Standin::say(QStringLiteral("wrote %1").arg(parser.value(iniOption)));

    quitOnTermination(app);
    return app.exec();
}
