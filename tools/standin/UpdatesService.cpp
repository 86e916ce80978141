// The backend's version table and system notices, and an installer to download.
//
// By default the stand-in knows no newer version than the program's own. To try the update
// dialog, start it with TREVANO_STANDIN_UPDATE=optional (a newer version the user may put off)
// or TREVANO_STANDIN_UPDATE=forced (one the user must take). The installer it offers is not
// signed, so the program's signature check rejects it and removes the file: the stand-in has
// no publisher's certificate, and nothing it serves is ever started.
//
// The notice table holds two sample notices, both active.

#include "tests/support/PeImageWriter.h"
#include "tools/standin/Standin.h"

#include <QJsonArray>

namespace {

constexpr int ProgramVersionCode = 103;
const char InstallerPath[] = "/files/Trevano_Setup_standin.exe";

QJsonObject versionRow(const Standin &standin, const QByteArray &offer)
{
    const bool newer = offer == "optional" || offer == "forced";
    return QJsonObject{
        {QStringLiteral("objectId"), QStringLiteral("standinVer")},
        {QStringLiteral("versionCode"), newer ? ProgramVersionCode + 1 : ProgramVersionCode},
        {QStringLiteral("versionName"), newer ? QStringLiteral("v1.0.4（示例）") : QStringLiteral("v1.0.3")},
        {QStringLiteral("downloadUrl"), standin.url(QString::fromLatin1(InstallerPath)).toString()},
        // Line breaks as the backend stores them: a backslash and an n.
        {QStringLiteral("releaseNotes"),
         QStringLiteral("这是本地替身服务提供的示例版本，不是真实的发布。\\n"
                        "示例安装包没有数字签名，程序会拒绝并删除它。\\n"
                        "在本系统上，安装更新需由用户自行完成。")},
        {QStringLiteral("isForce"), offer == "forced"},
        {QStringLiteral("createdAt"), QStringLiteral("2026-12-01 09:00:00")},
    };
}

QJsonArray sampleNotices()
{
    return QJsonArray{
        QJsonObject{{QStringLiteral("objectId"), QStringLiteral("standinNt1")},
                    {QStringLiteral("title"), QStringLiteral("【示例】数据更新时间调整")},
                    {QStringLiteral("content"),
                     QStringLiteral("这是本地替身服务的示例通知：行情文件每日 08:00 前更新完毕，"
                                    "更新期间下载可能较慢。")},
                    {QStringLiteral("createdAt"), QStringLiteral("2026-12-01 08:30:00")},
                    {QStringLiteral("type"), 1},
                    {QStringLiteral("isActive"), true}},
        QJsonObject{{QStringLiteral("objectId"), QStringLiteral("standinNt2")},
                    {QStringLiteral("title"), QStringLiteral("【示例】新增回测实验室")},
                    {QStringLiteral("content"),
                     QStringLiteral("这是本地替身服务的示例通知：可在标题栏的“回测”中按吸筹信号分析的条件回放历史行情。")},
                    {QStringLiteral("createdAt"), QStringLiteral("2026-12-05 10:00:00")},
                    {QStringLiteral("type"), 0},
                    {QStringLiteral("isActive"), true}},
    };
}

void installUpdates(Standin &standin)
{
    const QByteArray offer = qgetenv("TREVANO_STANDIN_UPDATE").trimmed().toLower();
    // A name the check can compare with; the sample installer carries no signature at all.
    standin.setSetting(QStringLiteral("installerPublisher"), QStringLiteral("Trevano Stand-in Publisher"));

    const QJsonObject row = versionRow(standin, offer);
    standin.backendRoute("GET", "/1/classes/AppVersion", [row](const Standin::Request &) {
        Standin::say(QStringLiteral("Backend: version query answered with %1%2.")
                         .arg(row.value(QStringLiteral("versionCode")).toInt())
                         .arg(row.value(QStringLiteral("isForce")).toBool() ? QStringLiteral(" (forced)") : QString()));
        return Standin::results(QJsonArray{row});
    });

    standin.route("GET", InstallerPath, [](const Standin::Request &) {
        Standin::say(QStringLiteral("Installer: served the unsigned sample installer (the program must reject it)."));
        return Standin::Response(200, minimalPeImage(), "application/octet-stream");
    });

    standin.backendRoute("GET", "/1/classes/SystemNotice", [](const Standin::Request &request) {
        const QJsonValue wanted = Standin::whereObject(request).value(QStringLiteral("isActive"));
        QJsonArray rows;
        for (const QJsonValue &row : sampleNotices()) {
            if (wanted.isUndefined() || wanted == row.toObject().value(QStringLiteral("isActive")))
                rows.append(row);
        }
        return Standin::results(rows);
    });
}

} // namespace

TREVANO_STANDIN_SERVICE(installUpdates)
