#pragma once

#include <QByteArray>
#include <QString>

class QNetworkReply;

// A failed reply in the user's words. Qt's own error texts are translated, except the one for
// an HTTP error status, which is an English sentence that also shows the whole address; a
// status gets a sentence of the program's own instead, which names its number and meaning.
// A cut-off by ReplyGuard has sentences of its own, which callers look at first.
struct ReplyErrorText
{
    // The status sentence for a reply with an HTTP error status, followed by what the service
    // says about it when `body` carries its own message; otherwise Qt's error text.
    static QString of(const QNetworkReply *reply, const QByteArray &body = QByteArray());
    // The sentence for an HTTP error status (400 and above).
    static QString forStatus(int status);
    // The service's own message in a JSON body: "error.message", as OpenAI-compatible services
    // send it, or "error" as a string; on one line and shortened. Empty when it has none.
    static QString serviceMessage(const QByteArray &body);

    // Longer messages are cut, so a service cannot fill the screen with one.
    static constexpr int MaxMessageLength = 200;
};
