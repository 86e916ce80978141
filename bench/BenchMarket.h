#pragma once

#include "Bench.h"
#include "tools/samplemarket/SampleMarket.h"

#include <algorithm>

// The generated market a benchmark runs on, sized by its command line; `maxItems` caps the
// item count for benchmarks that need only a few items.
inline SampleMarket::Market benchMarket(const Bench::Options &options, int maxItems = -1)
{
    SampleMarket::Options sample;
    sample.items = maxItems < 0 ? options.items : std::min(options.items, maxItems);
    sample.days = options.days;
    sample.seed = options.seed;
    return SampleMarket::generate(sample);
}
