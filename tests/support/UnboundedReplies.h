#pragma once

#include "account/ReplyLimits.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PackedZeros.h"

#include <QList>
#include <QString>

// Servers that never end, never finish, trickle or pack a reply, for the tables of the clients
// that ReplyLimits bounds, and limits small and short enough for a test to meet them.
namespace UnboundedReplies {

// 64 KiB, half a second of silence and two seconds in all for every kind of request.
inline ReplyLimits small()
{
    ReplyLimits limits;
    limits.maxBytes = 64 * 1024;
    const ReplyLimits::Timing quick{500, 2000};
    limits.backend = quick;
    limits.sessionCheck = quick;
    limits.ai = quick;
    limits.upload = quick;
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

// A body that never ends (plain or in chunks), a length far above any cap announced before a
// silence, a stop after the headers, no answer at all, a trickle that never falls silent, and
// bodies that unpack to far more than the cap.
inline QList<Row> rows()
{
    using Response = HttpTestServer::Response;
    const QString tooLarge = QStringLiteral("服务器的回复过大，已停止接收。");
    const QString silent = QStringLiteral("服务器长时间没有响应，已放弃等待。");
    const QString tooSlow = QStringLiteral("服务器响应过慢，已放弃等待。");
    const QString packed = QStringLiteral("服务器的回复是压缩数据，已拒绝接收。");

    Response endless(200);
    endless.mode = Response::EndlessBody;
    Response announced(200, QByteArray("{\"results\":["));
    announced.headers << HttpTestServer::Header("Content-Length", "1099511627776");
    announced.mode = Response::StallAfterHeaders;
    Response stalled(200, QByteArray(100, ' '), "application/json");
    stalled.mode = Response::StallAfterHeaders;
    Response mute(200);
    mute.mode = Response::NeverAnswer;
    Response chunked(200);
    chunked.mode = Response::EndlessChunked;
    Response trickle(200, QByteArray(100000, ' '), "application/json");
    trickle.mode = Response::StreamWithoutLength;
    trickle.chunkSize = 1;
    trickle.chunkIntervalMs = 100; // well inside the silence limit
    const int unpacked = 16 * 1024 * 1024;
    Response gzip(200, PackedZeros::gzip(unpacked), "application/json");
    gzip.headers << HttpTestServer::Header("Content-Encoding", "gzip");
    Response deflate(200, PackedZeros::deflate(unpacked), "application/json");
    deflate.headers << HttpTestServer::Header("Content-Encoding", "deflate");
    return {{"endless body", endless, tooLarge},
            {"endless chunks", chunked, tooLarge},
            {"1 TiB announced", announced, tooLarge},
            {"stall after the headers", stalled, silent},
            {"no answer", mute, silent},
            {"trickle", trickle, tooSlow},
            {"gzip", gzip, packed},
            {"deflate", deflate, packed}};
}

} // namespace UnboundedReplies
