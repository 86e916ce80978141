#pragma once

#include <QLabel>

// A one-line label that gives way to its neighbours: it asks for its whole text's width but
// accepts much less, and when narrower than its text it draws the text cut with "…" and
// offers the whole text as its tooltip. text() stays the text as set. Line breaks show as
// blanks, as they do in rich text; rich text is drawn as its plain text.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // The text as drawn now: whole, or cut with "…".
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString oneLineText() const;
    QRect textRect() const;                    // the contents less the label's margin
    QString elided(const QString &line) const; // `line` cut to textRect()'s width
};
