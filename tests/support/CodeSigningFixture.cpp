/*
 * Runs openssl and osslsigncode as child processes to build a root certificate, signer
 * certificates issued by it, and signed copies of files, all under the fixture's temporary folder.
 * The constructor records a missing tool or folder in problem, and each failing run overwrites it
 * with the command and its output, so error() shows the latest failure. makeRoot comes first,
 * because makeSigner needs the root's certificate and key files. serial numbers every file set, so
 * repeated calls never overwrite earlier files.
 */
#include "tests/support/CodeSigningFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

CodeSigningFixture::CodeSigningFixture()
{
    // Both tools are checked; if both are missing, problem names the last one.
    for (const char *tool : {"openssl", "osslsigncode"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            problem = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
    }
    if (!dir.isValid())
        problem = QStringLiteral("no temporary folder");
}

bool CodeSigningFixture::isUsable() const
{
    return problem.isEmpty();
}

bool CodeSigningFixture::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A run fails on a one-minute timeout, a crash or a nonzero exit. With merged channels, the
    // tool's error text arrives in the same readAll.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        problem = QStringLiteral("%1 %2 failed: %3")
                      .arg(program, arguments.join(QLatin1Char(' ')),
                           QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool CodeSigningFixture::makeRoot(const QString &name, Signer *root)
{
    const QString base = path(QStringLiteral("root%1").arg(++serial));
    root->certificate = base + QStringLiteral(".pem");
    root->key = base + QStringLiteral(".key");
    // CA:TRUE with keyCertSign is what lets this self-signed certificate issue the signer
    // certificates.
    return run(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                root->key, QStringLiteral("-out"), root->certificate, QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=%1").arg(name),
                QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

bool CodeSigningFixture::makeSigner(const Signer &root, const QString &commonName, Signer *signer)
{
    const QString base = path(QStringLiteral("signer%1").arg(++serial));
    signer->certificate = base + QStringLiteral(".pem");
    signer->key = base + QStringLiteral(".key");
    const QString request = base + QStringLiteral(".csr");
    const QString extensions = base + QStringLiteral(".cnf");
    // These extensions, passed with -extfile, make the issued certificate an end entity that may
    // only sign code.
    QFile cnf(extensions);
    if (!cnf.open(QIODevice::WriteOnly)
        || cnf.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                     "extendedKeyUsage=codeSigning\n") < 0)
        return false;
    cnf.close();
    // Two steps: make a key and a signing request, then have the root sign that request. && skips
    // the second step when the first fails, leaving its reason in problem. 1000 + serial gives
    // each certificate a distinct serial within this fixture.
    return run(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), signer->key,
                QStringLiteral("-out"), request, QStringLiteral("-subj"),
                QStringLiteral("/O=%1/CN=%1").arg(commonName)})
        && run(QStringLiteral("openssl"),
               {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                QStringLiteral("-CA"), root.certificate, QStringLiteral("-CAkey"), root.key,
                QStringLiteral("-set_serial"), QString::number(1000 + serial),
                QStringLiteral("-out"), signer->certificate, QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-extfile"), extensions});
}

bool CodeSigningFixture::sign(const Signer &signer, const QString &input, const QString &output)
{
    // Removed first, so a failed signing cannot leave an earlier output in place.
    QFile::remove(output);
    return run(QStringLiteral("osslsigncode"),
               {QStringLiteral("sign"), QStringLiteral("-certs"), signer.certificate,
                QStringLiteral("-key"), signer.key, QStringLiteral("-n"), QStringLiteral("Trevano"),
                QStringLiteral("-in"), input, QStringLiteral("-out"), output});
}
