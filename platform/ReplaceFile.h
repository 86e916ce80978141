#pragma once

#include <QString>

// Moves the file `from` over `to` in one step: readers of `to` see either the old file or the
// new one, never a gap or a mix. Both must lie in the same folder (same file system). False,
// with both files left as they were, when the move cannot be made.
bool replaceFile(const QString &from, const QString &to);
