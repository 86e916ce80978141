#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

// What is remembered of one favorite.
struct FavoriteInfo
{
    double favoritePrice = 0.0; // the item's price when it was marked
    QDateTime favoriteTime;     // when it was marked; the file keeps only the day
};

// The user's favorites, kept in memory and in "favorites_<device id>.json" in the
// application-data folder (a JSON array of {"id", "favoritePrice", "favoriteTime"}), which is
// rewritten after every change. An unreadable or malformed file gives an empty list; a file
// that cannot be written keeps its previous content, and the change says so.
class FavoriteManager : public QObject
{
    Q_OBJECT

public:
    explicit FavoriteManager(QObject *parent = nullptr);
    // Keeps the favorites in the given file instead of the per-device one.
    explicit FavoriteManager(const QString &filePath, QObject *parent = nullptr);

    // Both change the list in memory and rewrite the file; false when the file could not be
    // written (the change is then kept in memory only).
    bool addFavorite(const QString &id, double price);
    bool removeFavorite(const QString &id);
    bool isFavorite(const QString &id) const;

    const QHash<QString, FavoriteInfo> &favorites() const { return records; }
    QString filePath() const { return path; }

    // The per-device file in the application-data folder (the folder is created when missing).
    static QString defaultFilePath();

private:
    void load();
    bool save() const;

    QString path;
    QHash<QString, FavoriteInfo> records;
};
