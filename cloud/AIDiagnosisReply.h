#pragma once

#include "cloud/AIDiagnosisReport.h"

#include <QByteArray>
#include <QString>

// What a chat-completions reply body holds: the report is the JSON text in the content of the
// first choice's message.
struct AIDiagnosisReply
{
    enum Outcome {
        Success,
        FormatError,  // the body or its content is not the JSON asked for
        InternalError // the parse itself failed (an exception, e.g. out of memory)
    };

    Outcome outcome = FormatError;
    AIDiagnosisReport report; // meaningful on Success only

    static AIDiagnosisReply parse(const QByteArray &body);

    // The dialog's status line for a failed outcome.
    static QString failureText(Outcome outcome);
};
