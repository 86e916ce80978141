/*
 * Keeps favorites in a hash keyed by id and mirrors it in a JSON file. The file is read once at
 * construction and rewritten whole by save after each add or remove. The constructor creates the
 * file as an empty array when it is missing, then load fills the hash. Add and remove change
 * memory first and only then save, so a failed write leaves memory ahead of the file.
 */
#include "data/FavoriteManager.h"

#include "data/DeviceId.h"
#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// Day only: the time of day of favoriteTime is dropped on save and reads back as midnight.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

QString FavoriteManager::defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("favorites_%1.json").arg(deviceId()));
}

FavoriteManager::FavoriteManager(QObject *parent)
    : FavoriteManager(defaultFilePath(), parent)
{
}

FavoriteManager::FavoriteManager(const QString &filePath, QObject *parent)
    : QObject(parent)
    , path(filePath)
{
    // A failed write here is not reported; load then finds no file and starts with an empty list.
    if (!QFile::exists(path))
        writeFileWhole(path, QJsonDocument(QJsonArray()).toJson());
    load();
}

bool FavoriteManager::addFavorite(const QString &id, double price)
{
    // Adding an empty or already present id changes nothing and reports success without writing,
    // so the first price and time are kept.
    if (id.isEmpty() || records.contains(id))
        return true;
    records.insert(id, FavoriteInfo{price, QDateTime::currentDateTime()});
    return save();
}

bool FavoriteManager::removeFavorite(const QString &id)
{
    // remove returns how many entries went. 0 means the id was absent, so no write is needed.
    if (records.remove(id) == 0)
        return true;
    return save();
}

bool FavoriteManager::isFavorite(const QString &id) const
{
    return records.contains(id);
}

void FavoriteManager::load()
{
    // Cleared first, so every early return leaves an empty list rather than stale entries.
    records.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (!document.isArray())
        return;

    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        const QString id = object.value(QLatin1String("id")).toString();
        if (id.isEmpty())
            continue;
        FavoriteInfo info;
        // A missing or non-numeric price reads as 0, and an unparsable time stays invalid.
        info.favoritePrice = object.value(QLatin1String("favoritePrice")).toDouble(0.0);
        info.favoriteTime = QDateTime::fromString(
            object.value(QLatin1String("favoriteTime")).toString(), dateFormat);
        records.insert(id, info); // a later element with the same id replaces an earlier one
    }
}

bool FavoriteManager::save() const
{
    QJsonArray array;
    // QHash order is arbitrary, so the order of the array in the file can differ between saves. An
    // invalid time is written as an empty string.
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        QJsonObject object;
        object.insert(QLatin1String("id"), it.key());
        object.insert(QLatin1String("favoritePrice"), it->favoritePrice);
        object.insert(QLatin1String("favoriteTime"), it->favoriteTime.toString(dateFormat));
        array.append(object);
    }
    return writeFileWhole(path, QJsonDocument(array).toJson(QJsonDocument::Indented));
}
