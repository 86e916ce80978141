#pragma once

#include <QString>

#include <memory>

// Decides whether a downloaded installer may be started: its code signature (Authenticode)
// must verify against the system's trusted roots and its signer must be the expected
// publisher. Every doubt answers "no".
//
// verify() blocks while it runs outside tools, so callers run it off the GUI thread; an
// implementation keeps no state that changes during a check.
class InstallerVerifier
{
public:
    enum class Outcome {
        Verified,
        ToolMissing,      // the checking tool is not installed
        PublisherNotSet,  // no expected publisher configured
        Unsigned,         // the file carries no signature
        SignatureInvalid, // the signature or its certificate chain does not verify
        WrongPublisher,   // a valid signature, but by someone else
    };

    virtual ~InstallerVerifier() = default;

    virtual Outcome verify(const QString &filePath, const QString &publisher) const = 0;

    // The check of this platform.
    static std::unique_ptr<InstallerVerifier> createDefault();
};
