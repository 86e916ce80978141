#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

// The raster pictures of the application, drawn in code so that every build makes them
// afresh and the repository holds no binary images.
namespace PictureGenerator {

// The picture for a resource name below "res/" ("Trevano.png",
// "images/m_core_volumerank.png"); a null image for a name it does not know.
QImage draw(const QString &name);

// Draws the picture and writes it to path in the format its suffix names.
bool write(const QString &name, const QString &path);

// The formulas the pictures show, as they would be typed into the custom screener, which
// must accept every one of them.
QStringList formulas();

// A condition row as a picture shows it, in the texts of the custom filter dialog.
struct ConditionRow
{
    QString field;      // an entry of the dialog's field list
    QString comparison; // an entry of its comparison list
    QString values;     // the numbers as typed: "2 至 15" for a range
};

// The condition rows the pictures show; the dialog must offer each field and comparison.
QList<ConditionRow> conditionRows();

// The observation window the interval screener's picture draws.
struct AnomalyWindow
{
    QVector<int> volumes; // daily volumes, oldest first; the last day is the analysis day
    double multiple = 0;  // the multiple of the window's daily mean that marks a day
    QList<int> marked;    // the days drawn as anomalies, as indexes into volumes
};

// The window of that picture; the screener must list exactly its marked days.
AnomalyWindow anomalyWindow();

// Where a picture put its labels, its arrows and the marks that carry its data (volume bars,
// candles, points): a label's white backing across a mark makes the mark read wrong, and an
// arrow through one hides it.
struct Layout
{
    struct Label
    {
        QString text;
        QRectF rect; // the backing, which hides whatever lies under it
    };
    QList<Label> labels;
    QList<QRectF> marks;
    QList<QRectF> arrows; // each arrow's shaft and each of its heads, pen width included
};

// The layout of the picture for a resource name, as draw() paints it.
Layout layout(const QString &name);

} // namespace PictureGenerator
