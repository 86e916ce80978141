/*
 * Writes each picture named on the command line into the output folder, creating any subfolders
 * the name contains, and stops at the first picture it cannot make.
 */
#include "PictureGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

// trevano-resgen <output folder> <picture name>...
int main(int argc, char *argv[])
{
    // Runs in the build, where there is no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // The output folder and at least one picture name are required; wrong usage exits with 2, and
    // a picture that cannot be made exits with 1.
    if (args.size() < 3) {
        err << "usage: trevano-resgen <output folder> <picture name>...\n";
        return 2;
    }
    const QDir outDir(args.at(1));
    for (const QString &name : args.mid(2)) {
        const QString path = outDir.filePath(name);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !PictureGenerator::write(name, path)) {
            err << "trevano-resgen: cannot make " << path << "\n";
            return 1;
        }
    }
    return 0;
}
