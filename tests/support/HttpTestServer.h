#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <atomic>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

// A small HTTP/1.1 server on 127.0.0.1 for tests of network code (and for the loopback stand-in
// of the outside services, tools/standin, which links it without Qt Test). It runs in the test's own
// event loop (no thread), listens on a free port, answers from a route table and logs every
// request it has read completely (body read to its Content-Length, none without one).
// Requests on one connection are answered in order.
//
// Anyone on the machine can reach the port, so a request is read within bounds: a head larger
// than MaxHeaderBytes or a body announced larger than MaxBodyBytes is answered 413, a body
// length that is negative or not a number, lengths that differ (repeats of the same length
// are taken as one), or a body sent in chunks (Transfer-Encoding, not understood here), 400;
// either answer closes the connection. While a request is being answered, the requests behind
// it wait in the socket, whose buffer is capped too.
//
// At most MaxConnections connections are open at once, and one that waits for a head, its
// first or the next one after an answer, is closed silently once the head has not come whole
// within the head timeout, counted from when the connection last became idle: when it opened,
// or when its last answer had been written out. A connection beyond the cap takes the place of
// the one idle the longest, so clients that open connections and send nothing whole cannot
// keep others out; when every connection is busy with a body or an answer, the next ones wait
// in the system's queue until one closes.
//
// Responses can be made to misbehave: answer late, never answer, drop the connection in the
// middle of the body, stream a body without a length and end it by closing (at a trickle, if
// asked), stop after the headers, or send a body that never ends, plain or in chunks.
class HttpTestServer : public QObject
{
    Q_OBJECT

public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent: path and raw query
        QByteArray path;
        QByteArray query; // raw, without '?'
        QList<Header> headers;
        QByteArray body;

        // First value of a header, name compared case-insensitively; empty when absent.
        QByteArray header(const QByteArray &name) const;
    };

    struct Response
    {
        enum Mode {
            Normal,
            NeverAnswer,         // read the request, then stay silent with the connection open
            CloseMidBody,        // announce the full length, send half of the body, close
            StreamWithoutLength, // no Content-Length: body in chunks, the end marked by closing
            StallAfterHeaders,   // send the status line and headers, then nothing, connection open
            EndlessBody,         // no Content-Length: the body repeated without end, as fast as read
            EndlessChunked,      // Transfer-Encoding: chunked, the body as chunks without end
        };

        int status = 200;
        QList<Header> headers;
        QByteArray body;
        Mode mode = Normal;
        int delayMs = 0;          // wait this long before answering
        int chunkSize = 1024;     // StreamWithoutLength
        int chunkIntervalMs = 0;  // StreamWithoutLength: pause between chunks

        Response() = default;
        Response(int status, const QByteArray &body = QByteArray(),
                 const QByteArray &contentType = QByteArray());
        static Response redirect(const QUrl &location, int status = 302);
    };

    using Handler = std::function<Response(const Request &)>;

    static constexpr int MaxHeaderBytes = 64 * 1024;
    static constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;
    static constexpr int MaxConnections = 64;
    static constexpr int DefaultHeadTimeoutMs = 5000;

    explicit HttpTestServer(QObject *parent = nullptr);
    ~HttpTestServer() override;

    // Listens on 127.0.0.1 on a port the system chooses; false when that fails.
    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by pathAndQuery ("/a?b=1").
    QUrl url(const QString &pathAndQuery = QString()) const;

    // A route answers requests with this method and path; `query` must then equal the raw
    // query exactly, or be null to match any query. A route with the exact query wins over one
    // that matches any; a later route for the same key replaces the earlier one. Requests
    // without a route get 404.
    void route(const QByteArray &method, const QByteArray &path, const Response &response,
               const QByteArray &query = QByteArray());
    void route(const QByteArray &method, const QByteArray &path, Handler handler,
               const QByteArray &query = QByteArray());
    // Answers the requests with these responses in turn; the last one repeats.
    void routeSequence(const QByteArray &method, const QByteArray &path,
                       const QList<Response> &responses, const QByteArray &query = QByteArray());
    void clearRoutes();
    // How long a connection may wait for a whole head; for every wait that starts from now on.
    void setHeadTimeout(int milliseconds) { headTimeoutMs = milliseconds; }
    // Answers every request that no route matches (instead of 404); null restores the 404.
    void setFallback(Handler handler) { fallback = std::move(handler); }

    // Whether read requests are kept for requests() (the default); a long-running server turns
    // this off so its memory does not grow with every request.
    void setKeepLog(bool keep) { keepLog = keep; }

    // Every byte written to the connections so far, answers of every kind; unlike the rest of
    // this class, safe to read from another thread than the server's.
    qint64 bytesSent() const { return sent; }

    QList<Request> requests() const { return log; }
    int requestCount() const { return log.size(); }
    void clearRequests() { log.clear(); }

signals:
    // Emitted for every request once it has been read and logged, before it is answered.
    void requestReceived(const HttpTestServer::Request &request);

private:
    struct Connection
    {
        QByteArray buffer;
        bool answering = false; // a request is being answered; later ones wait in the socket
        bool refused = false;   // answered 400 or 413 and closing; what still comes is dropped
        QTimer *headTimer = nullptr; // runs while the connection waits for a head
        quint64 waitingSince = 0;    // when it last became idle, in the server's own count
    };

    void acceptConnections();
    // Makes room for one more connection; false when no connection waits for a head.
    bool closeLongestIdle();
    void forget(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void readRequests(QTcpSocket *socket);
    // Starts the head timer when the connection has begun to wait for a head, stops it when not.
    void watchHead(QTcpSocket *socket);
    void answerWritten(QTcpSocket *socket);
    void headTimedOut(QTcpSocket *socket);
    // Reads the next whole request off the buffer into *request; false while it is incomplete
    // or after it was refused.
    bool takeRequest(QTcpSocket *socket, Request *request);
    void refuse(QTcpSocket *socket, const Request &request, int status, const QByteArray &reason);
    Response responseFor(const Request &request) const;
    void answer(QTcpSocket *socket, const Request &request, const Response &response);
    void streamChunks(QTcpSocket *socket, QByteArray rest, int chunkSize, int intervalMs);
    static void streamEndlessly(QTcpSocket *socket, const QByteArray &pattern);

    QTcpServer *server = nullptr;
    QHash<QTcpSocket *, Connection> connections;
    QHash<QByteArray, Handler> routes; // "METHOD path\nquery" or "METHOD path" for any query
    QList<Request> log;
    Handler fallback;
    bool keepLog = true;
    bool acceptingPaused = false;
    int headTimeoutMs = DefaultHeadTimeoutMs;
    quint64 waitCount = 0;
    std::atomic<qint64> sent{0};
};

Q_DECLARE_METATYPE(HttpTestServer::Request)
