#pragma once

#include <QTextDocument>

// A text document that loads no resource at all: no image, style sheet or page from a file,
// the resource system or a data: address. For showing text that comes from outside the program
// (a model's answer), whose markup must not make the program read anything.
class OfflineTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
