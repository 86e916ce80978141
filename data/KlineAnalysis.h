#pragma once

#include <QObject>

#include <memory>

class GoodsCacheManager;

// Holds an item-name reader of its own for the market views.
class KlineAnalysis : public QObject
{
    Q_OBJECT

public:
    explicit KlineAnalysis(QObject *parent = nullptr);
    ~KlineAnalysis() override;

private:
    std::unique_ptr<GoodsCacheManager> goodsCache;
};
