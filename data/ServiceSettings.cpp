/*
 * Reads the outside services' settings from an INI file once, at construction, into a table of
 * names and values, warning about unknown names and comma-split values. Every later lookup answers
 * from that table only. url() builds on require(): it rejects unset and non-http(s) addresses, and
 * insecure ones for the services the program contacts itself, then appends a sub-path through
 * appendPath(). ReplyGuard also uses isSecureAddress to judge redirects.
 */
#include "data/ServiceSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

namespace {

Q_LOGGING_CATEGORY(lcServices, "trevano.services")

// The settings whose address the program contacts itself, sending tokens, keys and codes.
bool isContactedService(const QString &name)
{
    // ItemPageBaseUrl, WechatCallbackUrl and WechatQrConnectUrl are not listed here, so url()
    // accepts them as plain http to any host.
    return name == QLatin1String(ServiceSettings::BackendBaseUrl)
        || name == QLatin1String(ServiceSettings::BucketBaseUrl)
        || name == QLatin1String(ServiceSettings::AiServiceUrl);
}

} // namespace

QStringList ServiceSettings::names()
{
    // This list is also the set of accepted keys; a name missing here is reported as unknown by
    // the constructor and never stored.
    return {QString::fromLatin1(BackendBaseUrl),    QString::fromLatin1(BackendApplicationId),
            QString::fromLatin1(BackendRestApiKey), QString::fromLatin1(BucketBaseUrl),
            QString::fromLatin1(ItemPageBaseUrl),   QString::fromLatin1(WechatAppId),
            QString::fromLatin1(WechatCallbackUrl), QString::fromLatin1(WechatQrConnectUrl),
            QString::fromLatin1(AiServiceUrl),      QString::fromLatin1(AiApiKey),
            QString::fromLatin1(InstallerPublisher)};
}

QString ServiceSettings::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("services.ini"));
}

ServiceSettings::ServiceSettings()
    : ServiceSettings(defaultFilePath())
{
}

ServiceSettings::ServiceSettings(const QString &filePath)
    : path(filePath)
{
    // A missing file leaves every value empty, so each url() call logs the missing name and
    // returns an empty QUrl.
    if (!QFileInfo::exists(path)) {
        qCInfo(lcServices, "%s not found: no outside service is configured", qPrintable(path));
        return;
    }
    const QSettings file(path, QSettings::IniFormat);
    const QStringList known = names();
    // Keys inside an INI section come back as "section/name", which matches no name, so only keys
    // outside any section are taken.
    for (const QString &key : file.allKeys()) {
        if (!known.contains(key)) {
            // Most likely a misspelt name; say so, since the intended setting then stays unset.
            qCWarning(lcServices, "%s: unknown setting \"%s\" ignored", qPrintable(path),
                      qPrintable(key));
            continue;
        }
        const QVariant value = file.value(key);
        if (value.type() == QVariant::StringList) {
            // An unquoted comma makes QSettings read a list; take the text back as written
            // but for the blanks after the commas, and say how to write it exactly.
            qCWarning(lcServices, "%s: setting \"%s\" holds a comma; write its value in double quotes",
                      qPrintable(path), qPrintable(key));
            // For example, x, y is read as the list ("x", "y") and stored as "x,y".
            values.insert(key, value.toStringList().join(QLatin1Char(',')).trimmed());
            continue;
        }
        values.insert(key, value.toString().trimmed());
    }
}

QString ServiceSettings::value(const QString &name) const
{
    return values.value(name);
}

QString ServiceSettings::require(const QString &name) const
{
    const QString text = value(name);
    if (text.isEmpty())
        qCWarning(lcServices, "setting \"%s\" is not set in %s; the service that needs it is not contacted",
                  qPrintable(name), qPrintable(path));
    return text;
}

QUrl ServiceSettings::url(const QString &name, const QString &subPath) const
{
    const QString text = require(name);
    if (text.isEmpty())
        return QUrl();

    // StrictMode makes a malformed address invalid instead of quietly corrected, so the check
    // below rejects it.
    const QUrl base(text, QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qCWarning(lcServices, "setting \"%s\" in %s is not an http(s) address; the service is not contacted",
                  qPrintable(name), qPrintable(path));
        return QUrl();
    }
    if (isContactedService(name) && !isSecureAddress(base)) {
        qCWarning(lcServices, "setting \"%s\" in %s is not an https address (plain http is taken for "
                              "this computer only); the service is not contacted",
                  qPrintable(name), qPrintable(path));
        return QUrl();
    }
    return appendPath(base, subPath);
}

bool ServiceSettings::isSecureAddress(const QUrl &address)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = address.host(); // QUrl keeps host names in lower case
    // A host name that is not an IP literal gives a null QHostAddress, which is not loopback. So
    // only the literal name localhost and loopback addresses pass, and "localhost.example" fails.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QUrl ServiceSettings::appendPath(const QUrl &base, const QString &subPath)
{
    // An empty base stays empty, so a failed url() lookup never turns into a bare path.
    if (base.isEmpty() || subPath.isEmpty())
        return base;
    QUrl joined = base;
    QString joinedPath = base.path();
    // Trailing slashes of the base and a missing leading slash of subPath are evened out, so one
    // slash joins them: "/base//" and "goods/12" give "/base/goods/12".
    while (joinedPath.endsWith(QLatin1Char('/')))
        joinedPath.chop(1);
    if (!subPath.startsWith(QLatin1Char('/')))
        joinedPath += QLatin1Char('/');
    joined.setPath(joinedPath + subPath);
    return joined;
}
