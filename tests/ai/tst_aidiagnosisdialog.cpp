/*
 * Exercises AIDiagnosisDialog end to end against a loopback HttpTestServer that answers as the
 * chat-completions service, with a temporary services.ini pointing the dialog at it. Each test
 * builds a dialog from synthetic K-lines, clicks the run button and follows the status label,
 * button text, report labels and any message box. It then checks what the server received and what
 * AIDiagnosisCache kept. The cache is shared and backed by one file, so each test uses item names
 * of its own, and the file is deleted once before the first test.
 */
#include "cloud/AIDiagnosisCache.h"
#include "cloud/AIDiagnosisDialog.h"
#include "cloud/AIDiagnosisRequest.h"
#include "data/ServiceSettings.h"
#include "tests/support/Child.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/OneDay.h"
#include "tests/support/TestMain.h"
#include "tests/support/UnboundedReplies.h"
#include "tests/support/UrlCatcher.h"
#include "tools/standin/Standin.h"

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// Relative luminance of an sRGB colour: each channel is linearised (a straight division up to
// 0.03928, the 2.4 power curve above it) and weighted by how bright it looks. White gives 1 and
// black gives 0.
double luminance(const QColor &color)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
        + 0.0722 * channel(color.blueF());
}

// Contrast ratio of two colours, the lighter over the darker with 0.05 added to each: black on
// white gives 1.05 / 0.05 = 21, and two equal colours give 1.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// One K-line per day at midnight from a fixed first day, with all four prices at 10 + i and volume
// 100. For example, lines(3) gives closes 10, 11 and 12, so each row of a request can be told
// apart by its price.
QVector<KLineData> lines(int count)
{
    QVector<KLineData> result;
    for (int i = 0; i < count; ++i) {
        KLineData k;
        k.date = QDateTime(QDate(2026, 1, 1).addDays(i), QTime(0, 0));
        k.open = k.high = k.low = k.close = 10 + i;
        k.volume = 100;
        result << k;
    }
    return result;
}

// Every field is filled so that single labels can be compared. Only the badge varies, and it
// decides the "status" property lblBadge gets. The summary holds markup to show how the summary
// view renders it.
AIDiagnosisReport sampleReport(const QString &badge)
{
    AIDiagnosisReport report;
    report.badge = badge;
    report.confidence = 72;
    report.priceEval = QStringLiteral("换手集中在低位");
    report.trendEval = QStringLiteral("贴近通道下沿");
    report.priceSpeedDesc = QStringLiteral("上涨放量");
    report.trendTurnDesc = QStringLiteral("上方 ¥13,400 有压力");
    report.communityDesc = QStringLiteral("散户观望，大户吸筹");
    report.actionRange = QStringLiteral("¥12,600 — ¥13,400");
    report.summaryText = QStringLiteral("<b>分批</b>买入");
    return report;
}

// The report's JSON, serialised to text, becomes the content of the assistant message in the only
// element of "choices", which is where the dialog reads the report back from.
QByteArray chatReply(const AIDiagnosisReport &report)
{
    const QString content = QString::fromUtf8(QJsonDocument(report.toJson()).toJson());
    const QJsonObject choice{{"index", 0}, {"message", QJsonObject{{"role", "assistant"}, {"content", content}}}};
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson();
}

QString text(const QObject &dialog, const char *name)
{
    return child<QLabel>(dialog, name)->text();
}

QPushButton *runButton(const QObject &dialog)
{
    return child<QPushButton>(dialog, "btnRunAI");
}

} // namespace

// Lets HttpTestServer::Response be a data column in cutOffRun_data.
Q_DECLARE_METATYPE(HttpTestServer::Response)

// The dialog against the loopback server: the cache hit, a run, failed runs and how the
// summary shows the model's text.
class TestAIDiagnosisDialog : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase; routes are replaced per test and its request log is cleared
    // before each test.
    HttpTestServer server;
    QTemporaryDir dir;
    // Sent as the bearer token; failedRun also checks that it never reaches a message box.
    const QString key = QStringLiteral("sk-test-0123456789abcdef0123456789abcdef");

    // Rewrites services.ini from scratch, removing the old file so no earlier value lingers, and
    // syncs before ServiceSettings reads it. An empty apiKey gives the unconfigured case.
    ServiceSettings services(const QString &url, const QString &apiKey) const
    {
        const QString path = dir.filePath(QStringLiteral("services.ini"));
        QFile::remove(path);
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(ServiceSettings::AiServiceUrl, url);
        ini.setValue(ServiceSettings::AiApiKey, apiKey);
        ini.sync();
        return ServiceSettings(path);
    }

    ServiceSettings configured() const { return services(server.url().toString(), key); }

private slots:
    void initTestCase()
    {
        QVERIFY(server.listen());
        // Without this, a report cached by an earlier run of the suite could turn a run into a
        // cache hit.
        QFile::remove(AIDiagnosisCache::defaultFilePath());
    }

    void init() { server.clearRequests(); }

    void cacheHitShowsReportWithoutRequest()
    {
        const AIDiagnosisReport report = sampleReport(QStringLiteral("主升浪"));
        // The cache holds reports of one day only: stored and found on the same.
        std::unique_ptr<AIDiagnosisDialog> shown;
        // Storing and building both happen inside one day, since the dialog looks the key up while
        // it is constructed.
        onOneDay([&](const QDate &) {
            AIDiagnosisCache::shared().insert(AIDiagnosisCache::keyFor(QStringLiteral("缓存饰品"), 90), report);
            shown = std::make_unique<AIDiagnosisDialog>(lines(100), QStringLiteral("缓存饰品"), 90, configured());
        });
        const AIDiagnosisDialog &dialog = *shown;
        QCOMPARE(text(dialog, "lblBadge"), QStringLiteral("状态: 主升浪"));
        // The "主升浪" badge is classed as "利好".
        QCOMPARE(child<QLabel>(dialog, "lblBadge")->property("status").toString(), QStringLiteral("利好"));
        QCOMPARE(text(dialog, "lblConfidence"), QStringLiteral("准确率: 72%"));
        QCOMPARE(text(dialog, "lblActionRange"), report.actionRange);
        QCOMPARE(text(dialog, "lblStatus"), QString());
        // A cached report leaves the button disabled as finished and the status line empty.
        QVERIFY(!runButton(dialog)->isEnabled());
        QCOMPARE(runButton(dialog)->text(), QStringLiteral("分析已完成"));
        // Lets any queued network work start before confirming that the server saw no request.
        QCoreApplication::processEvents();
        QCOMPARE(server.requestCount(), 0);

        // Another day count is another diagnosis.
        AIDiagnosisDialog other(lines(100), QStringLiteral("缓存饰品"), 30, configured());
        // The key includes the day count, so 30 misses the 90-day entry and the dialog waits with
        // the button enabled.
        QVERIFY(runButton(other)->isEnabled());
        QCOMPARE(text(other, "lblBadge"), QStringLiteral("等待分析"));
    }

    void runSendsRequestAndShowsReport()
    {
        const AIDiagnosisReport report = sampleReport(QStringLiteral("高位筑顶"));
        // The reply returns the report unchanged, so labels can be compared with its fields.
        server.route("POST", "/chat/completions", HttpTestServer::Response(200, chatReply(report), "application/json"));
        // A placeholder inside the name stays as it is, in the heading as in the request.
        const QString name = QStringLiteral("印花 | %2 | 2020");
        AIDiagnosisDialog dialog(lines(120), name, 90, configured());
        // "%2" appears literally, so the name is not passed through QString::arg.
        QCOMPARE(text(dialog, "lblSkinName"), QStringLiteral("当前分析：[印花 | %2 | 2020] (近 90 天走势)"));

        // Taken before the click so the cache check below can allow for midnight falling during
        // the run.
        const QDate runDay = QDate::currentDate();
        runButton(dialog)->click();
        // Disabled at once, before any reply, so a second click cannot start a second request.
        QVERIFY(!runButton(dialog)->isEnabled());
        QCOMPARE(runButton(dialog)->text(), QStringLiteral("AI 正在分析..."));
        QCOMPARE(text(dialog, "lblStatus"), QStringLiteral("正在连接 DeepSeek 引擎..."));
        // The final status appears only after the reply is parsed; the wait allows up to 20
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(text(dialog, "lblStatus"), QStringLiteral("内容由AI生成"), 20000);
        const std::optional<AIDiagnosisReport> cached =
            AIDiagnosisCache::shared().find(AIDiagnosisCache::keyFor(name, 90));
        const bool sameDay = QDate::currentDate() == runDay;
        QVERIFY(!runButton(dialog)->isEnabled());
        QCOMPARE(runButton(dialog)->text(), QStringLiteral("分析已完成"));
        QCOMPARE(text(dialog, "lblDescTrendTurn"), report.trendTurnDesc);
        QCOMPARE(text(dialog, "lblBadge"), QStringLiteral("状态: 高位筑顶"));
        // "高位筑顶" is classed as "利空", unlike the cache test's "利好".
        QCOMPARE(child<QLabel>(dialog, "lblBadge")->property("status").toString(), QStringLiteral("利空"));

        QCOMPARE(server.requestCount(), 1);
        const HttpTestServer::Request request = server.requests().constFirst();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/chat/completions"));
        QCOMPARE(request.header("Authorization"), "Bearer " + key.toUtf8());
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // A newline followed by four spaces and a quote occurs only in indented JSON.
        QVERIFY(request.body.contains("\n    \"")); // indented
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // QJsonObject keeps its keys sorted, so this checks the exact set of four keys, not their
        // order in the body.
        QCOMPARE(body.keys(), QStringList({"messages", "model", "response_format", "temperature"}));
        QCOMPARE(body.value("model").toString(), QStringLiteral("deepseek-chat"));
        QCOMPARE(body.value("temperature").toDouble(), 0.2);
        QCOMPARE(body.value("response_format").toObject(), QJsonObject({{"type", "json_object"}}));
        const QJsonArray messages = body.value("messages").toArray();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).toObject(),
                 QJsonObject({{"role", "system"}, {"content", AIDiagnosisRequest::systemMessage()}}));
        QCOMPARE(messages.at(1).toObject().value("role").toString(), QStringLiteral("user"));
        const QString user = messages.at(1).toObject().value("content").toString();
        // Its first row is index 30 of the 120 K-lines, with price 10 + 30 = 40, so only the last
        // 90 are sent.
        QVERIFY(user.startsWith(QStringLiteral("分析标的：[印花 | %2 | 2020]\n\n[量价基础数据]\n"
                                               "Date,Open,High,Low,Close,Volume\n2026-01-31,40,40,40,40,100\n")));
        // Every row ends in volume 100, so 90 matches mean exactly 90 rows.
        QCOMPARE(user.count(QStringLiteral(",100\n")), 90);
        QVERIFY(user.endsWith(QStringLiteral("\n\n[社区情绪参考]\n") + AIDiagnosisRequest::communityText()));

        // Cached for the day and written to the file. A day that ends between the run and the
        // look-up empties the cache, as it should.
        QVERIFY(cached || !sameDay);
        // When found, the cached copy must be this very report.
        if (cached)
            QCOMPARE(cached->trendTurnDesc, report.trendTurnDesc);
        // The file check does not depend on the day: the file holds a "data" object under the same
        // key.
        QFile file(AIDiagnosisCache::defaultFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(file.readAll()).object().value("data").toObject().contains(
            AIDiagnosisCache::keyFor(name, 90)));
    }

    // A refusal names its status and passes on the service's own message, if any; the key is
    // never shown.
    void failedRun_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("boxText"); // empty: no box
        const QString network = QStringLiteral("网络异常，无法获取诊断报告。");
        const QString format = QStringLiteral("数据格式解析失败。");
        // A plain-string "error" field is passed on after the explanation of the status.
        QTest::newRow("error status") << 401 << QByteArray("{\"error\":\"bad key\"}") << true << network
                                      << QStringLiteral("服务器拒绝了请求（HTTP 401）：密钥无效或未获授权。\n服务返回：bad key");
        QTest::newRow("402 with the service's message")
            << 402 << QByteArray("{\"error\":{\"message\":\"Insufficient Balance\",\"type\":\"unknown_error\"}}")
            << true << network << QStringLiteral("服务器拒绝了请求（HTTP 402）。\n服务返回：Insufficient Balance");
        QTest::newRow("bare 500") << 500 << QByteArray() << true << network
                                  << QStringLiteral("服务器暂时出现故障，请稍后重试（HTTP 500）。");
        QTest::newRow("404 page") << 404 << QByteArray("<html><body><h1>404 Not Found</h1></body></html>") << true
                                  << network << QStringLiteral("服务器拒绝了请求（HTTP 404）：请求的地址不存在。");
        QTest::newRow("429 with a string error")
            << 429 << QByteArray("{\"error\":\"Rate limit reached\"}") << true << network
            << QStringLiteral("服务器拒绝了请求（HTTP 429）：请求过于频繁，请稍后重试。\n服务返回：Rate limit reached");
        // The service's message quotes the key, and the box must show "***" in its place.
        QTest::newRow("message repeating the key")
            << 401 << QStringLiteral("{\"error\":{\"message\":\"Incorrect API key provided: %1.\"}}").arg(key).toUtf8()
            << true << network
            << QStringLiteral("服务器拒绝了请求（HTTP 401）：密钥无效或未获授权。\n服务返回：Incorrect API key provided: ***.");
        // Shown as it is, not as markup.
        QTest::newRow("message with markup")
            << 400 << QByteArray("{\"error\":{\"message\":\"<b>model</b> not found\"}}") << true << network
            << QStringLiteral("服务器拒绝了请求（HTTP 400）。\n服务返回：<b>model</b> not found");
        // A 200 reply that is not JSON, or that has no choices, shows the format error in the
        // status and opens no box.
        QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << true << format << QString();
        QTest::newRow("no choices") << 200 << QByteArray("{\"choices\": []}") << true << format << QString();
        // With an empty key the run stops before any request (requestCount is 0 below), yet the
        // status shows the network text.
        QTest::newRow("service not configured")
            << 200 << QByteArray() << false << network
            << QStringLiteral("AI 服务未配置：请在 services.ini 中设置 aiServiceUrl 和 aiApiKey。");
    }

    void failedRun()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, configured);
        QFETCH(QString, statusLine);
        QFETCH(QString, boxText);

        server.route("POST", "/chat/completions", HttpTestServer::Response(status, body, "application/json"));
        // The data tag gives each row its own cache key, so one row's entry cannot hide another
        // row's failure.
        const QString name = QStringLiteral("失败饰品 ") + QString::fromLatin1(QTest::currentDataTag());
        MessageBoxCatcher boxes;
        AIDiagnosisDialog dialog(lines(10), name, 90,
                                 configured ? this->configured() : services(server.url().toString(), QString()));
        runButton(dialog)->click();
        QTRY_COMPARE_WITH_TIMEOUT(text(dialog, "lblStatus"), statusLine, 20000);
        // After a failure the button is enabled with its starting text, so the user can try again.
        QVERIFY(runButton(dialog)->isEnabled());
        QCOMPARE(runButton(dialog)->text(), QStringLiteral("开始分析"));
        QCOMPARE(server.requestCount(), configured ? 1 : 0);
        if (!boxText.isEmpty()) {
            // The box can come after the status change, hence a wait of its own.
            QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 20000);
            const MessageBoxCatcher::Box &box = boxes.boxes.constFirst();
            QCOMPARE(box.title, QStringLiteral("网络故障"));
            QCOMPARE(box.text, boxText);
            QCOMPARE(box.icon, QMessageBox::Warning);
            // Plain text, so markup in the service's message shows as written.
            QCOMPARE(box.textFormat, Qt::PlainText);
            QVERIFY(!box.text.contains(key));
        } else {
            QCOMPARE(boxes.boxes.size(), 0);
        }
        // A failed run caches nothing.
        QVERIFY(!AIDiagnosisCache::shared().find(AIDiagnosisCache::keyFor(name, 90)));
    }

    // A service that never ends its reply or stops answering ends the run as a network failure
    // does, with a box that says why; the run button works again.
    void cutOffRun_data()
    {
        QTest::addColumn<HttpTestServer::Response>("response");
        QTest::addColumn<QString>("boxText");
        // One row per case from UnboundedReplies::rows(), each with the server's response and the
        // text the box must show.
        for (const UnboundedReplies::Row &row : UnboundedReplies::rows())
            QTest::newRow(row.name) << row.response << row.errorText;
    }

    void cutOffRun()
    {
        QFETCH(HttpTestServer::Response, response);
        QFETCH(QString, boxText);
        // Held for the whole test, so its limits apply while the dialog runs.
        const UnboundedReplies::ScopedLimits limits;
        server.route("POST", "/chat/completions", response);
        const QString name = QStringLiteral("中断饰品 ") + QString::fromLatin1(QTest::currentDataTag());
        MessageBoxCatcher boxes;
        AIDiagnosisDialog dialog(lines(10), name, 90, configured());
        runButton(dialog)->click();
        QTRY_COMPARE_WITH_TIMEOUT(text(dialog, "lblStatus"), QStringLiteral("网络异常，无法获取诊断报告。"), 20000);
        QVERIFY(runButton(dialog)->isEnabled());
        QCOMPARE(runButton(dialog)->text(), QStringLiteral("开始分析"));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 20000);
        QCOMPARE(boxes.boxes.constFirst().title, QStringLiteral("网络故障"));
        QCOMPARE(boxes.boxes.constFirst().text, boxText);
        QVERIFY(!AIDiagnosisCache::shared().find(AIDiagnosisCache::keyFor(name, 90)));
    }

    void closingDuringRequestEndsIt()
    {
        // The server takes the request and never replies, so the request stays open.
        HttpTestServer::Response silent(200);
        silent.mode = HttpTestServer::Response::NeverAnswer;
        server.route("POST", "/chat/completions", silent);
        auto *dialog = new AIDiagnosisDialog(lines(10), QStringLiteral("关闭饰品"), 90, configured());
        runButton(*dialog)->click();
        // Waiting until the server has the request makes the deletion hit an open request.
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 20000);
        delete dialog;
        // Runs whatever the deletion queued; the test needs the process to survive this with
        // nothing cached.
        QCoreApplication::processEvents();
        QVERIFY(!AIDiagnosisCache::shared().find(AIDiagnosisCache::keyFor(QStringLiteral("关闭饰品"), 90)));
    }

    // The stand-in answers with its sample report, which says that it is one.
    void standinAnswersWithALabelledSample()
    {
        // A local Standin server; installServices and writeServicesIni produce an ini with its URL
        // and key.
        Standin standin;
        QVERIFY(standin.listen());
        standin.installServices();
        const QString ini = dir.filePath(QStringLiteral("standin.ini"));
        QVERIFY(standin.writeServicesIni(ini));

        AIDiagnosisDialog dialog(lines(100), QStringLiteral("替身饰品"), 90, ServiceSettings(ini));
        runButton(dialog)->click();
        QTRY_COMPARE_WITH_TIMEOUT(text(dialog, "lblStatus"), QStringLiteral("内容由AI生成"), 20000);
        // The sample summary calls itself a fixed example and the price text starts with a marker,
        // so it cannot pass for a real analysis.
        QVERIFY(child<QTextBrowser>(dialog, "textSummary")->toPlainText().contains(
            QStringLiteral("固定示例报告，不是对该饰品的分析")));
        QVERIFY(text(dialog, "lblContentPriceEval").startsWith(QStringLiteral("【示例】")));

        // Without the stand-in's key the request is refused.
        MessageBoxCatcher boxes;
        // Same URL as the Standin but a different key, which ends in the network status line.
        ServiceSettings wrongKey = services(standin.settings().value(ServiceSettings::AiServiceUrl),
                                            QStringLiteral("sk-00000000000000000000000000000000"));
        AIDiagnosisDialog refused(lines(100), QStringLiteral("替身饰品二"), 90, wrongKey);
        runButton(refused)->click();
        QTRY_COMPARE_WITH_TIMEOUT(text(refused, "lblStatus"), QStringLiteral("网络异常，无法获取诊断报告。"), 20000);
    }

    // The summary is the model's text: shown as HTML, but it loads nothing, follows no link and
    // reads dark on its white card.
    void summaryIsInertAndReadable()
    {
        // A real image on disk, so loading it would show up as a non-null resource.
        const QString image = dir.filePath(QStringLiteral("local.png"));
        QImage pixel(4, 4, QImage::Format_RGB32);
        pixel.fill(Qt::red);
        QVERIFY(pixel.save(image));
        const QUrl imageUrl = QUrl::fromLocalFile(image);

        AIDiagnosisReport report = sampleReport(QStringLiteral("震荡洗盘"));
        // Bold text, an image and two links, one remote and one local; both %1 take the same file
        // URL.
        report.summaryText = QStringLiteral("<b>谨慎</b> <img src='%1'> <a href='https://example.com/x'>详情</a>"
                                            " <a href='%1'>本地</a>")
                                 .arg(imageUrl.toString());
        AIDiagnosisDialog dialog(lines(10), QStringLiteral("摘要饰品"), 90, configured());
        // showReport fills the dialog with no request, and showing it lets key events reach the
        // summary.
        dialog.showReport(report);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // "震荡洗盘" is classed as "观望".
        QCOMPARE(child<QLabel>(dialog, "lblBadge")->property("status").toString(), QStringLiteral("观望"));

        auto *summary = child<QTextBrowser>(dialog, "textSummary");
        QTextDocument *document = summary->document();
        QVERIFY(document->toPlainText().contains(QStringLiteral("谨慎")));
        // Markup is rendered, not shown as text.
        QVERIFY(!document->toPlainText().contains(QStringLiteral("<b>")));
        // The image is never fetched into the document's resources.
        QVERIFY(document->resource(QTextDocument::ImageResource, imageUrl).isNull());

        // Any URL that QDesktopServices would open for https or file lands in catcher.opened
        // instead.
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const QString before = document->toHtml();
        summary->setFocus();
        // Tab moves focus to the next link and Return activates it; two rounds cover both links.
        for (int link = 0; link < 2; ++link) {
            QTest::keyClick(summary, Qt::Key_Tab);
            QTest::keyClick(summary, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        // Unset before the checks, since a failing QVERIFY returns early and would leave the
        // handlers installed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(catcher.opened.isEmpty());
        // No navigation happened: the source is empty, and the document object and its HTML are
        // unchanged.
        QVERIFY(summary->source().isEmpty());
        QCOMPARE(summary->document(), document);
        QCOMPARE(document->toHtml(), before);

        const QTextBlock first = document->begin();
        // Lines are spaced at 160% of normal height.
        QCOMPARE(first.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        QCOMPARE(first.blockFormat().lineHeight(), 160.0);
        const QColor textColor = first.begin().fragment().charFormat().foreground().color();
        // At least 4.5:1 against the white card; on failure the colour's name is printed.
        QVERIFY2(contrast(textColor, Qt::white) >= 4.5, qPrintable(textColor.name()));
    }
};

TREVANO_TEST_MAIN(TestAIDiagnosisDialog)
#include "tst_aidiagnosisdialog.moc"
