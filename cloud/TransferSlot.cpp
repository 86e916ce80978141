/*
 * Guards one reply at a time and clears the slot when that reply finishes or is destroyed.
 */
#include "cloud/TransferSlot.h"

#include <QNetworkReply>

TransferSlot::TransferSlot(QObject *parent)
    : QObject(parent)
{
}

bool TransferSlot::occupy(QNetworkReply *reply)
{
    if (isBusy() || !reply)
        return false;
    current = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Compared first, so a finished reply cannot clear a slot that holds another reply.
        if (current == reply)
            current.clear();
    });
    return true;
}
