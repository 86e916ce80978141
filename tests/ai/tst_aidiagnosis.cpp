/*
 * Tests the AI diagnosis parts as plain functions, without a dialog or a network.
 * AIDiagnosisRequest builds the K-line CSV and the message texts. AIDiagnosisReply::parse reads a
 * chat-completion body into an outcome and a report, and ReplyErrorText trims a refusal's message.
 * AIDiagnosisReport maps a badge to a trend, and AIDiagnosisCache keeps one day's reports in a
 * JSON file. The cache gets a path inside a QTemporaryDir and a lambda for today's date, so a test
 * can move midnight by changing a captured variable. Reports are compared through their compact
 * JSON text, so every field is checked at once.
 */
#include "cloud/AIDiagnosisCache.h"
#include "cloud/AIDiagnosisReply.h"
#include "cloud/AIDiagnosisReport.h"
#include "cloud/AIDiagnosisRequest.h"
#include "data/ReplyErrorText.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// Both types go through QTest data columns, so both need a metatype.
Q_DECLARE_METATYPE(AIDiagnosisReply::Outcome)
Q_DECLARE_METATYPE(AIDiagnosisReport)

// The request text, the reading of a reply and the day cache, without a dialog or a network.
class TestAIDiagnosis : public QObject
{
    Q_OBJECT

private:
    // Shared by all cache tests. Each test uses its own file name inside it, and the directory is
    // deleted when the object goes.
    QTemporaryDir dir;

    // Bar i has every price and its volume equal to i, and a date i days after a fixed start. Each
    // CSV row therefore names its own index: bar 110 gives a row of its date followed by five
    // 110s.
    static QVector<KLineData> numberedLines(int count)
    {
        QVector<KLineData> lines;
        for (int i = 0; i < count; ++i) {
            KLineData k;
            k.date = QDateTime(QDate(2026, 1, 1).addDays(i), QTime(0, 0));
            k.open = i;
            k.high = i;
            k.low = i;
            k.close = i;
            k.volume = i;
            lines << k;
        }
        return lines;
    }

    // Wraps content in the minimal shape choices[0].message.content. Content may be any JSON
    // value, so the non-string cases can be built too.
    static QByteArray chatReply(const QJsonValue &content)
    {
        const QJsonObject message{{"role", "assistant"}, {"content", content}};
        const QJsonObject choice{{"index", 0}, {"message", message}};
        return QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson();
    }

    // Fills all nine report fields, including HTML in summaryText, so a round trip shows nothing
    // is dropped or escaped.
    static AIDiagnosisReport fullReport()
    {
        AIDiagnosisReport report;
        report.badge = QStringLiteral("底部吸筹");
        report.confidence = 85;
        report.priceEval = QStringLiteral("换手温和");
        report.trendEval = QStringLiteral("通道下沿");
        report.priceSpeedDesc = QStringLiteral("量价配合");
        report.trendTurnDesc = QStringLiteral("上方有压力");
        report.communityDesc = QStringLiteral("散户观望");
        report.actionRange = QStringLiteral("¥12,600 — ¥13,400");
        report.summaryText = QStringLiteral("<b>可小仓位</b>");
        return report;
    }

    // Compact JSON gives one exact string per report, so QCOMPARE shows every field's difference
    // at once.
    static QString reportText(const AIDiagnosisReport &report)
    {
        return QString::fromUtf8(QJsonDocument(report.toJson()).toJson(QJsonDocument::Compact));
    }

    static QJsonObject readJson(const QString &path)
    {
        return QJsonDocument::fromJson(readFixtureFile(path)).object();
    }

private slots:
    void csvSendsTheLastRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("firstSent");
        QTest::addColumn<int>("rowsSent");
        // 30 bars with 90 days asked: fewer than asked, so all 30 go out starting at index 0.
        QTest::newRow("fewer than the days: all") << 30 << 90 << 0 << 30;
        // 200 bars with 90 days: the last 90 go out, indexes 110 to 199.
        QTest::newRow("more than the days: last 90") << 200 << 90 << 110 << 90;
        // At least 60 rows are sent: 200 bars with 40 days still give the last 60, indexes 140 to
        // 199.
        QTest::newRow("days below 60: last 60") << 200 << 40 << 140 << 60;
        QTest::newRow("no K-lines: header only") << 0 << 90 << 0 << 0;
    }

    void csvSendsTheLastRows()
    {
        QFETCH(int, count);
        QFETCH(int, days);
        QFETCH(int, firstSent);
        QFETCH(int, rowsSent);

        // The header is always present, even for zero bars, and every line ends with a line feed.
        const QString csv = AIDiagnosisRequest::klineCsv(numberedLines(count), days);
        QVERIFY(csv.endsWith(QLatin1Char('\n')));
        QStringList lines = csv.split(QLatin1Char('\n'));
        QCOMPARE(lines.takeLast(), QString()); // every line ends with a line feed
        QCOMPARE(lines.takeFirst(), QStringLiteral("Date,Open,High,Low,Close,Volume"));
        QCOMPARE(lines.size(), rowsSent);
        for (int i = 0; i < rowsSent; ++i) {
            const int index = firstSent + i;
            // Date in ISO form, then open, high, low, close and volume all equal to the index.
            QCOMPARE(lines.at(i), QStringLiteral("%1,%2,%2,%2,%2,%2")
                                      .arg(QDate(2026, 1, 1).addDays(index).toString(Qt::ISODate))
                                      .arg(index));
        }
    }

    void csvNumberFormat()
    {
        KLineData k;
        // Prices keep up to six significant digits: 12345.678 becomes 12345.7, 1234567 becomes
        // 1.23457e+06, and 0.000012345 becomes 1.2345e-05. The volume is written whole, and the
        // date keeps only its day, dropping the 23:30.
        k.date = QDateTime(QDate(2026, 3, 9), QTime(23, 30));
        k.open = 12345.678;
        k.high = 1234567;
        k.low = 0.5;
        k.close = 0.000012345;
        k.volume = 9876543210LL;
        KLineData earlier = k;
        earlier.date = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        earlier.open = earlier.high = earlier.low = earlier.close = 100;
        earlier.volume = 0;

        // Rows go out in the order given, not sorted by date.
        QCOMPARE(AIDiagnosisRequest::klineCsv({k, earlier}, 90),
                 QStringLiteral("Date,Open,High,Low,Close,Volume\n"
                                "2026-03-09,12345.7,1.23457e+06,0.5,1.2345e-05,9876543210\n"
                                "2026-03-01,100,100,100,100,0\n"));
    }

    void messageTexts()
    {
        // The exact size and line count pin the system message, so any edit to its text must
        // update these numbers.
        const QString system = AIDiagnosisRequest::systemMessage();
        QCOMPARE(system.size(), 525);
        const QStringList lines = system.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines.at(4), QStringLiteral("  \"confidence\": 1至100的整数,"));
        QCOMPARE(lines.at(11), QStringLiteral("  \"summaryText\": \"120字左右，客观、中肯、易读的综合交易决策与风险提示建议\""));
        QVERIFY(!AIDiagnosisRequest::communityText().endsWith(QLatin1Char('\n')));

        // An item name holding a placeholder stays as it is.
        QCOMPARE(AIDiagnosisRequest::userMessage(QStringLiteral("贴纸 %2 %1"), QStringLiteral("CSV\n")),
                 QStringLiteral("分析标的：[贴纸 %2 %1]\n\n[量价基础数据]\nCSV\n\n\n[社区情绪参考]\n")
                     + AIDiagnosisRequest::communityText());
    }

    void replyOutcomes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<AIDiagnosisReply::Outcome>("outcome");
        QTest::addColumn<AIDiagnosisReport>("report");

        const AIDiagnosisReport full = fullReport();
        const QString fullText = reportText(full);
        // The report travels as a JSON string inside content and must come back field for field.
        QTest::newRow("success") << chatReply(fullText) << AIDiagnosisReply::Success << full;
        // Blanks and line feeds around the content are trimmed before it is parsed.
        QTest::newRow("content with blanks around")
            << chatReply(QStringLiteral("\n  ") + fullText + QStringLiteral(" \n"))
            << AIDiagnosisReply::Success << full;
        QTest::newRow("not JSON") << QByteArray("<html>Bad gateway</html>")
                                  << AIDiagnosisReply::FormatError << AIDiagnosisReport();
        QTest::newRow("body is an array") << QByteArray("[{\"choices\": []}]")
                                          << AIDiagnosisReply::FormatError << AIDiagnosisReport();
        QTest::newRow("no choices") << QByteArray("{\"error\": {\"message\": \"quota\"}}")
                                    << AIDiagnosisReply::FormatError << AIDiagnosisReport();
        QTest::newRow("empty choices") << QByteArray("{\"choices\": []}")
                                       << AIDiagnosisReply::FormatError << AIDiagnosisReport();
        QTest::newRow("no message") << QByteArray("{\"choices\": [{\"index\": 0}]}")
                                    << AIDiagnosisReply::FormatError << AIDiagnosisReport();
        // Content that is an object rather than a string is refused.
        QTest::newRow("content not a string") << chatReply(full.toJson())
                                              << AIDiagnosisReply::FormatError << AIDiagnosisReport();
        // A fenced code block fails; only bare JSON text is read.
        QTest::newRow("fenced content")
            << chatReply(QStringLiteral("```json\n") + fullText + QStringLiteral("\n```"))
            << AIDiagnosisReply::FormatError << AIDiagnosisReport();
        // Empty content is a format error, not an empty report.
        QTest::newRow("empty content") << chatReply(QString())
                                       << AIDiagnosisReply::FormatError << AIDiagnosisReport();
        // Content that parses as JSON but is not an object still succeeds, with a default report.
        QTest::newRow("array content: empty report")
            << chatReply(QStringLiteral("[\"底部吸筹\", 85]")) << AIDiagnosisReply::Success
            << AIDiagnosisReport();

        // Fields of the wrong type keep their defaults: badge 7, confidence 85.5, the null
        // priceEval and the array summaryText all fail. Only the string actionRange is taken.
        AIDiagnosisReport typed;
        typed.actionRange = QStringLiteral("¥1 — ¥2");
        QTest::newRow("confidence 85.5, texts not strings")
            << chatReply(QStringLiteral("{\"badge\": 7, \"confidence\": 85.5, \"priceEval\": null,"
                                        " \"summaryText\": [\"a\"], \"actionRange\": \"¥1 — ¥2\"}"))
            << AIDiagnosisReply::Success << typed;
        // Confidence as text, or 1e12 beyond the int range, leaves the default report.
        QTest::newRow("confidence as text")
            << chatReply(QStringLiteral("{\"confidence\": \"85\"}")) << AIDiagnosisReply::Success
            << AIDiagnosisReport();
        QTest::newRow("confidence beyond int")
            << chatReply(QStringLiteral("{\"confidence\": 1e12}")) << AIDiagnosisReply::Success
            << AIDiagnosisReport();
    }

    void replyOutcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(AIDiagnosisReply::Outcome, outcome);
        QFETCH(AIDiagnosisReport, report);

        const AIDiagnosisReply reply = AIDiagnosisReply::parse(body);
        QCOMPARE(reply.outcome, outcome);
        // The report is checked only on success; after a format error its content is not part of
        // the contract.
        if (outcome == AIDiagnosisReply::Success)
            QCOMPARE(reportText(reply.report), reportText(report));
    }

    // What the box passes on from a refusal's body: the service's message only, on one line
    // and short, whatever the service sends.
    void serviceMessage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Example with max characters as the limit: max+1 characters become max-1 characters plus
        // one ellipsis, so the result is still max characters long.
        const int max = ReplyErrorText::MaxMessageLength;
        const QString ellipsis(QChar(0x2026));
        const auto errorMessage = [](const QString &text) {
            const QJsonObject error{{"message", text}, {"type", "invalid_request_error"}};
            return QJsonDocument(QJsonObject{{"error", error}}).toJson();
        };
        QTest::newRow("error.message") << errorMessage(QStringLiteral("Insufficient Balance"))
                                       << QStringLiteral("Insufficient Balance");
        QTest::newRow("error as a string") << QByteArray("{\"error\": \"Rate limit reached\"}")
                                           << QStringLiteral("Rate limit reached");
        // Runs of blanks, tabs and line feeds collapse to single spaces, and the ends are trimmed.
        QTest::newRow("blanks and lines") << errorMessage(QStringLiteral("  模型\n\n  不存在\t "))
                                          << QStringLiteral("模型 不存在");
        QTest::newRow("at the limit") << errorMessage(QString(max, 'a')) << QString(max, 'a');
        // The cut leaves room for the ellipsis inside the limit.
        QTest::newRow("beyond the limit") << errorMessage(QString(max + 1, 'a'))
                                          << QString(max - 1, 'a') + ellipsis;
        // A cut through a character outside the basic plane would leave half of it.
        QTest::newRow("cut before an emoji")
            << errorMessage(QString(max - 2, 'a') + QStringLiteral("\U0001F600") + QString(10, 'b'))
            << QString(max - 2, 'a') + ellipsis;
        // A message that is blank, is not a string, is missing, sits outside error, or comes in a
        // non-object body yields an empty string.
        QTest::newRow("empty message") << errorMessage(QStringLiteral("  ")) << QString();
        QTest::newRow("message not a string") << QByteArray("{\"error\": {\"message\": 42}}") << QString();
        QTest::newRow("error without a message") << QByteArray("{\"error\": {\"code\": \"x\"}}") << QString();
        QTest::newRow("message outside error") << QByteArray("{\"message\": \"x\"}") << QString();
        QTest::newRow("array") << QByteArray("[{\"error\": \"x\"}]") << QString();
        QTest::newRow("HTML page") << QByteArray("<html><body>Bad gateway</body></html>") << QString();
        QTest::newRow("empty body") << QByteArray() << QString();
    }

    void serviceMessage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QCOMPARE(ReplyErrorText::serviceMessage(body), message);
    }

    void badgeTrend_data()
    {
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("trend");
        const QString up = QStringLiteral("利好"), down = QStringLiteral("利空"), wait = QStringLiteral("观望");
        QTest::newRow("底部吸筹") << QStringLiteral("底部吸筹") << up;
        QTest::newRow("突破拉升") << QStringLiteral("突破拉升") << up;
        QTest::newRow("主升浪") << QStringLiteral("主升浪") << up;
        QTest::newRow("高位筑顶") << QStringLiteral("高位筑顶") << down;
        QTest::newRow("恐慌抛售") << QStringLiteral("恐慌抛售") << down;
        QTest::newRow("阴跌探底") << QStringLiteral("阴跌探底") << down;
        QTest::newRow("震荡洗盘") << QStringLiteral("震荡洗盘") << wait;
        QTest::newRow("empty") << QString() << wait;
        // A badge containing one rising word and one falling word maps to the rising trend.
        QTest::newRow("both sides: rising first") << QStringLiteral("吸筹后筑顶") << up;
        // Text with no known badge word falls back to the wait trend, as the empty badge does.
        QTest::newRow("free text") << QStringLiteral("continuing") << wait;
    }

    void badgeTrend()
    {
        QFETCH(QString, badge);
        QFETCH(QString, trend);
        QCOMPARE(AIDiagnosisReport::trendOf(badge), trend);
    }

    void cacheKeyKeepsPlaceholders()
    {
        // The key is the name, an underscore and the days. Percent placeholders in the name stay
        // literal rather than being filled.
        QCOMPARE(AIDiagnosisCache::keyFor(QStringLiteral("印花 %2 | %1"), 90),
                 QStringLiteral("印花 %2 | %1_90"));
    }

    void cacheDeletesFileOfAnotherDay()
    {
        const QString path = dir.filePath(QStringLiteral("old.json"));
        QVERIFY(saveFixtureFile(
            path, QJsonDocument(QJsonObject{{"_cacheDate", "2026-05-01"},
                                            {"data", QJsonObject{{"A_90", fullReport().toJson()}}}})
                      .toJson()));
        // The file's date is one day before what the lambda returns, so loading deletes the file
        // and keeps nothing.
        AIDiagnosisCache cache(path, [] { return QDate(2026, 5, 2); });
        cache.loadOnce();
        QCOMPARE(cache.size(), 0);
        // The stale file is removed from disk, not just ignored.
        QVERIFY(!QFile::exists(path));
    }

    void cacheLeavesUnreadableFile()
    {
        const QString path = dir.filePath(QStringLiteral("broken.json"));
        // A file that cannot be parsed is left on disk, and the cache starts empty.
        QVERIFY(saveFixtureFile(path, "{ not json"));
        AIDiagnosisCache cache(path, [] { return QDate(2026, 5, 2); });
        cache.loadOnce();
        QCOMPARE(cache.size(), 0);
        QVERIFY(QFile::exists(path));
    }

    void cacheLoadsEntriesOnce()
    {
        const QString path = dir.filePath(QStringLiteral("today.json"));
        // B_90 holds a number rather than an object, yet it still counts as an entry.
        const QJsonObject data{{"A_90", fullReport().toJson()}, {"B_90", QJsonValue(5)}};
        QVERIFY(saveFixtureFile(
            path, QJsonDocument(QJsonObject{{"_cacheDate", "2026-05-02"}, {"data", data}}).toJson()));
        AIDiagnosisCache cache(path, [] { return QDate(2026, 5, 2); });
        cache.loadOnce();
        // Both members are loaded, including the one that is not an object.
        QCOMPARE(cache.size(), 2);
        QCOMPARE(reportText(cache.find(QStringLiteral("A_90")).value()), reportText(fullReport()));
        // A member that is not an object gives a default report.
        QCOMPARE(reportText(cache.find(QStringLiteral("B_90")).value()), reportText(AIDiagnosisReport()));
        QVERIFY(!cache.find(QStringLiteral("A_40")));

        // Read at most once: a later change of the file is not picked up.
        QFile::remove(path);
        // The second call reads nothing, so the two entries loaded earlier remain even though the
        // file is gone.
        cache.loadOnce();
        QCOMPARE(cache.size(), 2);
    }

    void cacheWritesEverySuccessCreatingTheFolder()
    {
        const QString path = dir.filePath(QStringLiteral("new/folder/ai_diagnosis_cache.json"));
        AIDiagnosisCache cache(path, [] { return QDate(2026, 5, 2); });
        // Loading with no file present leaves the cache empty without creating the file.
        cache.loadOnce();
        AIDiagnosisReport second = fullReport();
        second.confidence = 40;
        // Each insert writes the whole file, creating the missing folders, so reading it back
        // needs no extra flush.
        cache.insert(QStringLiteral("A_90"), fullReport());
        cache.insert(QStringLiteral("B_90"), second);

        const QJsonObject written = readJson(path);
        QCOMPARE(written.value("_cacheDate").toString(), QStringLiteral("2026-05-02"));
        const QJsonObject data = written.value("data").toObject();
        // Both inserts are present, so the second write adds to the first rather than replacing
        // it.
        QCOMPARE(data.keys(), QStringList({"A_90", "B_90"}));
        QCOMPARE(data.value("A_90").toObject(), fullReport().toJson());
        QCOMPARE(data.value("B_90").toObject().value("confidence"), QJsonValue(40));
        // Nine members: every report field is written, matching the nine set in fullReport.
        QCOMPARE(data.value("B_90").toObject().size(), 9);
    }

    // Reports are the day's: past midnight the ones held from the day before are neither served
    // nor written under the new date.
    void cacheDropsReportsOfThePreviousDay()
    {
        const QString path = dir.filePath(QStringLiteral("midnight.json"));
        QDate today(2026, 5, 2);
        // The lambda captures today by reference, so changing the variable moves the cache's day
        // without a new cache.
        AIDiagnosisCache cache(path, [&today] { return today; });
        cache.loadOnce();
        cache.insert(QStringLiteral("A_90"), fullReport());
        QVERIFY(cache.find(QStringLiteral("A_90")));

        // After the day changes, a find no longer returns yesterday's entry, and the next write
        // carries only the new day's reports under the new date.
        today = today.addDays(1);
        QVERIFY(!cache.find(QStringLiteral("A_90")));
        cache.insert(QStringLiteral("B_90"), fullReport());
        const QJsonObject written = readJson(path);
        QCOMPARE(written.value("_cacheDate").toString(), QStringLiteral("2026-05-03"));
        QCOMPARE(written.value("data").toObject().keys(), QStringList({"B_90"}));

        // The same holds when the first thing after midnight is a write.
        today = today.addDays(1);
        // The previous day's report is dropped here too, so only C_90 is in the file.
        cache.insert(QStringLiteral("C_90"), fullReport());
        QCOMPARE(readJson(path).value("data").toObject().keys(), QStringList({"C_90"}));
    }
};

TREVANO_TEST_MAIN(TestAIDiagnosis)
#include "tst_aidiagnosis.moc"
