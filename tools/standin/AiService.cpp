// The AI service's chat route: every diagnosis request gets the same fixed sample report, in
// the reply shape the program reads, and the report says plainly that it is a sample.

#include "tools/standin/Standin.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Builds the report that the route turns into compact JSON text for the assistant message's
// content, so the caller gets a JSON string inside the JSON reply rather than a nested object.
// Every descriptive field starts with the sample prefix, so no part of it reads as an analysis.
QJsonObject sampleReport()
{
    const QString sample = QStringLiteral("【示例】");
    return QJsonObject{
        {QStringLiteral("badge"), QStringLiteral("震荡洗盘")},
        {QStringLiteral("confidence"), 50},
        {QStringLiteral("priceEval"), sample + QStringLiteral("本地替身服务不分析数据，此处仅演示量价特征的显示位置。")},
        {QStringLiteral("trendEval"), sample + QStringLiteral("本地替身服务不分析数据，此处仅演示走势评估的显示位置。")},
        {QStringLiteral("priceSpeedDesc"), sample + QStringLiteral("固定文本，不是价格波动速度的判断。")},
        {QStringLiteral("trendTurnDesc"), sample + QStringLiteral("固定文本，不是支撑与阻力位的判断。")},
        {QStringLiteral("communityDesc"), sample + QStringLiteral("固定文本，不是社区舆情的总结。")},
        {QStringLiteral("actionRange"), QStringLiteral("示例区间")},
        {QStringLiteral("summaryText"),
         QStringLiteral("这是本地替身服务（trevano-standin）返回的固定示例报告，不是对该饰品的分析，"
                        "也不是 AI 的判断，请勿据此交易。接入真实的 AI 服务后，这里显示模型给出的综合建议。")},
    };
}

// A fresh key is generated on each install and published as a setting beside the service URL. A
// client is accepted only if it sends the key it read from the written settings, since the key
// exists nowhere else but in the route's capture.
void installAi(Standin &standin)
{
    // Key form of the real service: "sk-" and 32 lowercase hex digits, new at each start like
    // the backend's keys.
    const QByteArray key = "sk-" + Standin::randomHex(32);
    standin.setSetting(QStringLiteral("aiServiceUrl"), standin.url(QStringLiteral("/ai")).toString());
    standin.setSetting(QStringLiteral("aiApiKey"), QString::fromLatin1(key));

    // Registered with route rather than backendRoute, so the backend application id and REST key
    // are not required here; only the bearer key below is checked.
    standin.route("POST", "/ai/chat/completions", [key](const Standin::Request &request) {
        // The header must equal "Bearer " plus the key byte for byte. A missing header compares as
        // empty and gets a 401 in the error shape the client parses.
        if (request.header("Authorization") != "Bearer " + key) {
            return Standin::json(401, QJsonObject{{QStringLiteral("error"),
                                                   QJsonObject{{QStringLiteral("message"), QStringLiteral("API密钥无效")},
                                                               {QStringLiteral("type"), QStringLiteral("authentication_error")}}}});
        }
        // Only the presence of a messages array is checked and its entries are never read, so
        // every conversation gets the same answer. A missing or non-JSON body parses to an empty
        // object and therefore gets a 400.
        if (!Standin::bodyObject(request).value(QStringLiteral("messages")).isArray()) {
            return Standin::json(400, QJsonObject{{QStringLiteral("error"),
                                                   QJsonObject{{QStringLiteral("message"), QStringLiteral("请求缺少 messages")},
                                                               {QStringLiteral("type"), QStringLiteral("invalid_request_error")}}}});
        }
        Standin::say(QStringLiteral("AI: answered a diagnosis request with the fixed sample report (not an analysis)."));
        const QString content = QString::fromUtf8(QJsonDocument(sampleReport()).toJson(QJsonDocument::Compact));
        const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                                  {QStringLiteral("content"), content}};
        // A single choice at index 0 with finish_reason "stop" wraps the message inside the
        // completion envelope returned below.
        const QJsonObject choice{{QStringLiteral("index"), 0},
                                 {QStringLiteral("message"), message},
                                 {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
        return Standin::json(200, QJsonObject{{QStringLiteral("id"), QStringLiteral("standin-sample")},
                                              {QStringLiteral("object"), QStringLiteral("chat.completion")},
                                              {QStringLiteral("model"), QStringLiteral("deepseek-chat")},
                                              {QStringLiteral("choices"), QJsonArray{choice}}});
    });
}

} // namespace

TREVANO_STANDIN_SERVICE(installAi)
