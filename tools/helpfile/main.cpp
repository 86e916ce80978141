#include "data/HelpFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

// trevano-helpfile <help.json> <xollint.dat>
//
// Checks that the source is a help file the program can read, then writes it scrambled with
// the program's key. A source the help window would reject fails the build instead.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: trevano-helpfile <help.json> <xollint.dat>\n";
        return 2;
    }

    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        err << "trevano-helpfile: cannot read " << args.at(1) << "\n";
        return 1;
    }
    const QByteArray json = source.readAll();
    QVector<HelpCategory> categories;
    if (HelpFile::parse(json, &categories) != HelpFile::Status::Ok || categories.isEmpty()) {
        err << "trevano-helpfile: " << args.at(1) << " is not a JSON array of help categories\n";
        return 1;
    }

    QSaveFile target(args.at(2));
    if (!target.open(QIODevice::WriteOnly)
        || target.write(HelpFile::xorWithKey(json, HelpFile::buildKey())) != json.size()
        || !target.commit()) {
        err << "trevano-helpfile: cannot write " << args.at(2) << "\n";
        return 1;
    }
    return 0;
}
