/*
 * Holds the day's AI reports in a QMap stamped with entriesDay, and mirrors them in one JSON file.
 * find and insert each load the file at most once, then drop the map if the clock now gives
 * another day. insert rewrites the whole file through save, which writes through a QSaveFile. The
 * clock is a constructor argument, so whatever QDate source is passed decides what today is.
 */
#include "cloud/AIDiagnosisCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString DateKey = QStringLiteral("_cacheDate");
const QString DataKey = QStringLiteral("data");

QString dayText(const QDate &day)
{
    // A fixed, locale-free format, so the stamp save writes compares equal as text with the one
    // loadOnce expects.
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString AIDiagnosisCache::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/ai_diagnosis_cache.json");
}

QString AIDiagnosisCache::keyFor(const QString &itemName, int days)
{
    // One step, so a "%2" inside the name stays as it is.
    return QStringLiteral("%1_%2").arg(itemName, QString::number(days));
}

AIDiagnosisCache &AIDiagnosisCache::shared()
{
    // Built on first call; the file itself is not read until the first find or insert.
    static AIDiagnosisCache cache(defaultFilePath());
    return cache;
}

// entriesDay can call today() here because the header declares today before entriesDay, and
// members are initialized in declaration order.
AIDiagnosisCache::AIDiagnosisCache(const QString &filePath, Clock clock)
    : path(filePath)
    , today(std::move(clock))
    , entriesDay(today())
{
}

void AIDiagnosisCache::loadOnce()
{
    if (loaded)
        return;
    // Set before the file is opened, so a missing or unreadable file is not retried on every call.
    loaded = true;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (!document.isObject())
        return;

    const QJsonObject root = document.object();
    // Brings entriesDay up to the clock's current day before the file's stamp is compared with it.
    dropEntriesOfAnotherDay();
    if (root.value(DateKey).toString() != dayText(entriesDay)) {
        // A stale file is deleted and the map stays empty; the next insert writes a fresh file
        // under today's stamp.
        QFile::remove(path);
        return;
    }
    const QJsonObject data = root.value(DataKey).toObject();
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        entries.insert(it.key(), AIDiagnosisReport::fromJson(it.value().toObject()));
}

std::optional<AIDiagnosisReport> AIDiagnosisCache::find(const QString &key)
{
    loadOnce();
    // Checked on every lookup so a report held from the day before is not served after the date
    // changes.
    dropEntriesOfAnotherDay();
    const auto it = entries.constFind(key);
    if (it == entries.constEnd())
        return std::nullopt;
    return it.value();
}

void AIDiagnosisCache::insert(const QString &key, const AIDiagnosisReport &report)
{
    loadOnce(); // an insert before the first read must not write over the day's other reports
    dropEntriesOfAnotherDay();
    entries.insert(key, report);
    // The result of save is not checked; the report stays in memory and is served for the rest of
    // the day either way.
    save();
}

bool AIDiagnosisCache::save() const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;

    QJsonObject data;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        data.insert(it.key(), it.value().toJson());
    // The stamp is entriesDay, which insert has just aligned with the clock.
    const QJsonObject root{{DateKey, dayText(entriesDay)}, {DataKey, data}};

    // Written aside and renamed, so a failed write leaves the previous file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // commit replaces the file only if every write succeeded; otherwise the old file stays and
    // false is returned.
    return file.commit();
}

void AIDiagnosisCache::dropEntriesOfAnotherDay()
{
    const QDate now = today();
    if (now == entriesDay)
        return;
    // The map is cleared before the day moves on, so no entry can be stamped with the new day.
    entries.clear();
    entriesDay = now;
}
