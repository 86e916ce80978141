/*
 * Runs named benchmarks that register themselves through Bench::Registration objects, which fill a
 * name-keyed map before main starts. main reads --items, --days and --seed into one Options value
 * that every selected benchmark receives. --list prints the registered names and exits, and any
 * other argument selects a benchmark by name. With no names given, every benchmark runs in key
 * order. Each benchmark times itself with bestOf and prints its rows through report.
 */
#include "Bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

QMap<QString, Bench::Function> &registry()
{
    // A function-local static is built on first use, so Registration objects in other files find
    // the map ready whatever their initialization order.
    static QMap<QString, Bench::Function> functions;
    return functions;
}

} // namespace

Bench::Registration::Registration(const char *name, Function function)
{
    // A second registration under the same name replaces the first.
    registry().insert(QString::fromLatin1(name), std::move(function));
}

void Bench::report(const QString &name, double value, const QString &unit)
{
    // The name is left-aligned in 48 columns and the value right-aligned in 14 with three
    // decimals, so the rows line up as a table.
    std::printf("%-48s %14.3f %s\n", qPrintable(name), value, qPrintable(unit));
    // Flushed after each row so results show up at once even when stdout is piped and fully
    // buffered.
    std::fflush(stdout);
}

qint64 Bench::bestOf(int runs, const std::function<void()> &run)
{
    // Starting at the largest qint64 lets the first run always win; with runs of zero or less,
    // this maximum is returned.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best;
}

int main(int argc, char *argv[])
{
    // Benchmarks never touch the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    // This is set before QApplication is built so the benchmarks run without a display, unless the
    // caller already chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Bench::Options options;
    QStringList names;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // An option given last without its value fails these checks and is taken as a benchmark
        // name, so the run stops as unknown; a non-numeric value becomes 0.
        if (arg == QLatin1String("--items") && i + 1 < args.size())
            options.items = args.at(++i).toInt();
        else if (arg == QLatin1String("--days") && i + 1 < args.size())
            options.days = args.at(++i).toInt();
        else if (arg == QLatin1String("--seed") && i + 1 < args.size())
            options.seed = args.at(++i).toUInt();
        else if (arg == QLatin1String("--list")) {
            for (const QString &name : registry().keys())
                std::printf("%s\n", qPrintable(name));
            return 0;
        } else
            names << arg;
    }
    if (names.isEmpty())
        names = registry().keys();

    for (const QString &name : names) {
        const auto it = registry().constFind(name);
        // Benchmarks named earlier have already run when an unknown name ends the run with exit
        // code 2.
        if (it == registry().constEnd()) {
            std::fprintf(stderr, "unknown benchmark: %s\n", qPrintable(name));
            return 2;
        }
        std::printf("== %s (%d items x %d days)\n", qPrintable(name), options.items, options.days);
        (*it)(options);
    }
    return 0;
}
