/*
 * Reads and describes the analysis parameter groups of config.ini. fields() gives the parameter
 * panel its list, and presets() looks each of its keys up in that list, so both share key and
 * kind. displayText() and writeGroup() carry values between the panel and the file. Each read
 * function opens its group by groupName(), reads every key with a fallback and closes the group.
 * Counts come back clamped, empty upper limits as a no-limit sentinel, and percentages as
 * fractions.
 */
#include "ui/AnalysisParameters.h"

#include <QSettings>

namespace {

// These sentinels stand for an absent upper limit. The volume one lies above IntFieldMax, so no
// clamped count can ever reach it.
constexpr int NoVolumeLimit = 99999999;
constexpr double NoPriceLimit = 99999999.0;

const QString NoLimitHint = QStringLiteral("0为无限制");
const QString PercentHint = QStringLiteral("(百分比)");

// intField marks the field as taking whole numbers; numberField below marks it as taking decimals.
ParamField intField(const char *key, const QString &label, const QString &hint = QString())
{
    return ParamField{QString::fromLatin1(key), label, true, hint};
}

ParamField numberField(const char *key, const QString &label, const QString &hint = QString())
{
    return ParamField{QString::fromLatin1(key), label, false, hint};
}

// A count as the panel's field takes it: a hand-edited config.ini may hold any number, and one
// beyond the field's range would overflow the analyzers' day and volume arithmetic.
int readCount(QSettings &settings, const char *key, qlonglong fallback)
{
    const qlonglong stored = settings.value(QString::fromLatin1(key), fallback).toLongLong();
    // Clamping in 64 bits before narrowing keeps large stored values from wrapping. For example,
    // 123456789 reads as 9999999 and -5 as 0, and a present non-number reads as 0 because
    // toLongLong then yields 0.
    return int(qBound<qlonglong>(0, stored, AnalysisParameters::IntFieldMax));
}

double readDouble(QSettings &settings, const char *key, double fallback)
{
    // Decimals are not clamped: a value is taken as stored, and a present key that is not a number
    // reads as 0.
    return settings.value(QString::fromLatin1(key), fallback).toDouble();
}

// An upper volume limit of 0 or less means none.
int readVolumeLimit(QSettings &settings, const char *key)
{
    const int limit = readCount(settings, key, 0);
    // An absent, empty or negative stored limit comes back from readCount as 0 and turns into
    // 99999999. A stored 5000 stays 5000.
    return limit == 0 ? NoVolumeLimit : limit;
}

double readPriceLimit(QSettings &settings, const char *key)
{
    const double limit = readDouble(settings, key, 0.0);
    // The same rule applies to prices, without clamping: 0, -3 or a non-number become the price
    // sentinel, while 12.5 stays 12.5.
    return limit <= 0.0 ? NoPriceLimit : limit;
}

// A preset row for a field of the panel: its key and kind come from the panel's list; a null
// label takes the panel's label followed by a colon.
ParamPreset presetOf(const QVector<ParamField> &panel, const char *key, const QString &label,
                     double minimum, double maximum, double defaultValue)
{
    const QString name = QString::fromLatin1(key);
    for (const ParamField &field : panel) {
        if (field.key == name) {
            // The panel label of volumerank_MinVolume gains a trailing colon, while a given label
            // such as the look-back text is used as is. The panel's hint is dropped, so preset
            // rows carry none.
            const QString text = label.isNull() ? field.label + QLatin1Char(':') : label;
            return ParamPreset{ParamField{field.key, text, field.isInt, QString()},
                               minimum, maximum, defaultValue};
        }
    }
    // A key missing from the panel list aborts the program. Every row() key in presets() must
    // therefore appear in fields() for that id.
    qFatal("no parameter field %s", key);
    return {};
}

double readPercent(QSettings &settings, const char *key, double fallbackPercent)
{
    // A stored 15 reads as 0.15, and an absent key with fallback 3.0 reads as 0.03.
    return readDouble(settings, key, fallbackPercent) * 0.01;
}

} // namespace

QString AnalysisParameters::groupName(int id)
{
    // These are the config.ini group names the readers open. Renaming one leaves existing values
    // unread, so every key would take its fallback.
    switch (id) {
    case VolumeRankAnalysis:
        return QStringLiteral("VolumeRank");
    case AdvantageKlineAnalysis:
        return QStringLiteral("AdvantageK");
    case AccumulationAnalysis:
        return QStringLiteral("Accumulate");
    case VolumeAnomalyAnalysis:
        return QStringLiteral("VolumeAnomaly");
    case CustomFilterAnalysis:
        return QStringLiteral("CustomFilter");
    default:
        return QString();
    }
}

QVector<ParamField> AnalysisParameters::fields(int id)
{
    const QString minVolume = QStringLiteral("最小成交量");
    const QString maxVolume = QStringLiteral("最大成交量");
    const QString minPrice = QStringLiteral("最低价格");
    const QString maxPrice = QStringLiteral("最高价格");
    // These keys, spelled exactly as written, are the ones the read functions below look up.
    // Changing one here without changing it there makes the panel edit a key that no run reads.
    switch (id) {
    case VolumeRankAnalysis:
        return {intField("volumerank_MinVolume", minVolume),
                intField("volumerank_MaxVolume", maxVolume, NoLimitHint),
                numberField("volumerank_MinPirce", minPrice),
                numberField("volumerank_MaxPirce", maxPrice, NoLimitHint)};
    case AdvantageKlineAnalysis:
        return {intField("advantageK_MinVolume", minVolume),
                intField("advantageK_MaxVolume", maxVolume, NoLimitHint),
                numberField("advantageK_MinPirce", minPrice),
                numberField("advantageK_MaxPirce", maxPrice, NoLimitHint),
                intField("advantageK_Days", QStringLiteral("连红天数"))};
    case AccumulationAnalysis:
        return {intField("accumulate_MinVolume", minVolume),
                intField("accumulate_MaxVolume", maxVolume, NoLimitHint),
                numberField("accumulate_MinPirce", minPrice),
                numberField("accumulate_MaxPirce", maxPrice, NoLimitHint),
                intField("accumulate_Days", QStringLiteral("分析天数")),
                numberField("accumulate_Mutiple", QStringLiteral("最小成交量倍数")),
                numberField("accumulate_PriceChange", QStringLiteral("最大涨跌幅"), PercentHint),
                intField("accumulate_MidVolume", QStringLiteral("区间平均成交量")),
                numberField("accumulate_BoxAmplitude", QStringLiteral("最大区间涨跌幅"), PercentHint)};
    case VolumeAnomalyAnalysis:
        // Each percent field is labelled by what it limits: the day's change, then its amplitude.
        return {intField("volumeanomaly_MinVolume", minVolume),
                numberField("volumeanomaly_MinPirce", minPrice),
                intField("volumeanomaly_Days", QStringLiteral("分析天数")),
                numberField("volumeanomaly_Mutiple", QStringLiteral("最小成交量倍数")),
                numberField("volumeanomaly_PriceChange", QStringLiteral("涨跌幅"), PercentHint),
                numberField("volumeanomaly_PriceAmplitude", QStringLiteral("价格振幅"), PercentHint)};
    default:
        // CustomFilterAnalysis and any unknown id get no fields.
        return {};
    }
}

QVector<ParamPreset> AnalysisParameters::presets(int id)
{
    // These are the upper bounds of the preset validators: volumes and prices share IntFieldMax,
    // and percentages go to NumberFieldMax.
    constexpr double Volume = IntFieldMax;
    constexpr double Price = IntFieldMax;
    constexpr double Percent = NumberFieldMax;
    // A null QString, not merely an empty one, tells presetOf to take the panel's label. The
    // look-back text below is a real label and replaces it.
    const QString panelLabel; // null: the panel's own
    const QString lookBack = QStringLiteral("历史回顾天数:");
    const QVector<ParamField> panel = fields(id);
    const auto row = [&panel](const char *key, const QString &label, double minimum,
                              double maximum, double defaultValue) {
        return presetOf(panel, key, label, minimum, maximum, defaultValue);
    };
    switch (id) {
    case VolumeRankAnalysis:
        return {row("volumerank_MinVolume", panelLabel, 1, Volume, 50),
                row("volumerank_MinPirce", panelLabel, 1, Price, 30)};
    case AdvantageKlineAnalysis:
        return {row("advantageK_MinVolume", panelLabel, 1, Volume, 3),
                row("advantageK_MinPirce", panelLabel, 1, Price, 30),
                row("advantageK_Days", QStringLiteral("连续红K天数:"), 1, 120, 3)};
    case AccumulationAnalysis:
        // accumulate_PriceAmplitude is kept for the presets only: no screener reads it, so
        // the panel does not show it.
        return {row("accumulate_MinVolume", panelLabel, 1, Volume, 50),
                row("accumulate_MinPirce", panelLabel, 1, Price, 30),
                row("accumulate_Days", lookBack, 1, 60, 7),
                row("accumulate_Mutiple", panelLabel, 0.1, 10, 2),
                row("accumulate_PriceChange", panelLabel, 1, Percent, 10000),
                ParamPreset{numberField("accumulate_PriceAmplitude", QStringLiteral("价格振幅:")),
                            1, Percent, 10},
                row("accumulate_MidVolume", QStringLiteral("加权平均成交量:"), 1, Volume, 30),
                row("accumulate_BoxAmplitude", QStringLiteral("区间涨跌幅:"), 1, Percent, 15)};
    case VolumeAnomalyAnalysis:
        // The change row's default of 10000 equals the dialog's maximum and also
        // readVolumeAnomaly's fallback for that key.
        return {row("volumeanomaly_MinVolume", panelLabel, 1, Volume, 50),
                row("volumeanomaly_MinPirce", panelLabel, 1, Price, 30),
                row("volumeanomaly_Days", lookBack, 1, 60, 7),
                row("volumeanomaly_Mutiple", panelLabel, 0.1, 10, 2),
                row("volumeanomaly_PriceChange", panelLabel, 1, Percent, 10000),
                row("volumeanomaly_PriceAmplitude", panelLabel, 1, Percent, 10)};
    default:
        return {};
    }
}

QString AnalysisParameters::displayText(const QVariant &stored)
{
    const QString text = stored.toString();
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    return isNumber && value == 0.0 ? QString() : text;
}

bool AnalysisParameters::writeGroup(QSettings &settings, const QString &group,
                                    const QMap<QString, QString> &texts)
{
    settings.beginGroup(group);
    // Each text is stored as a string, the empty one included. A cleared field therefore holds an
    // empty value, which the readers take as 0 rather than as the fallback.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.endGroup();
    // QSettings writes lazily, so sync() forces the write now and lets status() report a failed
    // write before the caller moves on.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

AnalysisParameters::VolumeRank AnalysisParameters::readVolumeRank(QSettings &settings)
{
    // The keys below are read inside this group. endGroup must run before returning, or later
    // reads on the same settings object would land inside it.
    settings.beginGroup(groupName(VolumeRankAnalysis));
    VolumeRank p;
    p.minVolume = readCount(settings, "volumerank_MinVolume", 50);
    p.maxVolume = readVolumeLimit(settings, "volumerank_MaxVolume");
    p.minPrice = readDouble(settings, "volumerank_MinPirce", 30.0);
    p.maxPrice = readPriceLimit(settings, "volumerank_MaxPirce");
    settings.endGroup();
    return p;
}

AnalysisParameters::AdvantageKline AnalysisParameters::readAdvantageKline(QSettings &settings)
{
    settings.beginGroup(groupName(AdvantageKlineAnalysis));
    AdvantageKline p;
    p.minVolume = readCount(settings, "advantageK_MinVolume", 50);
    p.minPrice = readDouble(settings, "advantageK_MinPirce", 30.0);
    p.days = readCount(settings, "advantageK_Days", 3);
    settings.endGroup();
    return p;
}

AccumulationScreen AnalysisParameters::readAccumulation(QSettings &settings)
{
    settings.beginGroup(groupName(AccumulationAnalysis));
    AccumulationScreen p;
    p.minVolume = readCount(settings, "accumulate_MinVolume", 50);
    p.maxVolume = readVolumeLimit(settings, "accumulate_MaxVolume");
    // Unlike the other groups' fallback of 30, the accumulation test's minimum price falls back to
    // 0.5.
    p.minPrice = readDouble(settings, "accumulate_MinPirce", 0.5);
    p.maxPrice = readPriceLimit(settings, "accumulate_MaxPirce");
    p.days = readCount(settings, "accumulate_Days", 7);
    p.multiple = readDouble(settings, "accumulate_Mutiple", 2.0);
    // An absent accumulate_PriceChange gives 0.03, and an absent box amplitude gives 0.15.
    p.priceChange = readPercent(settings, "accumulate_PriceChange", 3.0);
    p.midVolume = readCount(settings, "accumulate_MidVolume", 30);
    p.boxAmplitude = readPercent(settings, "accumulate_BoxAmplitude", 15.0);
    settings.endGroup();
    return p;
}

AnalysisParameters::VolumeAnomaly AnalysisParameters::readVolumeAnomaly(QSettings &settings)
{
    settings.beginGroup(groupName(VolumeAnomalyAnalysis));
    VolumeAnomaly p;
    p.minVolume = readCount(settings, "volumeanomaly_MinVolume", 50);
    p.minPrice = readDouble(settings, "volumeanomaly_MinPirce", 30.0);
    p.periodDays = readCount(settings, "volumeanomaly_Days", 7);
    p.multiple = readDouble(settings, "volumeanomaly_Mutiple", 2.0);
    // An absent change limit reads as 10000 percent, which is 100.0 as a fraction. An absent
    // amplitude limit reads as 0.10.
    p.changeMax = readPercent(settings, "volumeanomaly_PriceChange", 10000.0);
    p.amplitudeMax = readPercent(settings, "volumeanomaly_PriceAmplitude", 10.0);
    settings.endGroup();
    return p;
}
