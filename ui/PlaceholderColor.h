#pragma once

#include <QColor>
#include <QObject>

class QPalette;

// Keeps placeholder hints visibly lighter than typed values in every text field of the
// application. A style sheet's `color` also becomes a widget's placeholder colour, so a hint
// such as "0为无限制" would read like a value; after each polish or palette change the hint
// colour is set back to the text colour blended towards the field's background.
class PlaceholderColor : public QObject
{
    Q_OBJECT

public:
    // Installs one filter on the application (again is harmless).
    static void install();

    // The hint colour for a palette: its text colour, a little over half-way to its base.
    static QColor hintColor(const QPalette &palette, int group);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
