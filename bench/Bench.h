#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A tiny registry: each benchmark file adds itself with TREVANO_BENCH(name) { ... }.
namespace Bench {

struct Options
{
    int items = 5000;
    int days = 700;
    quint32 seed = 20261214;
};

using Function = std::function<void(const Options &)>;

struct Registration
{
    Registration(const char *name, Function function);
};

// Prints one result line: "<name>: <value> <unit>".
void report(const QString &name, double value, const QString &unit);

// The best of `runs` timings of one call of `run`, in nanoseconds.
qint64 bestOf(int runs, const std::function<void()> &run);

} // namespace Bench

#define TREVANO_BENCH(name)                                                   \
    static void bench_##name(const Bench::Options &options);                  \
    static const Bench::Registration bench_registration_##name(#name, bench_##name); \
    static void bench_##name(const Bench::Options &options)
