/*
 * Checks that OsslsigncodeVerifier gives the expected Outcome for each kind of installer file.
 * initTestCase uses CodeSigningFixture to build two roots and three signers. It signs one minimal
 * PE image three times and writes a tampered copy and a non-PE file beside them. Each row of
 * outcomes picks one of these files by name, the publisher to demand, whether the test root is
 * passed as CA file and whether the signing tool can be found, then compares verify's result.
 */
#include "platform/OsslsigncodeVerifier.h"
#include "tests/support/CodeSigningFixture.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/PeImageWriter.h"
#include "tests/support/TestMain.h"

namespace {

// The subject name carried by both the publisher and the impostor certificates, and the name most
// rows demand; rows derived from it, lowercased or cut to a prefix, must not match.
const QString Publisher = QStringLiteral("Trevano Test Publisher");

} // namespace

// Lets Outcome values serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(InstallerVerifier::Outcome)

class TestInstallerVerifier : public QObject
{
    Q_OBJECT

private:
    // Owns the folder every fixture file lives in; file() and signing.path in outcomes resolve
    // names against it.
    CodeSigningFixture signing;
    // The only root handed to the verifier, through setCaFile, and only in rows where
    // testRootTrusted is true.
    CodeSigningFixture::Signer root;
    // Issues the impostor certificate and is never given to the verifier, so that chain cannot be
    // trusted.
    CodeSigningFixture::Signer otherRoot;

    QString file(const char *name) const { return signing.path(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        // Stops the whole case with the fixture's error text when signing is unavailable, since
        // every row needs the signed files.
        QVERIFY2(signing.isUsable(), qPrintable(signing.error()));
        // These signers are needed only to produce the signed files below, so they stay local;
        // outcomes keeps only root.
        CodeSigningFixture::Signer publisher, other, impostor;
        QVERIFY2(signing.makeRoot(QStringLiteral("Trevano Test Root"), &root), qPrintable(signing.error()));
        QVERIFY2(signing.makeRoot(QStringLiteral("Untrusted Root"), &otherRoot), qPrintable(signing.error()));
        QVERIFY2(signing.makeSigner(root, Publisher, &publisher), qPrintable(signing.error()));
        QVERIFY2(signing.makeSigner(root, QStringLiteral("Someone Else"), &other), qPrintable(signing.error()));
        // The publisher's name on a certificate from a root nobody trusts.
        QVERIFY2(signing.makeSigner(otherRoot, Publisher, &impostor), qPrintable(signing.error()));

        // The unsigned base: each signed file is made from this same image, so the files differ
        // only in their signatures.
        QVERIFY(saveFixtureFile(file("plain.exe"), minimalPeImage()));
        QVERIFY2(signing.sign(publisher, file("plain.exe"), file("publisher.exe")), qPrintable(signing.error()));
        QVERIFY2(signing.sign(other, file("plain.exe"), file("other.exe")), qPrintable(signing.error()));
        QVERIFY2(signing.sign(impostor, file("plain.exe"), file("impostor.exe")), qPrintable(signing.error()));

        // A signed file changed after signing.
        QByteArray changed = readFixtureFile(file("publisher.exe"));
        QVERIFY(changed.size() > 0x200);
        // Overwrites the byte at offset 0x200 of the signed copy; the size check above keeps that
        // index inside the data.
        changed[0x200] = char(0xCC);
        QVERIFY(saveFixtureFile(file("changed.exe"), changed));
        // Text where an installer was expected; the verifier is expected to report it as Unsigned,
        // the same as plain.exe.
        QVERIFY(saveFixtureFile(file("notpe.exe"), "<html>Not Found</html>"));
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<bool>("testRootTrusted");
        QTest::addColumn<bool>("toolPresent");
        QTest::addColumn<InstallerVerifier::Outcome>("outcome");
        using O = InstallerVerifier::Outcome;
        QTest::newRow("signed by the publisher") << "publisher.exe" << Publisher << true << true << O::Verified;
        QTest::newRow("no tool") << "publisher.exe" << Publisher << true << false << O::ToolMissing;
        // An empty publisher gives PublisherNotSet even for a correctly signed file.
        QTest::newRow("no publisher set") << "publisher.exe" << QString() << true << true << O::PublisherNotSet;
        QTest::newRow("unsigned") << "plain.exe" << Publisher << true << true << O::Unsigned;
        QTest::newRow("not an executable") << "notpe.exe" << Publisher << true << true << O::Unsigned;
        QTest::newRow("changed after signing") << "changed.exe" << Publisher << true << true << O::SignatureInvalid;
        // The impostor has the right name, but its chain ends at otherRoot.
        QTest::newRow("root not trusted") << "impostor.exe" << Publisher << true << true << O::SignatureInvalid;
        // Without setCaFile the test root is not trusted, so even the publisher's own file fails.
        QTest::newRow("system roots only") << "publisher.exe" << Publisher << false << true << O::SignatureInvalid;
        QTest::newRow("another signer") << "other.exe" << Publisher << true << true << O::WrongPublisher;
        // The name must match exactly: a change of case or a prefix alone gives WrongPublisher.
        QTest::newRow("name differs in case") << "publisher.exe" << Publisher.toLower() << true << true << O::WrongPublisher;
        QTest::newRow("part of the name") << "publisher.exe" << QStringLiteral("Trevano") << true << true << O::WrongPublisher;
    }

    void outcomes()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, publisher);
        QFETCH(bool, testRootTrusted);
        QFETCH(bool, toolPresent);
        QFETCH(InstallerVerifier::Outcome, outcome);

        // A new verifier for each row, so a CA file or tool path set in one row never reaches the
        // next.
        OsslsigncodeVerifier verifier;
        if (testRootTrusted)
            verifier.setCaFile(root.certificate);
        if (!toolPresent)
            verifier.setTools(file("missing/osslsigncode"), QStringLiteral("openssl"));
        QCOMPARE(verifier.verify(signing.path(fileName), publisher), outcome);
    }
};

TREVANO_TEST_MAIN(TestInstallerVerifier)
#include "tst_installerverifier.moc"
