#pragma once

#include <QRandomGenerator>

#include <cmath>

namespace SampleMarket {

// Seeded draws that give the same numbers on every platform (QRandomGenerator's engine is
// fixed; the standard library's distributions are not).
class Random
{
public:
    // One independent stream of draws per (seed, stream) pair.
    Random(quint32 seed, quint32 stream)
    {
        const quint32 seeds[] = {seed, stream, 0x9E3779B9u};
        generator = QRandomGenerator(seeds, 3);
    }

    double uniform() { return generator.generateDouble(); }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // Integer in [low, high].
    int range(int low, int high) { return low + int(generator.bounded(quint32(high - low + 1))); }
    bool chance(double probability) { return uniform() < probability; }
    double logUniform(double low, double high)
    {
        return std::exp(uniform(std::log(low), std::log(high)));
    }
    // Standard normal draw (Box-Muller).
    double normal()
    {
        const double u = 1.0 - uniform(); // (0, 1]
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * pi * uniform());
    }

private:
    static constexpr double pi = 3.14159265358979323846;
    QRandomGenerator generator;
};

} // namespace SampleMarket
