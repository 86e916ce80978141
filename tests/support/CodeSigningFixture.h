#pragma once

#include <QString>
#include <QTemporaryDir>

// Certificates and code signatures made at run time with the openssl and osslsigncode tools,
// in a temporary folder that goes away with the fixture. Nothing of it is stored anywhere.
class CodeSigningFixture
{
public:
    struct Signer
    {
        QString certificate; // PEM
        QString key;         // PEM
    };

    CodeSigningFixture();

    // False (with the reason in error()) when a tool is missing.
    bool isUsable() const;
    QString error() const { return problem; }

    // A self-signed root that may issue certificates; its PEM file is certificateFile.
    bool makeRoot(const QString &name, Signer *root);
    // A code-signing certificate for commonName issued by `root`.
    bool makeSigner(const Signer &root, const QString &commonName, Signer *signer);
    // Writes `input` signed by `signer` to `output`.
    bool sign(const Signer &signer, const QString &input, const QString &output);

    QString path(const QString &fileName) const { return dir.filePath(fileName); }

private:
    bool run(const QString &program, const QStringList &arguments);

    QTemporaryDir dir;
    QString problem;
    int serial = 0;
};
