/*
 * Writes whole files atomically through QSaveFile, leaving any earlier file unchanged on failure,
 * and reads them back.
 */
#include "tests/support/FixtureFile.h"

#include <QFile>
#include <QSaveFile>

bool saveFixtureFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray readFixtureFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
