/*
 * Builds the chat-completions request for a diagnosis. klineCsv turns the trailing K-lines into
 * CSV text. userMessage wraps that CSV with the item name and the fixed community text.
 * systemMessage prescribes the JSON keys that AIDiagnosisReport reads. body joins both messages
 * into the JSON document, and networkRequest supplies the URL and headers for posting it.
 */
#include "cloud/AIDiagnosisRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace AIDiagnosisRequest {

namespace {

// Fewer rows than this would leave the model too little history for the channel questions.
constexpr int MinimumRows = 60;

} // namespace

QString endpointPath()
{
    return QStringLiteral("/chat/completions");
}

QString klineCsv(const QVector<KLineData> &klines, int days)
{
    // The row count is never below 60. For example, days = 30 gives 60 rows, and days = 90 gives
    // 90 rows.
    const int rows = std::max(days, MinimumRows);
    // With only 40 K-lines and 60 rows wanted, 40 - 60 = -20 is raised to 0, so all 40 are sent.
    const int first = std::max(klines.size() - rows, 0);
    QString csv = QStringLiteral("Date,Open,High,Low,Close,Volume\n");
    for (int i = first; i < klines.size(); ++i) {
        const KLineData &k = klines.at(i);
        // arg(double) with its defaults: the "g" form with six significant digits.
        csv += QStringLiteral("%1,%2,%3,%4,%5,%6\n")
                   .arg(k.date.toString(QStringLiteral("yyyy-MM-dd")))
                   .arg(k.open)
                   .arg(k.high)
                   .arg(k.low)
                   .arg(k.close)
                   .arg(k.volume);
    }
    return csv;
}

QString systemMessage()
{
    // The keys listed here must match AIDiagnosisReport's key constants; a key the model omits
    // reads as empty text, or 0 for confidence.
    return QStringList{
        QStringLiteral("你是一个极其专业的CS2饰品市场高级分析专家。你必须严格以 JSON 对象的格式返回诊断报告。"),
        QStringLiteral("返回的 JSON 必须完美包含以下 Key，绝不能包含 Markdown 包装（如 ```json）："),
        QStringLiteral("{"),
        QStringLiteral("  \"badge\": \"底部吸筹|震荡洗盘|突破拉升|主升浪|高位筑顶|恐慌抛售|阴跌探底 中的一个\","),
        QStringLiteral("  \"confidence\": 1至100的整数,"),
        QStringLiteral("  \"priceEval\": \"80字以内，分析近期的换手分布、流动性以及缩量/放量安全边界\","),
        QStringLiteral("  \"trendEval\": \"80字以内，分析长线通道偏离度与近期的走势回归规律\","),
        QStringLiteral("  \"priceSpeedDesc\": \"40字以内关于价格上涨或下跌时，动能速度与量价配合情况的点评\","),
        QStringLiteral("  \"trendTurnDesc\": \"40字以内关于阻力位或支撑位筹码压力的风险提示\","),
        QStringLiteral("  \"communityDesc\": \"根据提供给你的舆情数据，用40字总结当前散户情绪或大户吸筹特征\","),
        QStringLiteral("  \"actionRange\": \"形如 ¥12,600 — ¥13,400 的区间文本\","),
        QStringLiteral("  \"summaryText\": \"120字左右，客观、中肯、易读的综合交易决策与风险提示建议\""),
        QStringLiteral("}"),
    }.join(QLatin1Char('\n'));
}

QString communityText()
{
    // This text is the same for every item and every request; nothing here gathers it.
    return QStringList{
        QStringLiteral("1. 贴吧监控：近48小时关于该饰品交易贴增加，多方反馈有大商在悄悄压价扫货，有一定惜售情绪；"),
        QStringLiteral("2. 玩家圈子：整体收货意愿有所回升，但散户抱怨当前价位偏高，追高意愿较弱；"),
        QStringLiteral("3. 市场挂单：海外平台的求购单（Buy Orders）近12小时内密集向某一关键价格靠拢，情绪偏向防御性观望。"),
    }.join(QLatin1Char('\n'));
}

QString userMessage(const QString &itemName, const QString &csv)
{
    // Filled in one step, so a "%2" inside the item name stays as it is.
    return QStringLiteral("分析标的：[%1]\n\n[量价基础数据]\n%2\n\n[社区情绪参考]\n%3")
        .arg(itemName, csv, communityText());
}

QByteArray body(const QVector<KLineData> &klines, const QString &itemName, int days)
{
    const QJsonArray messages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                    {QStringLiteral("content"), systemMessage()}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                    {QStringLiteral("content"), userMessage(itemName, klineCsv(klines, days))}},
    };
    // The low temperature and the JSON response format both push the service toward a bare JSON
    // object in the reply content, which is what AIDiagnosisReply parses.
    const QJsonObject root{
        {QStringLiteral("model"), QStringLiteral("deepseek-chat")},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("temperature"), 0.2},
        {QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}}},
    };
    // QJsonDocument::toJson returns UTF-8 bytes, which matches the JSON content type set in
    // networkRequest.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QNetworkRequest networkRequest(const QUrl &endpoint, const QString &apiKey)
{
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // The key is inserted as given after "Bearer " and sent as UTF-8 bytes.
    request.setRawHeader("Authorization", QStringLiteral("Bearer %1").arg(apiKey).toUtf8());
    return request;
}

} // namespace AIDiagnosisRequest
