#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

struct HelpTerm
{
    QString name;
    QString desc;
};

struct HelpCategory
{
    QString category;
    QVector<HelpTerm> items;
};

// The help data file "xollint.dat": a UTF-8 JSON array of categories, each with its terms
// ([{"category": ..., "items": [{"name": ..., "desc": ...}]}]), every byte XOR-ed with the
// byte of a repeating key. The build makes the file from app/help/help.json with the key of
// the build setting TREVANO_HELP_KEY.
class HelpFile
{
public:
    enum class Status { Ok, Unreadable, Malformed };

    // Byte i of the result is data[i] XOR key[i % key size]: its own inverse, so one routine
    // scrambles and unscrambles. An empty key gives an empty result.
    static QByteArray xorWithKey(const QByteArray &data, const QByteArray &key);

    // Reads the JSON text. A root that is not an array is Malformed; entries that are not
    // objects are skipped; missing or non-string texts read as empty, missing "items" as none.
    static Status parse(const QByteArray &json, QVector<HelpCategory> *categories);

    // Reads and unscrambles the file, then parses it.
    static Status read(const QString &fileName, const QByteArray &key,
                       QVector<HelpCategory> *categories);

    // The key the program's help file is scrambled with (the build setting TREVANO_HELP_KEY).
    static QByteArray buildKey();
};
