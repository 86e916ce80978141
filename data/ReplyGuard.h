#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QNetworkRequest;
class QTimer;

// Watches one network reply for its whole life, redirects included, and aborts it when the
// server goes beyond what the program takes from anyone:
//  - more than maxBytes, announced (Content-Length) or received;
//  - no byte in either direction for silenceMs;
//  - not finished deadlineMs after it was sent;
//  - less than minBytesPerWindow received in one window of windowMs, the windows following
//    one another from the send (a trickle that keeps restarting the silence limit);
//  - a compressed body (Content-Encoding): every request asks for none, since Qt would
//    unpack it whole, beyond any cap, before the program sees a byte;
//  - a redirect to anything but https, or to plain http on this computer when the request
//    started there (only requests prepared with followRedirects() follow any).
// A limit of 0 or less is not applied. The limits count from the first request to the end of
// the last redirect; Qt's own transfer time-out is not used, since it is lost on a redirect.
//
// The reply then finishes with OperationCanceledError, as a failed connection does, so each
// caller takes its usual failure path; failure() tells why.
class ReplyGuard : public QObject
{
    Q_OBJECT

public:
    enum Failure {
        None,
        TooLarge,
        Silent,
        TooSlow,        // the deadline or the least rate
        Compressed,
        UnsafeRedirect,
    };

    struct Limits
    {
        qint64 maxBytes = 0;
        int silenceMs = 0;
        int deadlineMs = 0;
        qint64 minBytesPerWindow = 0;
        int windowMs = 0;
    };

    // Asks for an uncompressed body; done for every request before it is sent.
    static void prepare(QNetworkRequest *request);
    // Lets the request follow redirects, each checked as described above.
    static void followRedirects(QNetworkRequest *request);

    // Lets Qt's network thread hand over at most `bytes` that the program has not read yet, and
    // read nothing more off the connection meanwhile; for a reply that has just been sent.
    static void limitReadAhead(QNetworkReply *reply, qint64 bytes);

    // Starts watching a reply that has just been sent; the guard lives as the reply's child.
    static ReplyGuard *watch(QNetworkReply *reply, const Limits &limits);

    // Why the guard aborted the reply; None when it did not (or the reply has no guard).
    static Failure failureOf(const QNetworkReply *reply);
    // The user's sentence for a failure; empty for None.
    static QString text(Failure failure);

    // Whether a redirect from `origin` to `target` may be followed.
    static bool isSafeRedirect(const QUrl &origin, const QUrl &target);

    Failure failure() const { return reason; }
    // Aborts the reply for `why`, unless it has already ended.
    void fail(Failure why);

private:
    ReplyGuard(QNetworkReply *reply, const Limits &limits);
    static const ReplyGuard *of(const QNetworkReply *reply);

    void noteActivity();
    void onProgress(qint64 received);
    void onMetaData();
    void onRedirected(const QUrl &target);
    void onWindowEnd();

    QNetworkReply *reply;
    Limits limits;
    QUrl origin;
    QTimer *silenceTimer = nullptr;
    qint64 received = 0;      // over every response of the transfer
    qint64 lastProgress = 0;  // the current response's own count, as Qt reported it last
    qint64 receivedAtWindowStart = 0;
    Failure reason = None;
};
