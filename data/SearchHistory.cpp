/*
 * Keeps the search history in memory and mirrors each change into the INI file at configPath().
 * load cleans what it reads, add and remove edit the list, and store writes it and records in
 * failed whether the write succeeded.
 */
#include "data/SearchHistory.h"

#include "data/ConfigPath.h"

#include <QSettings>

namespace {

const QString historyKey = QStringLiteral("SearchHistory/history");

} // namespace

void SearchHistory::load()
{
    const QSettings settings(configPath(), QSettings::IniFormat);
    const QStringList stored = settings.value(historyKey).toStringList();
    texts.clear();
    for (const QString &text : stored) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && !texts.contains(trimmed))
            texts << trimmed;
    }
    // Dropping or trimming any single entry makes the lists differ.
    if (texts != stored)
        store(); // only a list that cleaning changed needs writing back
}

bool SearchHistory::add(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || (!texts.isEmpty() && texts.constFirst() == trimmed))
        return false;
    // Removing the earlier copy before prepending keeps the list free of duplicates: adding "b" to
    // [a, b, c] gives [b, a, c].
    texts.removeAll(trimmed);
    texts.prepend(trimmed);
    // Only add trims to MaxEntries, so a longer list from load stays as read until the next add.
    while (texts.size() > MaxEntries)
        texts.removeLast();
    store();
    return true;
}

void SearchHistory::remove(const QString &text)
{
    texts.removeAll(text);
    store();
}

void SearchHistory::store()
{
    QSettings settings(configPath(), QSettings::IniFormat);
    settings.setValue(historyKey, texts);
    settings.sync();
    failed = settings.status() != QSettings::NoError;
}
