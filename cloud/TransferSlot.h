#pragma once

#include <QObject>
#include <QPointer>

#include <QNetworkReply>

// The main window's one transfer at a time: the market-file download and the favorites
// upload share it, and neither starts while the other runs. The slot frees itself when the
// reply finishes or is destroyed.
class TransferSlot : public QObject
{
    Q_OBJECT

public:
    explicit TransferSlot(QObject *parent = nullptr);

    bool isBusy() const { return !current.isNull(); }
    QNetworkReply *reply() const { return current; }

    // Takes the slot for `reply`; false (and nothing changes) while another transfer runs.
    bool occupy(QNetworkReply *reply);

private:
    QPointer<QNetworkReply> current;
};
