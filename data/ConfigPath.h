#pragma once

#include <QString>

// Full path of config.ini in the per-user application-data folder; creates the folder when
// missing. The file holds the backend session token, so it is kept readable and writable by
// its owner only.
QString configPath();
