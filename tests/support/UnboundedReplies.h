#pragma once

#include "account/ReplyLimits.h"
#include "tests/support/HttpTestServer.h"

#include <QList>
#include <QString>

// Servers that never end or never finish a reply, for the tables of the clients that
// ReplyLimits bounds, and limits small and short enough for a test to meet them.
namespace UnboundedReplies {

// 64 KiB, and half a second of silence for every kind of request.
inline ReplyLimits small()
{
    ReplyLimits limits;
    limits.maxBytes = 64 * 1024;
    limits.backendSilenceMs = 500;
    limits.sessionCheckSilenceMs = 500;
    limits.aiSilenceMs = 500;
    return limits;
}

// Puts limits in force while it lives, for the requests sent meanwhile; the other tests keep
// the program's own, which no busy test machine meets by accident.
class ScopedLimits
{
public:
    explicit ScopedLimits(const ReplyLimits &limits = small())
        : saved(ReplyLimits::current())
    {
        ReplyLimits::setCurrent(limits);
    }
    ~ScopedLimits() { ReplyLimits::setCurrent(saved); }
    Q_DISABLE_COPY(ScopedLimits)

private:
    ReplyLimits saved;
};

struct Row
{
    const char *name;
    HttpTestServer::Response response;
    QString errorText; // ReplyLimits::errorText of the cut-off reply
};

// A body that never ends, a length far above any cap announced before a silence, a stop after
// the headers, and no answer at all.
inline QList<Row> rows()
{
    using Response = HttpTestServer::Response;
    const QString tooLarge = QStringLiteral("服务器的回复过大，已停止接收。");
    const QString silent = QStringLiteral("服务器长时间没有响应，已放弃等待。");

    Response endless(200);
    endless.mode = Response::EndlessBody;
    Response announced(200, QByteArray("{\"results\":["));
    announced.headers << HttpTestServer::Header("Content-Length", "1099511627776");
    announced.mode = Response::StallAfterHeaders;
    Response stalled(200, QByteArray(100, ' '), "application/json");
    stalled.mode = Response::StallAfterHeaders;
    Response mute(200);
    mute.mode = Response::NeverAnswer;
    return {{"endless body", endless, tooLarge},
            {"1 TiB announced", announced, tooLarge},
            {"stall after the headers", stalled, silent},
            {"no answer", mute, silent}};
}

} // namespace UnboundedReplies
