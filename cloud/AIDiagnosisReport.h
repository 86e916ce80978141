#pragma once

#include <QJsonObject>
#include <QString>

// One AI diagnosis of one item, as the model returns it and as the day cache keeps it. The JSON
// key of every field is its name.
struct AIDiagnosisReport
{
    QString badge;      // the verdict, one of the words the system text offers (taken as received)
    int confidence = 0; // 1 to 100 as asked; 0 when missing or not an integral number
    QString priceEval;
    QString trendEval;
    QString priceSpeedDesc;
    QString trendTurnDesc;
    QString communityDesc;
    QString actionRange;
    QString summaryText;

    // Reads what it can: a missing or non-string text is empty, a confidence that is not an
    // integral JSON number is 0.
    static AIDiagnosisReport fromJson(const QJsonObject &object);
    // All nine keys, confidence as a number.
    QJsonObject toJson() const;

    // The trend word a badge stands for: "利好", "利空" or "观望". The style sheet colours the
    // badge by it.
    static QString trendOf(const QString &badge);

    bool operator==(const AIDiagnosisReport &other) const;
    bool operator!=(const AIDiagnosisReport &other) const { return !(*this == other); }
};
