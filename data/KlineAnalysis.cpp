/*
 * Owns a GoodsCacheManager; the destructor is defined here so unique_ptr sees the complete type.
 */
#include "data/KlineAnalysis.h"

#include "data/GoodsCacheManager.h"

KlineAnalysis::KlineAnalysis(QObject *parent)
    : QObject(parent), goodsCache(std::make_unique<GoodsCacheManager>())
{
}

KlineAnalysis::~KlineAnalysis() = default;
