#pragma once

#include "data/KLineData.h"

class QDataStream;

// The market file read the plain Qt way, with QDataStream's container operator: the
// reference the loader is compared with in tests and benchmarks. Only for sound files: a
// huge count in a damaged one makes Qt's operator try to allocate it.
QDataStream &operator>>(QDataStream &stream, KLineData &line);
bool loadKlineCacheWithQtStream(const QString &path, KLineDataMap &map);
