/*
 * Turns rows of the backend's version table into VersionInfo values and decides, from the first
 * row of a version-query answer, whether that row names a newer release. integerOf reads
 * versionCode so that a fractional, non-numeric or out-of-range value becomes 0, which is not
 * newer than any current code of 0 or more.
 */
#include "cloud/VersionInfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// JSON numbers arrive as doubles, so a quoted string such as "104" is not a number here and gives
// 0.
int integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // 104.5 or a code beyond int is not a version code; treated like a missing one.
    if (std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return 0;
    // The value is integral and within int range, so the cast keeps it exactly: 104.0 gives 104.
    return static_cast<int>(number);
}

} // namespace

VersionInfo VersionInfo::fromRow(const QJsonObject &row)
{
    VersionInfo info;
    info.versionCode = integerOf(row.value(QLatin1String("versionCode")));
    info.versionName = row.value(QLatin1String("versionName")).toString();
    info.downloadUrl = row.value(QLatin1String("downloadUrl")).toString();
    info.releaseNotes = row.value(QLatin1String("releaseNotes")).toString();
    info.isForce = row.value(QLatin1String("isForce")).toBool(false);
    return info;
}

VersionInfo::CheckResult VersionInfo::readCheckReply(const QJsonObject &reply, int currentVersionCode,
                                                     VersionInfo *newest)
{
    const QJsonArray rows = reply.value(QLatin1String("results")).toArray();
    if (rows.isEmpty())
        return CheckResult::NoAnswer;
    // Only the first row is read. A first row that is not an object reads as all defaults, with
    // versionCode 0.
    const VersionInfo info = fromRow(rows.first().toObject());
    // Equal codes are not newer. With a current code of 103, a row of 103 gives NoNewerVersion and
    // a row of 104 gives NewerVersion.
    if (info.versionCode <= currentVersionCode)
        return CheckResult::NoNewerVersion;
    // newest may be null when the caller wants only the verdict.
    if (newest)
        *newest = info;
    return CheckResult::NewerVersion;
}
