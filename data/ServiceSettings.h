#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

// The addresses, ids and keys of the outside services, read from services.ini in the
// application-data folder (see docs/services.example.ini). Nothing of them is compiled in.
//
// A service whose address is not set is not contacted: url() then returns an empty QUrl and
// logs the name of the missing setting, and the caller takes its own failure path. Values are
// never logged, so a key or token cannot reach the log through this class.
class ServiceSettings
{
public:
    // The setting names, as they stand in services.ini.
    static constexpr const char *BackendBaseUrl = "backendBaseUrl";
    static constexpr const char *BackendApplicationId = "backendApplicationId";
    static constexpr const char *BackendRestApiKey = "backendRestApiKey";
    static constexpr const char *BucketBaseUrl = "bucketBaseUrl";
    static constexpr const char *ItemPageBaseUrl = "itemPageBaseUrl";
    static constexpr const char *WechatAppId = "wechatAppId";
    static constexpr const char *WechatCallbackUrl = "wechatCallbackUrl";
    static constexpr const char *WechatQrConnectUrl = "wechatQrConnectUrl";
    static constexpr const char *AiServiceUrl = "aiServiceUrl";
    static constexpr const char *AiApiKey = "aiApiKey";
    static constexpr const char *InstallerPublisher = "installerPublisher";

    static QStringList names();

    // <application-data folder>/services.ini
    static QString defaultFilePath();

    // Reads defaultFilePath().
    ServiceSettings();
    explicit ServiceSettings(const QString &filePath);

    QString filePath() const { return path; }

    // The trimmed value; empty when the setting is absent or empty. Never logs.
    QString value(const QString &name) const;
    bool isSet(const QString &name) const { return !value(name).isEmpty(); }

    // Like value(), but an unset setting is logged by name before the empty text is returned.
    QString require(const QString &name) const;

    // The http(s) address named by `name` with `path` appended ("/goods/12" after
    // "https://host/base/" gives "https://host/base/goods/12"). When the setting is unset or not
    // an http(s) address, logs the setting's name and returns an empty QUrl. The services the
    // program itself talks to (backend, bucket, AI) carry tokens, keys and codes: their address
    // must pass isSecureAddress(), or it is treated as unset. Addresses only opened in the
    // user's browser may be plain http.
    QUrl url(const QString &name, const QString &path = QString()) const;

    // Whether `address` may carry what the program sends and fetches: https, or plain http to
    // this computer only (127.0.0.0/8, ::1, localhost), where nothing crosses a network.
    static bool isSecureAddress(const QUrl &address);

    // `base` with `path` appended to its path; an empty base stays empty.
    static QUrl appendPath(const QUrl &base, const QString &path);

private:
    QString path;
    QHash<QString, QString> values;
};
