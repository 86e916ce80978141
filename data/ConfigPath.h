#pragma once

#include <QString>

// Full path of config.ini in the per-user application-data folder; creates the folder when
// missing. The file holds the backend session token, so it is kept readable and writable by
// its owner only.
QString configPath();

// Removes config.ini.lock when no live process holds it. A save killed half-way can leave the
// lock behind without its holder's process id, and QSettings would then wait until the file
// is 30 s old before the next save. A lock in use stays: its holder keeps a file lock on it,
// which QLockFile takes before removing. Call once at start-up; true when a lock was removed.
bool removeStaleConfigLock();
