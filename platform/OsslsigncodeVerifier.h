#pragma once

#include "platform/InstallerVerifier.h"

#include <QStringList>

// Checks Authenticode signatures with the osslsigncode tool, taking the certificates out of
// the signature with the openssl tool.
//
// The signer is pinned by the hash of its certificate: among the signature's certificates
// those whose only common name is the publisher are candidates, and osslsigncode must verify
// the file with that very certificate as the leaf. A name printed by a tool is never parsed,
// so no odd character in a certificate can make another signer pass for the publisher.
class OsslsigncodeVerifier : public InstallerVerifier
{
public:
    OsslsigncodeVerifier() = default;

    // Trusted roots in PEM; empty (the default) means the system's own bundle.
    void setCaFile(const QString &path) { caFile = path; }
    // Names or paths of the two tools (default "osslsigncode" and "openssl").
    void setTools(const QString &osslsigncode, const QString &openssl);

    Outcome verify(const QString &filePath, const QString &publisher) const override;

private:
    struct Run
    {
        bool finished = false;
        int exitCode = -1;
        QByteArray output;
    };
    static Run run(const QString &program, const QStringList &arguments, int timeoutMs);
    QStringList verifyArguments(const QString &filePath, const QByteArray &leafHash = QByteArray()) const;

    QString caFile;
    QString osslsigncodeTool = QStringLiteral("osslsigncode");
    QString opensslTool = QStringLiteral("openssl");
};
