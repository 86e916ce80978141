#pragma once

#include "data/KLineData.h"

class QString;

// Reads the market file kline_cache.bin into `map`. False when the file cannot be opened,
// its header is not "KLIN" version 1, or anything after the header is damaged; `map` is then
// left exactly as it was. On success `map` holds the file's content.
bool loadKlineCache(const QString &path, KLineDataMap &map);

// loadKlineCache's quick path alone: items found first, then parsed on all cores. It takes
// only files whose items each hold records of one size (the usual time specs); for any other
// file, damaged ones included, it answers false and leaves `map` as it was, and
// loadKlineCache then reads the file record by record.
bool loadKlineCacheInParallel(const QString &path, KLineDataMap &map);
