/*
 * Accepts TLS connections on the loopback address and pairs each with a plain socket to the
 * backend port, copying bytes both ways. Client-to-server bytes pass once the plain side is
 * connected. Server-to-client bytes wait while the TLS side has 64 KiB or more queued and resume
 * on each encrypted write. A closed, drained plain side closes the TLS side.
 */
#include "TlsRelay.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QUrl>

namespace {

// Each direction holds about this much at a time.
constexpr qint64 RelayBufferBytes = 64 * 1024;

// Moves what the plain server sent into the TLS socket while its queue is short.
void pumpToClient(QTcpSocket *plain, QSslSocket *tls)
{
    // The bound is checked before each 16 KiB read, so the queue can pass it by one read: 60 KiB
    // queued plus one read makes 76 KiB.
    while (plain->bytesAvailable() > 0 && tls->bytesToWrite() + tls->encryptedBytesToWrite() < RelayBufferBytes)
        tls->write(plain->read(16 * 1024));
    if (plain->state() == QAbstractSocket::UnconnectedState && plain->bytesAvailable() == 0)
        tls->disconnectFromHost();
}

void pumpToServer(QSslSocket *tls, QTcpSocket *plain)
{
    // Bytes arriving before the plain socket connects stay in the TLS buffer until the connected
    // signal sends them.
    if (plain->state() == QAbstractSocket::ConnectedState)
        plain->write(tls->readAll());
}

} // namespace

TlsRelay::TlsRelay(const QSslCertificate &certificate, const QSslKey &key, quint16 backendPort, QObject *parent)
    : QTcpServer(parent)
    , certificate(certificate)
    , key(key)
    , backendPort(backendPort)
{
}

bool TlsRelay::listen()
{
    return QTcpServer::listen(QHostAddress::LocalHost);
}

QUrl TlsRelay::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(pathAndQuery));
}

void TlsRelay::incomingConnection(qintptr descriptor)
{
    auto *tls = new QSslSocket(this);
    if (!tls->setSocketDescriptor(descriptor)) {
        delete tls;
        return;
    }
    tls->setLocalCertificate(certificate);
    tls->setPrivateKey(key);
    tls->setReadBufferSize(RelayBufferBytes);
    // Child of the TLS socket, so it goes when that socket is deleted after its disconnect.
    auto *plain = new QTcpSocket(tls);
    plain->setReadBufferSize(RelayBufferBytes);

    connect(plain, &QTcpSocket::connected, tls, [tls, plain] { pumpToServer(tls, plain); });
    connect(tls, &QSslSocket::readyRead, plain, [tls, plain] { pumpToServer(tls, plain); });
    connect(plain, &QTcpSocket::readyRead, tls, [tls, plain] { pumpToClient(plain, tls); });
    connect(tls, &QSslSocket::encryptedBytesWritten, plain, [tls, plain] { pumpToClient(plain, tls); });
    connect(plain, &QTcpSocket::disconnected, tls, [tls, plain] { pumpToClient(plain, tls); });
    connect(tls, &QSslSocket::disconnected, tls, [tls, plain] {
        plain->abort();
        tls->deleteLater();
    });
    plain->connectToHost(QHostAddress::LocalHost, backendPort);
    tls->startServerEncryption();
}
