#pragma once

#include <QString>
#include <QUrl>

// An item's page on the public item-price site (itemPageBaseUrl in services.ini), as the
// main window and the backtest window open it from their selected-item labels.
namespace ItemPage {

// The site's page of the item `id`; empty when the site is not configured (`site` empty).
QUrl url(const QUrl &site, const QString &id);

// Said (as a warning) when an item label is clicked while the site is not configured.
QString siteNotSetWarning();

} // namespace ItemPage
