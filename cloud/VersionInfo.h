#pragma once

#include <QMetaType>
#include <QString>

class QJsonObject;

// One released version of the program, as the backend's AppVersion table holds it.
struct VersionInfo
{
    int versionCode = 0;
    QString versionName;
    QString downloadUrl;
    QString releaseNotes;
    bool isForce = false;

    // A row of the version table. Texts missing or of another JSON type read as empty; a
    // versionCode that is not an integral JSON number reads as 0, isForce that is not a JSON
    // boolean as false.
    static VersionInfo fromRow(const QJsonObject &row);

    enum class CheckResult { NoAnswer, NewerVersion, NoNewerVersion };

    // Reads the answer to the version query (newest row first). NoAnswer when it has no
    // non-empty "results" array; NewerVersion (and *newest filled) when the first row's
    // versionCode exceeds currentVersionCode.
    static CheckResult readCheckReply(const QJsonObject &reply, int currentVersionCode,
                                      VersionInfo *newest);
};
Q_DECLARE_METATYPE(VersionInfo)
