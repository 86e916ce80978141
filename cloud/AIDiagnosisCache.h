#pragma once

#include "cloud/AIDiagnosisReport.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// The AI diagnoses of the current day, kept in memory for the process and in
// ai_diagnosis_cache.json in the application-data folder:
//   { "_cacheDate": "yyyy-MM-dd", "data": { "<item name>_<days>": { report }, ... } }
//
// Reports belong to the day they were made. A file stamped with another day is deleted when it
// is loaded, and when the day changes while the program runs, the reports held from the day
// before are dropped before the cache is read or written again, so they are never served or
// stored as the new day's.
class AIDiagnosisCache
{
public:
    using Clock = std::function<QDate()>;

    // <application-data folder>/ai_diagnosis_cache.json
    static QString defaultFilePath();
    // "<item name>_<days>"
    static QString keyFor(const QString &itemName, int days);

    // The process-wide cache on defaultFilePath() that every dialog shares.
    static AIDiagnosisCache &shared();

    explicit AIDiagnosisCache(const QString &filePath, Clock today = &QDate::currentDate);

    // Reads the file the first time it is called (find() and insert() call it); later calls do
    // nothing. A file that is missing, unreadable or not a JSON object is left alone; one of
    // another day is deleted.
    void loadOnce();

    std::optional<AIDiagnosisReport> find(const QString &key);
    // Stores the report (replacing one under the same key) and writes the whole cache.
    void insert(const QString &key, const AIDiagnosisReport &report);
    int size() const { return entries.size(); }

    // Writes every entry under today's date, creating the folder when missing. False when the
    // file cannot be written; the entries stay in memory either way.
    bool save() const;

private:
    void dropEntriesOfAnotherDay();

    QString path;
    Clock today;
    QDate entriesDay;
    QMap<QString, AIDiagnosisReport> entries;
    bool loaded = false;
};
