#pragma once

#include "cloud/AIDiagnosisReport.h"
#include "data/KLineData.h"

#include <QDialog>
#include <QString>
#include <QUrl>
#include <QVector>

class QNetworkAccessManager;
class QNetworkReply;
class ServiceSettings;

namespace Ui {
class AIDiagnosisDialog;
}

// The frameless modal dialog in which the AI service diagnoses one item. A report of the same
// day, item and day count comes from the shared day cache at once; otherwise "开始分析" sends
// the item's recent K-lines to <aiServiceUrl>/chat/completions with the bearer key aiApiKey.
// With either setting unset nothing is sent and the run fails as a network failure would, and
// so does a reply past ReplyLimits' cap or a service silent for its AI limit (120 s). A network
// failure is told in the warning box "网络故障", with the service's own message when its error
// reply carries one.
class AIDiagnosisDialog : public QDialog
{
    Q_OBJECT

public:
    // Reads the service settings from services.ini.
    AIDiagnosisDialog(const QVector<KLineData> &klines, const QString &itemName, int days,
                      QWidget *parent = nullptr);
    AIDiagnosisDialog(const QVector<KLineData> &klines, const QString &itemName, int days,
                      const ServiceSettings &services, QWidget *parent = nullptr);
    ~AIDiagnosisDialog() override;

    void showReport(const AIDiagnosisReport &report);

private slots:
    void on_btnRunAI_clicked();
    void onAiReplyFinished(QNetworkReply *reply);

private:
    void sendDiagnosisRequest();
    void parseAiReply(const QByteArray &body);
    void failRun(const QString &status);
    void failOnNetwork(const QString &errorText);
    void showFinished();

    Ui::AIDiagnosisDialog *ui = nullptr;
    QVector<KLineData> klines;
    QString itemName;
    int days = 0;
    QNetworkAccessManager *network = nullptr;
    QUrl endpoint; // empty when the service address is not set
    QString apiKey;
};
