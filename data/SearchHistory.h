#pragma once

#include <QString>
#include <QStringList>

// The texts of finished searches, newest first, without blanks or duplicates, at most ten once
// a text is added. Kept in config.ini under "SearchHistory/history" and written after every
// change.
class SearchHistory
{
public:
    static constexpr int MaxEntries = 10;

    // Reads the stored list, trims it, drops empty texts and repeats (no length limit here)
    // and writes the cleaned list back when cleaning changed it.
    void load();

    // Records a finished search: the trimmed text moves to the front. An empty text, or the
    // text already at the front, changes nothing and writes nothing. False when unchanged.
    bool add(const QString &text);

    // Deletes every entry equal to `text` and writes the list.
    void remove(const QString &text);

    // True when the last write of the list did not reach config.ini (a full disk, a
    // read-only folder); the list in memory is kept all the same.
    bool saveFailed() const { return failed; }

    const QStringList &entries() const { return texts; }
    bool isEmpty() const { return texts.isEmpty(); }

private:
    void store();

    QStringList texts;
    bool failed = false;
};
