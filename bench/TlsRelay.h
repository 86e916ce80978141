#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

// The https face of a loopback http server: listens on 127.0.0.1, completes the TLS handshake
// with the given certificate and passes each connection's bytes both ways to the plain server
// on `backendPort`. What it holds per connection is bounded, so a client that reads slowly
// slows the plain server down rather than filling this process.
class TlsRelay : public QTcpServer
{
public:
    TlsRelay(const QSslCertificate &certificate, const QSslKey &key, quint16 backendPort, QObject *parent = nullptr);

    // Listens on 127.0.0.1 on a port the system chooses; false when that fails.
    bool listen();
    // "https://127.0.0.1:<port>" followed by pathAndQuery.
    QUrl url(const QString &pathAndQuery) const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslCertificate certificate;
    QSslKey key;
    quint16 backendPort;
};
