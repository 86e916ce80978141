/*
 * Every resource request returns an empty QVariant.
 */
#include "cloud/OfflineTextDocument.h"

QVariant OfflineTextDocument::loadResource(int, const QUrl &)
{
    return QVariant();
}
