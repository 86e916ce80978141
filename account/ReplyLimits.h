#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QNetworkReply;
class QNetworkRequest;

// The bounds on every reply of the services that answer with a small JSON document: the
// backend and the AI service. Neither is trusted to end its reply or to keep talking:
//  - a reply may be at most maxBytes long: one that announces more (Content-Length) fails as
//    soon as its headers arrive, one that sends more is aborted as it passes the cap; what has
//    come is kept, and Qt holds only a small buffer more;
//  - its server may stay silent (no byte in either direction) at most the request's silence
//    limit, after which Qt aborts the request (QNetworkRequest's transfer time-out).
// A reply cut off either way finishes with an error, as a failed connection does, so every
// sender takes its usual failure path; errorText() says why in the user's words.
//
// The values are process-wide so that tests can make them small and short.
struct ReplyLimits
{
    qint64 maxBytes = 4 * 1024 * 1024;     // real replies are a few KiB (notices, a report)
    int backendSilenceMs = 30 * 1000;
    int sessionCheckSilenceMs = 3 * 1000; // start-up waits no longer for the silent login
    int aiSilenceMs = 120 * 1000;         // the model may think a while before it answers

    static ReplyLimits current();
    static void setCurrent(const ReplyLimits &limits);

    // Gives up on the request after silenceMs without a byte transferred.
    static void limitSilence(QNetworkRequest *request, int silenceMs);
    // Aborts the reply once it passes maxBytes, announced or received. The body is taken off
    // the reply as it comes; read it with body() once the reply has finished.
    static void limitSize(QNetworkReply *reply);

    // The body of a finished reply; empty for one cut off.
    static QByteArray body(QNetworkReply *reply);
    // Why a failed reply failed: a sentence of the program's own for a reply cut off by a
    // limit, else the reply's own error text.
    static QString errorText(const QNetworkReply *reply);
};
