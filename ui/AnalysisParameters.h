#pragma once

#include "analysis/AccumulationScreen.h"

#include <QMap>
#include <QString>
#include <QVector>

class QSettings;
class QVariant;

// The analyses the analysis-type button chooses from, by the id stored in its property.
enum AnalysisId {
    VolumeRankAnalysis = 0,
    AdvantageKlineAnalysis = 1,
    AccumulationAnalysis = 2,
    VolumeAnomalyAnalysis = 3,
    CustomFilterAnalysis = 4
};

// One field of the parameter panel: a key of the analysis' config.ini group.
struct ParamField
{
    QString key;
    QString label;
    bool isInt = false;
    QString hint;
};

// One field of the preset dialog: a key of an analysis' group with the dialog's own label, the
// range its validator accepts and the value it shows while the key is absent.
struct ParamPreset
{
    ParamField field;
    double minimum = 0.0;
    double maximum = 0.0;
    double defaultValue = 0.0;
};

// The parameter groups of config.ini as the parameter panel shows them and as a run reads
// them. Percent fields are stored as percentages and handed to the analyzers as fractions;
// a present key that is empty or not a number reads as 0, an absent one as the default, and
// a count (volume, days) outside 0 to IntFieldMax as the nearer end of that range.
class AnalysisParameters
{
public:
    // The widest values the parameter fields accept: volumes (and the preset dialog's prices),
    // and the panel's decimal fields and every percentage; decimal fields keep 2 decimals.
    static constexpr int IntFieldMax = 9999999;
    static constexpr double NumberFieldMax = 10000;
    static constexpr int NumberFieldDecimals = 2;

    struct VolumeRank
    {
        int minVolume = 0;
        int maxVolume = 0;
        double minPrice = 0.0;
        double maxPrice = 0.0;
    };

    struct AdvantageKline
    {
        int minVolume = 0;
        double minPrice = 0.0;
        int days = 0;
    };

    struct VolumeAnomaly
    {
        int periodDays = 0;
        double multiple = 0.0;
        int minVolume = 0;
        double minPrice = 0.0;
        double changeMax = 0.0;
        double amplitudeMax = 0.0;
    };

    // "VolumeRank", "AdvantageK", "Accumulate", "VolumeAnomaly", "CustomFilter"; empty for
    // an unknown id.
    static QString groupName(int id);
    // The panel's fields of an analysis, in panel order; none for the custom screen.
    static QVector<ParamField> fields(int id);
    // The preset dialog's fields of a classic analysis (ids 0 to 3), in dialog order: the
    // lower limits, days, multiples and percentages, without the upper limits.
    static QVector<ParamPreset> presets(int id);

    // What a field shows for a stored value: the text, except that a stored zero shows as
    // an empty field so that its placeholder ("0为无限制") is visible. A run reads both as 0.
    static QString displayText(const QVariant &stored);

    // Writes the texts unchanged (the empty text included) into the group and syncs; false
    // when config.ini could not be written.
    static bool writeGroup(QSettings &settings, const QString &group,
                           const QMap<QString, QString> &texts);

    static VolumeRank readVolumeRank(QSettings &settings);
    static AdvantageKline readAdvantageKline(QSettings &settings);
    // The screener's accumulation test, as the Accumulate group holds it.
    static AccumulationScreen readAccumulation(QSettings &settings);
    static VolumeAnomaly readVolumeAnomaly(QSettings &settings);
};
