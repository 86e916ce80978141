/*
 * Reads the help file by unscrambling its bytes with a repeating-key XOR and parsing the result as
 * JSON categories of terms. read opens the file, xorWithKey restores the text, and parse fills the
 * caller's vector.
 */
#include "data/HelpFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray HelpFile::xorWithKey(const QByteArray &data, const QByteArray &key)
{
    if (key.isEmpty())
        return QByteArray();
    QByteArray result(data.size(), Qt::Uninitialized);
    const int keySize = key.size();
    // i % keySize wraps the key: with a 3-byte key, data byte 4 uses key byte 1.
    for (int i = 0; i < data.size(); ++i)
        result[i] = char(data.at(i) ^ key.at(i % keySize));
    return result;
}

HelpFile::Status HelpFile::parse(const QByteArray &json, QVector<HelpCategory> *categories)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return Status::Malformed;

    // Cleared only after the document parses, so a Malformed result leaves the caller's previous
    // categories in place.
    categories->clear();
    for (const QJsonValue &entry : document.array()) {
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        HelpCategory category;
        // The category is kept even without a name or items, so each object entry yields one
        // category.
        category.category = object.value(QLatin1String("category")).toString();
        for (const QJsonValue &item : object.value(QLatin1String("items")).toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject term = item.toObject();
            category.items.append({term.value(QLatin1String("name")).toString(),
                                   term.value(QLatin1String("desc")).toString()});
        }
        categories->append(category);
    }
    return Status::Ok;
}

HelpFile::Status HelpFile::read(const QString &fileName, const QByteArray &key,
                                QVector<HelpCategory> *categories)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Status::Unreadable;
    const QByteArray scrambled = file.readAll();
    file.close();
    // Unreadable covers only a failed open; whatever is read then goes to parse.
    return parse(xorWithKey(scrambled, key), categories);
}
