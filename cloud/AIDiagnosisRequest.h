#pragma once

#include "data/KLineData.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// The chat-completions request of an AI diagnosis: the fixed system text, the user message
// with the item's recent K-lines as CSV and a fixed community text, and the JSON body.
namespace AIDiagnosisRequest {

// The path appended to the service's base address.
QString endpointPath();

// The last max(days, 60) K-lines (all of them when there are fewer) in the order given, after
// the header line "Date,Open,High,Low,Close,Volume"; prices in QString::arg(double)'s default
// form, every line ending in a line feed.
QString klineCsv(const QVector<KLineData> &klines, int days);

QString systemMessage();
QString communityText();
QString userMessage(const QString &itemName, const QString &csv);

// The indented UTF-8 JSON body: model, the two messages, temperature 0.2, JSON response format.
QByteArray body(const QVector<KLineData> &klines, const QString &itemName, int days);

// POST target and headers: JSON content type and the bearer key.
QNetworkRequest networkRequest(const QUrl &endpoint, const QString &apiKey);

} // namespace AIDiagnosisRequest
