#pragma once

#include <QStringList>

class QLineEdit;

// The least width at which `edit` shows each of `texts` whole, its placeholder included when
// it is one of them: the texts in the edit's own font plus the frame, padding, margins and
// side icons that its style and its current state put around them.
int lineEditWidthFor(QLineEdit *edit, const QStringList &texts);
