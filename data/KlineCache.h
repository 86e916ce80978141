#pragma once

#include "data/KLineData.h"

class QString;

// Reads the market file kline_cache.bin into `map`. False when the file cannot be opened,
// its header is not "KLIN" version 1, or anything after the header is damaged; `map` is then
// left exactly as it was. On success `map` holds the file's content.
bool loadKlineCache(const QString &path, KLineDataMap &map);
