#pragma once

#include <QString>
#include <QStringList>

// The application style sheet: ":/qss/base.qss" (the general look) followed by
// ":/qss/button.qss" (controls, cards and dialogs). The order matters: where rules of
// equal weight set the same property, the later one wins.

// Builds the style sheet and installs it on the application; does nothing when no
// QApplication exists. A half that cannot be read is left out with a warning.
void loadAppStyleSheet();

// The texts of the style files in the given order, joined without a separator; a file
// that cannot be read adds nothing but its warning.
QString loadStyleSheet(const QStringList &paths);

// The whole file as UTF-8 text, or an empty text (and a warning) when it cannot be read.
QString loadStyleFile(const QString &path);

// Registers the compiled-in resources (style sheets, icons, pictures). They live in a
// static library, so a program or test that uses them calls this once before.
void initTrevanoResources();
