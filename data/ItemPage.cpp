/*
 * Builds an item's page URL by appending /goods/<id> to the site, and gives the unset-site
 * warning.
 */
#include "data/ItemPage.h"

#include "data/ServiceSettings.h"

QUrl ItemPage::url(const QUrl &site, const QString &id)
{
    return ServiceSettings::appendPath(site, QStringLiteral("/goods/%1").arg(id));
}

QString ItemPage::siteNotSetWarning()
{
    return QStringLiteral("未设置饰品页面地址（itemPageBaseUrl），无法打开饰品页面");
}
