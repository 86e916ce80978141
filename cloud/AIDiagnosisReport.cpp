/*
 * Converts a diagnosis report to and from a JSON object under nine fixed keys, and maps a badge to
 * its trend word. fromJson and toJson share the key constants below, so a report written by toJson
 * reads back equal under operator== whenever its confidence is an integer.
 */
#include "cloud/AIDiagnosisReport.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// These names are both what the model is asked to return and what the day cache stores; changing
// one changes both formats.
const QString BadgeKey = QStringLiteral("badge");
const QString ConfidenceKey = QStringLiteral("confidence");
const QString PriceEvalKey = QStringLiteral("priceEval");
const QString TrendEvalKey = QStringLiteral("trendEval");
const QString PriceSpeedDescKey = QStringLiteral("priceSpeedDesc");
const QString TrendTurnDescKey = QStringLiteral("trendTurnDesc");
const QString CommunityDescKey = QStringLiteral("communityDesc");
const QString ActionRangeKey = QStringLiteral("actionRange");
const QString SummaryTextKey = QStringLiteral("summaryText");

// 85.5, "85", true and numbers beyond int give 0, so a sloppy reply cannot pass for a figure.
int integralOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // For example, 85.0 passes, while 85.5 truncates to 85 and fails. NaN and infinities fail
    // isfinite, and 3e9 is above the int maximum, so all of these give 0. Checking the range
    // before the cast keeps the double-to-int conversion defined.
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(number);
}

} // namespace

AIDiagnosisReport AIDiagnosisReport::fromJson(const QJsonObject &object)
{
    // A value that is not a string reads as empty text.
    AIDiagnosisReport report;
    report.badge = object.value(BadgeKey).toString();
    // No clamping to 1..100 is done: a reply with 150 or -5 keeps that value.
    report.confidence = integralOf(object.value(ConfidenceKey));
    report.priceEval = object.value(PriceEvalKey).toString();
    report.trendEval = object.value(TrendEvalKey).toString();
    report.priceSpeedDesc = object.value(PriceSpeedDescKey).toString();
    report.trendTurnDesc = object.value(TrendTurnDescKey).toString();
    report.communityDesc = object.value(CommunityDescKey).toString();
    report.actionRange = object.value(ActionRangeKey).toString();
    report.summaryText = object.value(SummaryTextKey).toString();
    return report;
}

QJsonObject AIDiagnosisReport::toJson() const
{
    QJsonObject object;
    object.insert(BadgeKey, badge);
    // The int is stored as a JSON number, so integralOf reads it back unchanged.
    object.insert(ConfidenceKey, confidence);
    object.insert(PriceEvalKey, priceEval);
    object.insert(TrendEvalKey, trendEval);
    object.insert(PriceSpeedDescKey, priceSpeedDesc);
    object.insert(TrendTurnDescKey, trendTurnDesc);
    object.insert(CommunityDescKey, communityDesc);
    object.insert(ActionRangeKey, actionRange);
    object.insert(SummaryTextKey, summaryText);
    return object;
}

QString AIDiagnosisReport::trendOf(const QString &badge)
{
    // The rising words are tested first: a badge naming both sides reads as rising.
    for (const char *word : {"吸筹", "拉升", "主升浪"}) {
        // This is a substring test. "突破拉升" contains "拉升" and gives 利好, and "底部吸筹" gives 利好 through
        // "吸筹". Of the seven badges the system text offers, three rise, three fall, and "震荡洗盘"
        // matches neither list, so it reads as 观望.
        if (badge.contains(QString::fromUtf8(word)))
            return QStringLiteral("利好");
    }
    for (const char *word : {"筑顶", "抛售", "阴跌"}) {
        if (badge.contains(QString::fromUtf8(word)))
            return QStringLiteral("利空");
    }
    return QStringLiteral("观望");
}

bool AIDiagnosisReport::operator==(const AIDiagnosisReport &other) const
{
    // A field added to the struct must also be added here, in fromJson and in toJson, or round
    // trips will silently drop it.
    return badge == other.badge && confidence == other.confidence && priceEval == other.priceEval
        && trendEval == other.trendEval && priceSpeedDesc == other.priceSpeedDesc
        && trendTurnDesc == other.trendTurnDesc && communityDesc == other.communityDesc
        && actionRange == other.actionRange && summaryText == other.summaryText;
}
