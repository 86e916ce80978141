#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QNetworkReply;
class QNetworkRequest;

// The bounds on every reply of the services that answer with a small document: the backend,
// the AI service and the bucket's answer to the favorites upload. None is trusted to end its
// reply, to keep talking or to talk at a useful pace (ReplyGuard enforces each bound, across
// redirects):
//  - the body is asked for uncompressed; one that comes compressed anyway fails;
//  - it may be at most maxBytes long: one that announces more (Content-Length) fails as soon
//    as its headers arrive, one that sends more is aborted as it passes the cap. Beside that,
//    Qt's reader holds no more than a small buffer, however busy the GUI thread;
//  - its server may stay silent (no byte in either direction) at most the request's silence
//    limit, and the whole request may take at most its deadline.
// A reply cut off in any of these ways finishes with an error, as a failed connection does, so
// every sender takes its usual failure path; errorText() says why in the user's words.
//
// The values are process-wide so that tests can make them small and short.
struct ReplyLimits
{
    struct Timing
    {
        int silenceMs;
        int deadlineMs;
    };

    qint64 maxBytes = 4 * 1024 * 1024;   // real replies are a few KiB (notices, a report)
    Timing backend{30 * 1000, 60 * 1000};
    Timing sessionCheck{3 * 1000, 3 * 1000}; // start-up waits no longer for the silent login
    Timing ai{120 * 1000, 180 * 1000};       // the model may think a while before it answers
    Timing upload{30 * 1000, 60 * 1000};     // the favorites file, a few KiB, to the bucket

    static ReplyLimits current();
    static void setCurrent(const ReplyLimits &limits);

    // Asks for the body uncompressed; for every request before it is sent.
    static void prepare(QNetworkRequest *request);
    // Bounds a reply that has just been sent: the size cap, and the silence limit and deadline
    // of `timing`. The body is taken off the reply as it comes; read it with body() once the
    // reply has finished.
    static void limit(QNetworkReply *reply, const Timing &timing);

    // The body of a finished reply; empty for one cut off.
    static QByteArray body(QNetworkReply *reply);
    // Why a failed reply failed: a sentence of the program's own for a reply cut off by a
    // limit, else ReplyErrorText's, which tells what the service said in `body`, if anything.
    static QString errorText(const QNetworkReply *reply, const QByteArray &body = QByteArray());
};
