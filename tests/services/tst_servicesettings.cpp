#include "data/ServiceSettings.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>

namespace {

QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}

} // namespace

class TestServiceSettings : public QObject
{
    Q_OBJECT

private:
    QString writeIni(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("services.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(content);
        return path;
    }

    QTemporaryDir dir;

private slots:
    void defaultPathIsInAppData()
    {
        QCOMPARE(ServiceSettings::defaultFilePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                     + QStringLiteral("/services.ini"));
    }

    void missingFileLeavesEveryServiceOff()
    {
        const ServiceSettings settings(dir.filePath(QStringLiteral("absent.ini")));
        for (const QString &name : ServiceSettings::names())
            QVERIFY(!settings.isSet(name));

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("\"bucketBaseUrl\" is not set")));
        QVERIFY(settings.url(ServiceSettings::BucketBaseUrl, QStringLiteral("/upload/test.bin")).isEmpty());
    }

    void url_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        const QString bucket = QString::fromLatin1(ServiceSettings::BucketBaseUrl);
        QTest::newRow("bare host") << bucket << QByteArray("https://bucket.example.com") << "/FavorJson/f.json"
                                   << "https://bucket.example.com/FavorJson/f.json";
        QTest::newRow("trailing slash") << bucket << QByteArray("https://bucket.example.com/") << "/goods/42"
                                        << "https://bucket.example.com/goods/42";
        QTest::newRow("base path") << bucket << QByteArray("http://127.0.0.1:8080/api/") << "goods/42"
                                   << "http://127.0.0.1:8080/api/goods/42";
        QTest::newRow("blanks trimmed") << bucket << QByteArray("  https://x.example.com  ") << ""
                                        << "https://x.example.com";
        QTest::newRow("not http") << bucket << QByteArray("ftp://x.example.com") << "/a" << "";
        QTest::newRow("no host") << bucket << QByteArray("https://") << "/a" << "";
        QTest::newRow("not an address") << bucket << QByteArray("bucket") << "/a" << "";

        // What the program sends and fetches itself travels protected, or stays on this computer.
        const QString backend = QString::fromLatin1(ServiceSettings::BackendBaseUrl);
        const QString ai = QString::fromLatin1(ServiceSettings::AiServiceUrl);
        QTest::newRow("bucket over http") << bucket << QByteArray("http://bucket.example.com") << "/a" << "";
        QTest::newRow("backend over http") << backend << QByteArray("http://api.example.com") << "/1/users" << "";
        QTest::newRow("AI over http") << ai << QByteArray("http://ai.example.com/v1") << "/chat" << "";
        QTest::newRow("http to a LAN address") << backend << QByteArray("http://192.168.1.10:8080") << "/1" << "";
        QTest::newRow("http to a name ending in localhost") << backend
                                                           << QByteArray("http://localhost.example.com") << "/1" << "";
        QTest::newRow("http to 0.0.0.0") << backend << QByteArray("http://0.0.0.0:8080") << "/1" << "";
        QTest::newRow("backend over https") << backend << QByteArray("HTTPS://API.example.com") << "/1/users"
                                            << "https://api.example.com/1/users";
        QTest::newRow("http to 127.x.y.z") << ai << QByteArray("http://127.45.6.7:9/ai") << "/chat"
                                           << "http://127.45.6.7:9/ai/chat";
        QTest::newRow("http to ::1") << backend << QByteArray("http://[::1]:8080") << "/1"
                                     << "http://[::1]:8080/1";
        QTest::newRow("http to localhost") << bucket << QByteArray("http://LocalHost:8080") << "/a"
                                           << "http://localhost:8080/a";
        // Opened in the user's browser only: taken as it is.
        QTest::newRow("item pages over http") << QString::fromLatin1(ServiceSettings::ItemPageBaseUrl)
                                              << QByteArray("http://prices.example.com") << "/goods/42"
                                              << "http://prices.example.com/goods/42";
        QTest::newRow("QR page over http") << QString::fromLatin1(ServiceSettings::WechatQrConnectUrl)
                                           << QByteArray("http://open.example.com/connect/qrconnect") << ""
                                           << "http://open.example.com/connect/qrconnect";
    }

    void url()
    {
        QFETCH(QString, setting);
        QFETCH(QByteArray, stored);
        QFETCH(QString, path);
        QFETCH(QString, expected);

        const ServiceSettings settings(writeIni("[General]\n" + setting.toLatin1() + '=' + stored + "\n"));
        if (expected.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"%1\"").arg(setting)));
        QCOMPARE(settings.url(setting, path).toString(), expected);
    }

    void secureAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("secure");
        QTest::newRow("https") << "https://dl.example.com/setup.exe" << true;
        QTest::newRow("http remote") << "http://dl.example.com/setup.exe" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:1234/setup.exe" << true;
        QTest::newRow("http IPv4 mapped loopback") << "http://[::ffff:127.0.0.1]/setup.exe" << true;
        QTest::newRow("file") << "file:///tmp/setup.exe" << false;
        QTest::newRow("ftp") << "ftp://dl.example.com/setup.exe" << false;
        QTest::newRow("no scheme") << "dl.example.com/setup.exe" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("https without host") << "https:///setup.exe" << false;
    }

    void secureAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, secure);
        QCOMPARE(ServiceSettings::isSecureAddress(QUrl(address)), secure);
    }

    void exampleFileListsEveryNameEmpty()
    {
        const QString example = QFINDTESTDATA("../../docs/services.example.ini");
        QVERIFY(!example.isEmpty());
        capturedMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const ServiceSettings settings(example);
        qInstallMessageHandler(previous);
        QVERIFY2(capturedMessages.isEmpty(), qPrintable(capturedMessages.join(QLatin1Char('\n'))));

        const QSettings raw(example, QSettings::IniFormat);
        QCOMPARE(raw.allKeys().size(), ServiceSettings::names().size());
        for (const QString &name : ServiceSettings::names()) {
            QVERIFY2(raw.contains(name), qPrintable(name));
            QVERIFY2(!settings.isSet(name), qPrintable(name));
        }
    }

    void commaInValue()
    {
        const ServiceSettings settings(writeIni("[General]\n"
                                                "installerPublisher=\"Maker, Inc.\"\n"
                                                "wechatAppId=a,b\n"));
        QCOMPARE(settings.value(ServiceSettings::InstallerPublisher), QStringLiteral("Maker, Inc."));
        QCOMPARE(settings.value(ServiceSettings::WechatAppId), QStringLiteral("a,b"));
    }

    void valuesAreNeverLogged()
    {
        const QString path = writeIni("[General]\n"
                                      "backendRestApiKey=KEY-1234-secret\n"
                                      "aiApiKey=sk-SECRET-5678\n"
                                      "backendApplicationId=APPID-9\n"
                                      "bucketBaseUrl=https://user:PASSWORD@bucket.example.com\n"
                                      "backendBaseUrl=http://HOST-4711.example.com\n"
                                      "itemPageBaseUrl=notanaddress-PAGE\n"
                                      "bucktBaseUrl=typo-VALUE\n"
                                      "wechatAppId=COMMA-ONE,COMMA-TWO\n");
        capturedMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const ServiceSettings settings(path);
        for (const QString &name : ServiceSettings::names()) {
            settings.require(name);
            settings.url(name, QStringLiteral("/x"));
        }
        qInstallMessageHandler(previous);

        QCOMPARE(settings.value(ServiceSettings::AiApiKey), QStringLiteral("sk-SECRET-5678"));
        const QString log = capturedMessages.join(QLatin1Char('\n'));
        QVERIFY(log.contains(QLatin1String("bucktBaseUrl"))); // the misspelt name is reported
        QVERIFY(log.contains(QLatin1String("\"wechatAppId\" holds a comma")));
        QVERIFY(log.contains(QLatin1String("\"backendBaseUrl\" in"))); // the plain http address is refused
        for (const char *secret : {"KEY-1234", "SECRET", "APPID", "PASSWORD", "PAGE", "VALUE", "COMMA", "4711"})
            QVERIFY2(!log.contains(QLatin1String(secret)), secret);
    }
};

TREVANO_TEST_MAIN(TestServiceSettings)
#include "tst_servicesettings.moc"
