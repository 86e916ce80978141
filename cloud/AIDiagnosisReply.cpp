#include "cloud/AIDiagnosisReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

AIDiagnosisReply failed(AIDiagnosisReply::Outcome outcome)
{
    AIDiagnosisReply reply;
    reply.outcome = outcome;
    return reply;
}

AIDiagnosisReply parseBody(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject root = document.object();
    if (!document.isObject() || !root.contains(QStringLiteral("choices")))
        return failed(AIDiagnosisReply::FormatError);

    // An empty choices array, a missing message or a non-string content all give empty text,
    // which then fails as not being JSON.
    const QString content = root.value(QStringLiteral("choices"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("message"))
                                .toObject()
                                .value(QStringLiteral("content"))
                                .toString();
    const QJsonDocument reportDocument = QJsonDocument::fromJson(content.trimmed().toUtf8());
    if (reportDocument.isNull())
        return failed(AIDiagnosisReply::FormatError);

    // A JSON array is taken as an empty report (object() of an array document is empty).
    AIDiagnosisReply reply;
    reply.outcome = AIDiagnosisReply::Success;
    reply.report = AIDiagnosisReport::fromJson(reportDocument.object());
    return reply;
}

} // namespace

AIDiagnosisReply AIDiagnosisReply::parse(const QByteArray &body)
{
    // Qt's JSON classes report bad input without throwing; what remains is running out of
    // memory on a huge body, which must not take the program down with it.
    try {
        return parseBody(body);
    } catch (...) {
        return failed(InternalError);
    }
}

QString AIDiagnosisReply::failureText(Outcome outcome)
{
    return outcome == InternalError ? QStringLiteral("内部数据解析出现异常。")
                                    : QStringLiteral("数据格式解析失败。");
}
