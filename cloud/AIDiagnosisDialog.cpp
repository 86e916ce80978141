#include "cloud/AIDiagnosisDialog.h"

#include "account/ReplyLimits.h"
#include "cloud/AIDiagnosisCache.h"
#include "cloud/AIDiagnosisDialogUi.h"
#include "cloud/AIDiagnosisReply.h"
#include "cloud/AIDiagnosisRequest.h"
#include "data/ServiceSettings.h"
#include "platform/FramelessWindowAgent.h"

#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>

namespace {

// A dark text on the white summary card (contrast far above 4.5:1) and a valid line height.
const QString SummaryHtml =
    QStringLiteral("<div style='line-height:160%; color:#1E2329;'>%1</div>");

} // namespace

AIDiagnosisDialog::AIDiagnosisDialog(const QVector<KLineData> &klines, const QString &itemName,
                                     int days, QWidget *parent)
    : AIDiagnosisDialog(klines, itemName, days, ServiceSettings(), parent)
{
}

AIDiagnosisDialog::AIDiagnosisDialog(const QVector<KLineData> &klines, const QString &itemName,
                                     int days, const ServiceSettings &services, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AIDiagnosisDialog)
    , klines(klines)
    , itemName(itemName)
    , days(days)
    , apiKey(services.require(ServiceSettings::AiApiKey))
{
    endpoint = services.url(ServiceSettings::AiServiceUrl, AIDiagnosisRequest::endpointPath());
    ui->setupUi(this);

    FramelessWindowAgent::install(this, ui->titleBar, nullptr, nullptr, ui->pbt_close);

    ui->lblSkinName->setText(
        QStringLiteral("当前分析：[%1] (近 %2 天走势)").arg(itemName, QString::number(days)));

    network = new QNetworkAccessManager(this);
    connect(network, &QNetworkAccessManager::finished, this, &AIDiagnosisDialog::onAiReplyFinished);

    if (const auto cached = AIDiagnosisCache::shared().find(AIDiagnosisCache::keyFor(itemName, days))) {
        showReport(*cached);
        showFinished();
        ui->lblStatus->clear();
    }
}

AIDiagnosisDialog::~AIDiagnosisDialog()
{
    // A request still open is aborted with the manager after this body; its end must not
    // reach a dialog whose form is gone.
    network->disconnect(this);
    delete ui;
}

void AIDiagnosisDialog::on_btnRunAI_clicked()
{
    ui->btnRunAI->setEnabled(false);
    ui->btnRunAI->setText(QStringLiteral("AI 正在分析..."));
    ui->lblStatus->setText(QStringLiteral("正在连接 DeepSeek 引擎..."));
    sendDiagnosisRequest();
}

void AIDiagnosisDialog::sendDiagnosisRequest()
{
    if (endpoint.isEmpty() || apiKey.isEmpty()) {
        // The settings class has logged which setting is missing, never a value.
        failOnNetwork(QStringLiteral("AI 服务未配置：请在 services.ini 中设置 aiServiceUrl 和 aiApiKey。"));
        return;
    }
    QNetworkRequest request = AIDiagnosisRequest::networkRequest(endpoint, apiKey);
    ReplyLimits::prepare(&request);
    ReplyLimits::limit(network->post(request, AIDiagnosisRequest::body(klines, itemName, days)),
                       ReplyLimits::current().ai);
}

void AIDiagnosisDialog::onAiReplyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        // The service's own word on a refusal ("Insufficient Balance") is what the user can act on.
        // A service that repeats the key in it does not get it shown on the screen.
        QByteArray said = ReplyLimits::body(reply);
        if (!apiKey.isEmpty())
            said.replace(apiKey.toUtf8(), QByteArrayLiteral("***"));
        failOnNetwork(ReplyLimits::errorText(reply, said));
        return;
    }
    parseAiReply(ReplyLimits::body(reply));
}

void AIDiagnosisDialog::parseAiReply(const QByteArray &body)
{
    const AIDiagnosisReply reply = AIDiagnosisReply::parse(body);
    if (reply.outcome != AIDiagnosisReply::Success) {
        failRun(AIDiagnosisReply::failureText(reply.outcome));
        return;
    }
    AIDiagnosisCache::shared().insert(AIDiagnosisCache::keyFor(itemName, days), reply.report);
    showReport(reply.report);
    ui->lblStatus->setText(QStringLiteral("内容由AI生成"));
    showFinished();
}

void AIDiagnosisDialog::showFinished()
{
    ui->btnRunAI->setEnabled(false);
    ui->btnRunAI->setText(QStringLiteral("分析已完成"));
}

void AIDiagnosisDialog::failRun(const QString &status)
{
    ui->btnRunAI->setEnabled(true);
    ui->btnRunAI->setText(QStringLiteral("开始分析"));
    ui->lblStatus->setText(status);
}

void AIDiagnosisDialog::failOnNetwork(const QString &errorText)
{
    failRun(QStringLiteral("网络异常，无法获取诊断报告。"));
    // Plain text: the sentence may carry the service's own words, which must not be read as
    // markup.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("网络故障"), errorText, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void AIDiagnosisDialog::showReport(const AIDiagnosisReport &report)
{
    ui->lblBadge->setText(QStringLiteral("状态: %1").arg(report.badge));
    ui->lblConfidence->setText(QStringLiteral("准确率: %1%").arg(report.confidence));
    ui->lblContentPriceEval->setText(report.priceEval);
    ui->lblContentTrendEval->setText(report.trendEval);
    ui->lblDescPriceSpeed->setText(report.priceSpeedDesc);
    ui->lblDescTrendTurn->setText(report.trendTurnDesc);
    ui->lblDescCommunity->setText(report.communityDesc);
    ui->lblActionRange->setText(report.actionRange);
    ui->textSummary->setHtml(SummaryHtml.arg(report.summaryText));

    ui->lblBadge->setProperty("status", AIDiagnosisReport::trendOf(report.badge));
    ui->lblBadge->style()->unpolish(ui->lblBadge);
    ui->lblBadge->style()->polish(ui->lblBadge);
}
