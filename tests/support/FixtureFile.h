#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole content of the file at `path`.
bool saveFixtureFile(const QString &path, const QByteArray &bytes);

// The whole content of the file at `path`; empty where it cannot be read.
QByteArray readFixtureFile(const QString &path);
