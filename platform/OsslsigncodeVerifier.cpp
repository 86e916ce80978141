/*
 * Checks an installer through a chain of tool runs, each made by run(). osslsigncode extracts the
 * signature into a temporary PEM file and verifies the file against the trusted roots. openssl
 * then prints the signature's certificates, and osslsigncode verifies again once for each
 * certificate named as the publisher, with that certificate's hash required as the leaf. The first
 * failing step decides the outcome: a failed extraction reads as Unsigned, and a failed verify or
 * print reads as SignatureInvalid. Only a pinned verify that succeeds gives Verified.
 */
#include "platform/OsslsigncodeVerifier.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Bounds the start of every tool, the extract and print runs, and the wait for a killed process to
// end.
constexpr int ToolTimeoutMs = 30000;
// Verifying may fetch revocation lists named by the certificates.
constexpr int VerifyTimeoutMs = 120000;

} // namespace

// Each call gives a new verifier with the default tool names and an empty CA file, so the system's
// bundle is used.
std::unique_ptr<InstallerVerifier> InstallerVerifier::createDefault()
{
    return std::make_unique<OsslsigncodeVerifier>();
}

void OsslsigncodeVerifier::setTools(const QString &osslsigncode, const QString &openssl)
{
    osslsigncodeTool = osslsigncode;
    opensslTool = openssl;
}

// Leaves finished false and exitCode -1 when the tool does not start, runs past timeoutMs or
// crashes. Only standard output is kept; standard error has its own channel and is never read.
OsslsigncodeVerifier::Run OsslsigncodeVerifier::run(const QString &program,
                                                     const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    Run result;
    if (!process.waitForStarted(ToolTimeoutMs))
        return result;
    if (!process.waitForFinished(timeoutMs)) {
        // A tool that timed out is killed and then waited for, so it does not outlive the
        // QProcess.
        process.kill();
        process.waitForFinished(ToolTimeoutMs);
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    return result;
}

// With a hash such as "ab12", the arguments become verify, optionally -CAfile and the path,
// -require-leaf-hash sha256:ab12, -in and filePath.
QStringList OsslsigncodeVerifier::verifyArguments(const QString &filePath,
                                                  const QByteArray &leafHash) const
{
    QStringList arguments{QStringLiteral("verify")};
    if (!caFile.isEmpty())
        arguments << QStringLiteral("-CAfile") << caFile;
    if (!leafHash.isEmpty())
        arguments << QStringLiteral("-require-leaf-hash")
                  << QStringLiteral("sha256:%1").arg(QString::fromLatin1(leafHash));
    arguments << QStringLiteral("-in") << filePath;
    return arguments;
}

InstallerVerifier::Outcome OsslsigncodeVerifier::verify(const QString &filePath,
                                                        const QString &publisher) const
{
    // A publisher of only spaces counts as unset, so a blank common name can never match it.
    if (publisher.trimmed().isEmpty())
        return Outcome::PublisherNotSet;
    // A path names the tool itself; a bare name is looked up in PATH.
    const QString osslsigncode = QStandardPaths::findExecutable(osslsigncodeTool);
    const QString openssl = QStandardPaths::findExecutable(opensslTool);
    if (osslsigncode.isEmpty() || openssl.isEmpty())
        return Outcome::ToolMissing;

    // The extracted signature lives here and is removed with the directory when verify returns.
    QTemporaryDir work;
    if (!work.isValid())
        return Outcome::SignatureInvalid;
    const QString signature = work.filePath(QStringLiteral("signature.pem"));
    const Run extracted = run(osslsigncode,
                              {QStringLiteral("extract-signature"), QStringLiteral("-pem"),
                               QStringLiteral("-in"), filePath, QStringLiteral("-out"), signature},
                              ToolTimeoutMs);
    if (!extracted.finished || extracted.exitCode != 0)
        return Outcome::Unsigned;

    const Run verified = run(osslsigncode, verifyArguments(filePath), VerifyTimeoutMs);
    if (!verified.finished || verified.exitCode != 0)
        return Outcome::SignatureInvalid;

    const Run printed = run(openssl,
                            {QStringLiteral("pkcs7"), QStringLiteral("-print_certs"),
                             QStringLiteral("-in"), signature},
                            ToolTimeoutMs);
    if (!printed.finished || printed.exitCode != 0)
        return Outcome::SignatureInvalid;

    for (const QSslCertificate &certificate : QSslCertificate::fromData(printed.output, QSsl::Pem)) {
        // A certificate whose common-name list is anything but exactly the publisher, for example
        // two names or none, is skipped.
        if (certificate.subjectInfo(QSslCertificate::CommonName) != QStringList{publisher})
            continue;
        // toHex gives lowercase hex of the SHA-256 over the certificate; the pinned run passes
        // only if this certificate is the signing leaf.
        const QByteArray leafHash = certificate.digest(QCryptographicHash::Sha256).toHex();
        const Run pinned = run(osslsigncode, verifyArguments(filePath, leafHash), VerifyTimeoutMs);
        if (pinned.finished && pinned.exitCode == 0)
            return Outcome::Verified;
    }
    // Reached when no certificate carries the publisher's name or every pinned verify failed.
    return Outcome::WrongPublisher;
}
