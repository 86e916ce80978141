#include "FreshHome.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Set by a desktop session or the user's shell. Qt's test mode does without them, but the
// libraries (font caches) and the child processes of a test (the signing tools) would follow them
// back into the user's folders.
const char *const userLocations[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                     "XDG_STATE_HOME"};

QString folderTemplate(const char *programPath)
{
    const QString program = QFileInfo(QString::fromLocal8Bit(programPath)).fileName();
    return QDir::tempPath() + QLatin1Char('/') + program + QStringLiteral("-home-XXXXXX");
}

} // namespace

FreshHome::FreshHome(const char *programPath)
    : folder(folderTemplate(programPath))
{
    if (!folder.isValid())
        return;
    const QString temporary = folder.path() + QStringLiteral("/tmp");
    if (!QDir().mkdir(temporary))
        return;
    qputenv("HOME", QFile::encodeName(folder.path()));
    qputenv("TMPDIR", QFile::encodeName(temporary));
    for (const char *variable : userLocations)
        qunsetenv(variable);
    made = true;
}
