#include "tools/screenshot/DownloadShot.h"

#include "cloud/MarketDownload.h"
#include "data/DataUpdateChecker.h"
#include "tests/support/HttpTestServer.h"
#include "ui/MarketDownloadController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QWidget>

namespace {

constexpr int AnnouncedBytes = 1000000;
constexpr int SentBytes = 420000; // the picture shows "更新中 42%"

} // namespace

bool saveMarketDownload(QWidget &window, const SaveShot &save)
{
    QTextStream err(stderr);
    auto *controller = window.findChild<MarketDownloadController *>();
    auto *button = window.findChild<QPushButton *>(QStringLiteral("pbt_download"));
    if (!controller || !button) {
        err << "trevano-screenshot: no download button\n";
        return false;
    }

    // The server stays alive until the program ends, so the transfer waits at 42 %.
    auto *server = new HttpTestServer(&window);
    if (!server->listen()) {
        err << "trevano-screenshot: cannot listen on loopback\n";
        return false;
    }
    HttpTestServer::Response head(200);
    head.headers << HttpTestServer::Header("Last-Modified", "Mon, 14 Dec 2026 08:00:00 GMT");
    HttpTestServer::Response get(200, QByteArray(SentBytes, 'K'));
    get.headers << HttpTestServer::Header("Last-Modified", "Mon, 14 Dec 2026 08:00:00 GMT")
                << HttpTestServer::Header("Content-Length", QByteArray::number(AnnouncedBytes));
    // Qt reports progress only for bytes that come some milliseconds after the request.
    get.delayMs = 200;
    server->route("HEAD", "/upload/test.bin", head);
    server->route("GET", "/upload/test.bin", get);

    // A market file downloaded the day before, as the check's version text shows it.
    controller->checker()->setUrl(server->url(QStringLiteral("/upload/test.bin")));
    controller->checker()->writeStamp(QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC));

    button->click();
    for (int wait = 0; wait < 100 && button->text() != QStringLiteral("更新中 42%"); ++wait)
        QTest::qWait(50);
    if (button->text() != QStringLiteral("更新中 42%")) {
        auto *status = window.findChild<QLabel *>(QStringLiteral("statusMessageLabel"));
        err << "trevano-screenshot: the download did not get under way (" << button->text() << ", "
            << (status ? status->text() : QString()) << ")\n";
        return false;
    }
    return save(window, QStringLiteral("10-market-download.png"));
}
