#include "tests/support/HttpTestServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 SocketReadBufferBytes = 1024 * 1024;

QByteArray routeKey(const QByteArray &method, const QByteArray &path, const QByteArray &query)
{
    QByteArray key = method.toUpper() + ' ' + path;
    if (!query.isNull())
        key += '?' + query;
    return key;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool hasHeader(const QList<HttpTestServer::Header> &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The request line and header fields of a head (the text before the blank line).
HttpTestServer::Request parseHead(const QByteArray &head)
{
    HttpTestServer::Request request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const int mark = request.target.indexOf('?');
    request.path = mark < 0 ? request.target : request.target.left(mark);
    request.query = mark < 0 ? QByteArray() : request.target.mid(mark + 1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            request.headers << HttpTestServer::Header(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return request;
}

bool isDigits(const QByteArray &text)
{
    return !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// The body length the head announces into *length, or the status that refuses the request.
// A body sent in chunks (Transfer-Encoding) cannot be framed here, with or without a length:
// read as the next request, it would let a client hide one request inside another.
int bodyLengthOf(const HttpTestServer::Request &request, qint64 *length)
{
    *length = 0;
    if (hasHeader(request.headers, "Transfer-Encoding"))
        return 400;
    if (!hasHeader(request.headers, "Content-Length"))
        return 0; // no body announced: an empty one, also for a PUT or POST (HTTP/1.1)
    const QByteArray text = request.header("Content-Length");
    // With two different lengths, where the body ends is up to which one a reader believes.
    for (const auto &header : request.headers) {
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0 && header.second != text)
            return 400;
    }
    bool ok = false;
    const qint64 value = isDigits(text) ? text.toLongLong(&ok) : -1;
    if (!ok)
        return 400;
    if (value > HttpTestServer::MaxBodyBytes)
        return 413;
    *length = value;
    return 0;
}

} // namespace

QByteArray HttpTestServer::Request::header(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

HttpTestServer::Response::Response(int status, const QByteArray &body, const QByteArray &contentType)
    : status(status)
    , body(body)
{
    if (!contentType.isEmpty())
        headers << Header("Content-Type", contentType);
}

HttpTestServer::Response HttpTestServer::Response::redirect(const QUrl &location, int status)
{
    Response response(status);
    response.headers << Header("Location", location.toEncoded());
    return response;
}

HttpTestServer::HttpTestServer(QObject *parent)
    : QObject(parent)
    , server(new QTcpServer(this))
{
    qRegisterMetaType<HttpTestServer::Request>();
    connect(server, &QTcpServer::newConnection, this, &HttpTestServer::acceptConnections);
}

HttpTestServer::~HttpTestServer()
{
    // The sockets die with the QTcpServer child after this body; keep their signals from
    // reaching a half-destroyed server.
    for (QTcpSocket *socket : connections.keys())
        socket->disconnect(this);
}

bool HttpTestServer::listen()
{
    return server->listen(QHostAddress::LocalHost, 0);
}

quint16 HttpTestServer::port() const
{
    return server->serverPort();
}

QUrl HttpTestServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void HttpTestServer::route(const QByteArray &method, const QByteArray &path,
                           const Response &response, const QByteArray &query)
{
    route(method, path, [response](const Request &) { return response; }, query);
}

void HttpTestServer::route(const QByteArray &method, const QByteArray &path, Handler handler,
                           const QByteArray &query)
{
    routes.insert(routeKey(method, path, query), std::move(handler));
}

void HttpTestServer::routeSequence(const QByteArray &method, const QByteArray &path,
                                   const QList<Response> &responses, const QByteArray &query)
{
    Q_ASSERT(!responses.isEmpty());
    auto next = std::make_shared<int>(0);
    route(method, path,
          [responses, next](const Request &) {
              const Response response = responses.at(qMin(*next, responses.size() - 1));
              ++*next;
              return response;
          },
          query);
}

void HttpTestServer::clearRoutes()
{
    routes.clear();
}

void HttpTestServer::acceptConnections()
{
    while (server->hasPendingConnections()) {
        if (connections.size() >= MaxConnections && !closeLongestIdle()) {
            // Every connection is busy with a request: the next ones wait in the system's
            // queue until one closes.
            server->pauseAccepting();
            acceptingPaused = true;
            return;
        }
        QTcpSocket *socket = server->nextPendingConnection();
        Connection &connection = connections[socket];
        connection.headTimer = new QTimer(socket);
        connection.headTimer->setSingleShot(true);
        connect(connection.headTimer, &QTimer::timeout, this, [this, socket] { headTimedOut(socket); });
        // What waits behind a request being answered stays here, within this bound.
        socket->setReadBufferSize(SocketReadBufferBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket](qint64 bytes) {
            sent += bytes;
            answerWritten(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        watchHead(socket);
    }
}

bool HttpTestServer::closeLongestIdle()
{
    QTcpSocket *longest = nullptr;
    quint64 since = 0;
    for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
        // One still sending an answer is left to finish it.
        if (it->headTimer->isActive() && it.key()->bytesToWrite() == 0 && (!longest || it->waitingSince < since)) {
            longest = it.key();
            since = it->waitingSince;
        }
    }
    if (!longest)
        return false;
    // Gone from here before it closes, so its closing cannot start another round of accepting.
    longest->disconnect(this);
    connections.remove(longest);
    longest->abort();
    longest->deleteLater();
    return true;
}

void HttpTestServer::forget(QTcpSocket *socket)
{
    connections.remove(socket);
    socket->deleteLater();
    if (acceptingPaused) {
        acceptingPaused = false;
        server->resumeAccepting();
        acceptConnections(); // those taken from the system's queue before the pause
    }
}

void HttpTestServer::readFrom(QTcpSocket *socket)
{
    readRequests(socket);
    watchHead(socket);
}

void HttpTestServer::readRequests(QTcpSocket *socket)
{
    const auto connection = connections.find(socket);
    if (connection == connections.end())
        return;
    if (connection->refused) {
        socket->readAll(); // so the close is not a reset that loses the refusal
        return;
    }
    if (connection->answering)
        return; // read once the answer is out
    connection->buffer += socket->readAll();

    // One request at a time per connection, in the order they arrived.
    while (connections.contains(socket) && !connections[socket].answering) {
        Request request;
        if (!takeRequest(socket, &request))
            return;
        // The head came: the next wait starts once this answer is out.
        connections[socket].headTimer->stop();

        if (keepLog)
            log << request;
        emit requestReceived(request);

        const Response response = responseFor(request);
        // Only a normal answer leaves the connection usable for the next request.
        const bool keepsConnection = response.mode == Response::Normal;
        if (response.mode == Response::NeverAnswer || response.delayMs > 0 || !keepsConnection)
            connections[socket].answering = true;
        if (response.mode == Response::NeverAnswer)
            return;
        if (response.delayMs > 0) {
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(response.delayMs, this, [this, guard, request, response, keepsConnection] {
                if (!guard || !connections.contains(guard))
                    return;
                answer(guard, request, response);
                if (keepsConnection && connections.contains(guard)) {
                    connections[guard].answering = false;
                    readFrom(guard);
                }
            });
            return;
        }
        answer(socket, request, response);
    }
}

void HttpTestServer::watchHead(QTcpSocket *socket)
{
    const auto connection = connections.find(socket);
    if (connection == connections.end())
        return;
    const bool waiting =
        !connection->answering && !connection->refused && !connection->buffer.contains("\r\n\r\n");
    if (!waiting) {
        connection->headTimer->stop();
    } else if (!connection->headTimer->isActive()) {
        connection->waitingSince = ++waitCount;
        connection->headTimer->start(headTimeoutMs);
    }
}

// A connection waits for its next head from the moment its last answer is out, not from when
// that answer was queued: a client on one connection that reads slowly is not idle.
void HttpTestServer::answerWritten(QTcpSocket *socket)
{
    const auto connection = connections.find(socket);
    if (connection == connections.end() || socket->bytesToWrite() > 0 || !connection->headTimer->isActive())
        return;
    connection->waitingSince = ++waitCount;
    connection->headTimer->start(headTimeoutMs);
}

// Closed without an answer: a client that sent nothing after its last answer is only idle.
void HttpTestServer::headTimedOut(QTcpSocket *socket)
{
    const auto connection = connections.find(socket);
    if (connection == connections.end())
        return;
    if (socket->bytesToWrite() > 0) {
        // The client still reads its last answer; the next head is not due before that is out.
        connection->headTimer->start(headTimeoutMs);
        return;
    }
    connection->refused = true; // what still comes is dropped
    connection->buffer.clear();
    connection->buffer.squeeze();
    socket->disconnectFromHost();
}

bool HttpTestServer::takeRequest(QTcpSocket *socket, Request *request)
{
    QByteArray &buffer = connections[socket].buffer;
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    const int bodyStart = headerEnd + 4;
    if (headerEnd < 0 ? buffer.size() > MaxHeaderBytes : bodyStart > MaxHeaderBytes) {
        refuse(socket, Request(), 413, "request head too large");
        return false;
    }
    if (headerEnd < 0)
        return false; // wait for the rest of the head

    *request = parseHead(buffer.left(headerEnd));
    qint64 length = 0;
    const int refusal = bodyLengthOf(*request, &length);
    if (refusal != 0) {
        refuse(socket, *request, refusal,
               refusal == 413 ? QByteArray("request body too large") : QByteArray("bad Content-Length"));
        return false;
    }
    if (buffer.size() - bodyStart < length)
        return false; // wait for the rest of the body
    request->body = buffer.mid(bodyStart, int(length));
    buffer.remove(0, bodyStart + int(length));
    return true;
}

// The connection is closed after the answer: what follows on it cannot be framed.
void HttpTestServer::refuse(QTcpSocket *socket, const Request &request, int status,
                            const QByteArray &reason)
{
    Connection &connection = connections[socket];
    connection.buffer.clear();
    connection.buffer.squeeze();
    connection.answering = true;
    connection.refused = true;
    Response response(status, reason, "text/plain");
    response.headers << Header("Connection", "close");
    answer(socket, request, response);
    socket->disconnectFromHost();
}

HttpTestServer::Response HttpTestServer::responseFor(const Request &request) const
{
    auto it = routes.constFind(routeKey(request.method, request.path, request.query));
    if (it == routes.constEnd())
        it = routes.constFind(routeKey(request.method, request.path, QByteArray()));
    if (it == routes.constEnd() && fallback)
        return fallback(request);
    if (it == routes.constEnd())
        return Response(404, "no route for " + request.method + ' ' + request.target, "text/plain");
    return (*it)(request);
}

void HttpTestServer::answer(QTcpSocket *socket, const Request &request, const Response &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + reasonPhrase(response.status) + "\r\n";
    for (const Header &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";

    const bool streaming =
        response.mode == Response::StreamWithoutLength || response.mode == Response::EndlessBody;
    if (streaming)
        head += "Connection: close\r\n";
    else if (response.mode == Response::EndlessChunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!hasHeader(response.headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);

    if (request.method == "HEAD")
        return;

    switch (response.mode) {
    case Response::CloseMidBody:
        socket->write(response.body.left(response.body.size() / 2));
        socket->disconnectFromHost();
        break;
    case Response::StreamWithoutLength:
        streamChunks(socket, response.body, qMax(1, response.chunkSize), response.chunkIntervalMs);
        break;
    case Response::StallAfterHeaders:
        break;
    case Response::EndlessBody:
        streamEndlessly(socket, response.body.isEmpty() ? QByteArray("x") : response.body);
        break;
    case Response::EndlessChunked: {
        const QByteArray data = response.body.isEmpty() ? QByteArray(4096, 'x') : response.body;
        streamEndlessly(socket, QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
        break;
    }
    default:
        socket->write(response.body);
        break;
    }
}

void HttpTestServer::streamChunks(QTcpSocket *socket, QByteArray rest, int chunkSize, int intervalMs)
{
    if (intervalMs <= 0) {
        socket->write(rest);
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(chunkSize));
    socket->flush();
    rest.remove(0, chunkSize);
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(intervalMs, this, [this, guard, rest, chunkSize, intervalMs] {
        if (guard)
            streamChunks(guard, rest, chunkSize, intervalMs);
    });
}

void HttpTestServer::streamEndlessly(QTcpSocket *socket, const QByteArray &pattern)
{
    // Topped up as the client reads, so the server's own memory stays small however long the
    // client goes on reading.
    const QByteArray block = pattern.repeated(qMax(1, 64 * 1024 / pattern.size()));
    const auto topUp = [socket, block] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * block.size())
            socket->write(block);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}
