/*
 * Reads a market file with QDataStream's own operators: the magic and version are checked, then
 * the container operator fills the map, using the K-line operator defined here.
 */
#include "tests/support/QtStreamKlineReader.h"

#include <QDataStream>
#include <QFile>

QDataStream &operator>>(QDataStream &stream, KLineData &line)
{
    // The date and the five values are read in the order the writer writes them.
    return stream >> line.date >> line.open >> line.high >> line.low >> line.close >> line.volume;
}

bool loadKlineCacheWithQtStream(const QString &path, KLineDataMap &map)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&file);
    qint32 magic = 0;
    qint32 version = 0;
    stream >> magic >> version;
    if (magic != 0x4B4C494E || version != 1)
        return false;
    stream >> map;
    return true;
}
