#pragma once

#include <QByteArray>
#include <QString>

// Moves the file `from` over `to` in one step: readers of `to` see either the old file or the
// new one, never a gap or a mix. Both must lie in the same folder (same file system). False,
// with both files left as they were, when the move cannot be made.
bool replaceFile(const QString &from, const QString &to);

// Writes `bytes` as the whole content of `path` through a file beside it that replaces the old
// one only once complete: a failed write leaves the previous content as it was.
bool writeFileWhole(const QString &path, const QByteArray &bytes);
