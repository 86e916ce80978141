/*
 * Draws the program's bundled pictures in code with QPainter: the logo, the default avatar, the
 * login tile and the help-window illustrations, each looked up by resource name in one table.
 * Series makes a seeded pseudo-random bar series, so every build draws the same pictures. Chart
 * maps those bars to pixels in a price pane above a volume pane, and HelpSheet gives each help
 * picture its 640 x 400 card and a painter to draw on. While layout() runs, the drawing helpers
 * record every label, data mark and arrow stroke through the file-wide recording pointer, so the
 * geometry of a picture can be read without saving it. anomalyWindow(), formulas() and
 * conditionRows() return the same data the pictures are drawn from.
 */
#include "PictureGenerator.h"

#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Rises red, falls green, as everywhere in the program.
const QColor Up(0xF6, 0x46, 0x5D);
const QColor Down(0x2E, 0xBD, 0x85);
const QColor Accent(0x00, 0x66, 0xCC);
const QColor Muted(0xC0, 0xC4, 0xCC);
const QColor TextColor(0x1F, 0x1F, 0x1F);
const QColor SubText(0x60, 0x62, 0x66);
const QColor GridColor(0xEB, 0xEE, 0xF5);
const QColor Purple(0x7F, 0x52, 0xFF);

// Sizes are set in pixels, not points, so the same text size lands in the image on any screen.
QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// What layout() collects while it draws a picture; null at any other time.
PictureGenerator::Layout *recording = nullptr;

// Records a label only while layout() is collecting; during a normal draw this does nothing.
void noteLabel(const QString &text, const QRectF &rect)
{
    if (recording)
        recording->labels.append({text, rect});
}

void noteMark(const QRectF &rect)
{
    if (recording)
        recording->marks.append(rect);
}

// The rectangle a stroke of an arrow covers, its square ends included: exact for an upright or
// level shaft, a little wide for the slanting strokes of a head.
void noteArrowStroke(const QLineF &line, double penWidth)
{
    // For example, a shaft from (100, 50) to (100, 10) with a 2 px pen is recorded as x 99..101, y
    // 9..51.
    if (recording) {
        const double half = penWidth / 2;
        recording->arrows.append(
            QRectF(line.p1(), line.p2()).normalized().adjusted(-half, -half, half, half));
    }
}

// A filled rectangle that stands for data: a volume bar or a candle's body.
void fillMark(QPainter &p, const QRectF &rect, const QColor &color)
{
    // Every candle body and volume bar goes through here, so layout() sees each of them as a mark.
    p.fillRect(rect, color);
    noteMark(rect);
}

// A candle's wick from its high down to its low.
void drawWick(QPainter &p, double x, double top, double bottom, const QPen &pen)
{
    p.setPen(pen);
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    // The recorded rectangle is the pen's width wide and runs exactly from high to low.
    noteMark(QRectF(x - pen.widthF() / 2, top, pen.widthF(), bottom - top));
}

// Prices are in the series' own units; volume is a double so it can be scaled and later rounded.
struct Bar
{
    double open, high, low, close, volume;
};

// A reproducible market series: the same pictures on every build.
class Series
{
public:
    // The seed is spread by a multiply and add modulo 2^32, so seeds that differ by one still
    // start far apart; a seed of 0 starts at state 1.
    explicit Series(quint32 seed) : m_state(seed * 2654435761u + 1) {}

    // Each bar opens at the previous close, and its close moves by drift plus swing times a draw
    // centred on zero. The wicks reach past the body by up to 0.4 × swing × open, and volume is
    // 0.6 to 1.4 times the given volume. For example, open 100, drift 0, swing 0.05 and a draw of
    // 0.7 give a close of 100 × (1 + 0.05 × 0.2) = 101.
    QVector<Bar> make(int count, double start, double drift, double swing, double volume)
    {
        QVector<Bar> bars;
        // The first bar opens at `start`.
        double close = start;
        for (int i = 0; i < count; ++i) {
            const double open = close;
            // Closes never drop below 1.0, so a long downward run cannot reach zero or go
            // negative.
            close = std::max(1.0, open * (1.0 + drift + swing * (next() - 0.5)));
            const double wick = swing * 0.4 * open;
            // A braced list is evaluated left to right, so each bar takes its draws in the order
            // close, high, low, volume. Reordering them would change every picture built from a
            // seed.
            bars.append({open, std::max(open, close) + wick * next(),
                         std::min(open, close) - wick * next(),
                         close, volume * (0.6 + 0.8 * next())});
        }
        return bars;
    }

private:
    double next()
    {
        // A linear congruential step; the unsigned 32-bit state wraps modulo 2^32.
        m_state = m_state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value in [0, 1). For example, a state of
        // 0x80000000 gives 0x800000 / 2^24 = 0.5.
        return (m_state >> 8) / double(1 << 24);
    }
    quint32 m_state;
};

// Maps bars into a price pane and a volume pane below it.
struct Chart
{
    // The price pane takes (1 − volumeShare) of the height less an 8 px gap, and the volume pane
    // sits below that gap. For an area 246 high and a share of 0.28, the price pane is 246 × 0.72
    // − 8 = 169.12 px and the volume pane 68.88 px. The bar list must not be empty, because the
    // range starts from its first bar.
    Chart(const QVector<Bar> &bars, const QRectF &area, double volumeShare = 0.28)
        : bars(bars)
    {
        price = QRectF(area.left(), area.top(), area.width(), area.height() * (1 - volumeShare) - 8);
        volume = QRectF(area.left(), price.bottom() + 8, area.width(), area.height() * volumeShare);
        low = bars.first().low;
        high = bars.first().high;
        for (const Bar &b : bars) {
            low = std::min(low, b.low);
            high = std::max(high, b.high);
            maxVolume = std::max(maxVolume, b.volume);
        }
        // Pads the price range by 8 % at each end so no wick touches the pane's edge. The 1e-9
        // keeps high above low when every price is equal, so y() never divides by zero.
        const double pad = (high - low) * 0.08 + 1e-9;
        low -= pad;
        high += pad;
    }

    // Each bar gets an equal slot of the price pane's width; the volume pane shares the same left
    // edge and width.
    double slot() const { return price.width() / bars.size(); }
    // The centre of slot i; bar 0's centre lies half a slot in from the left edge.
    double x(int i) const { return price.left() + slot() * (i + 0.5); }
    double y(double value) const
    {
        // Maps the padded low to the pane's bottom and the padded high to its top, so larger
        // prices sit higher.
        return price.bottom() - (value - low) / (high - low) * price.height();
    }
    double volumeTop(int i) const
    {
        // Scales against 1.1 × the largest volume, so the tallest bar fills about 91 % of the pane
        // and keeps a little room above it.
        return volume.bottom() - bars.at(i).volume / (maxVolume * 1.1) * volume.height();
    }

    QVector<Bar> bars;
    QRectF price, volume;
    // maxVolume starts at 0 and rises to the largest bar volume in the constructor.
    double low = 0, high = 0, maxVolume = 0;
};

// Takes the colour by value, so a faded copy at alpha 60 leaves the caller's colour as it was.
QColor faded(QColor c, bool fade)
{
    if (fade)
        c.setAlpha(60);
    return c;
}

void drawCandles(QPainter &p, const Chart &c, int fadeFrom = -1)
{
    // Bodies take 60 % of a slot but never less than 3 px, so a long series stays visible.
    const double body = std::max(3.0, c.slot() * 0.6);
    for (int i = 0; i < c.bars.size(); ++i) {
        const Bar &b = c.bars.at(i);
        // A close equal to the open counts as rising. A fadeFrom of -1 fades nothing; otherwise
        // every bar from that index on is faded.
        const QColor color = faded(b.close >= b.open ? Up : Down, fadeFrom >= 0 && i >= fadeFrom);
        drawWick(p, c.x(i), c.y(b.high), c.y(b.low), QPen(color, 1.5));
        const QRectF rect(c.x(i) - body / 2, c.y(std::max(b.open, b.close)), body,
                          std::max(1.5, std::abs(c.y(b.open) - c.y(b.close))));
        fillMark(p, rect, color);
    }
}

void drawVolume(QPainter &p, const Chart &c, const std::function<QColor(int)> &colorOf)
{
    // Volume bars use the same width rule as candle bodies, so each one lines up under its candle.
    const double width = std::max(3.0, c.slot() * 0.6);
    for (int i = 0; i < c.bars.size(); ++i) {
        fillMark(p, QRectF(c.x(i) - width / 2, c.volumeTop(i), width,
                           c.volume.bottom() - c.volumeTop(i)),
                 colorOf(i));
    }
    // A baseline along the volume pane's bottom edge, drawn after the bars.
    p.setPen(QPen(GridColor, 1));
    p.drawLine(c.volume.bottomLeft(), c.volume.bottomRight());
}

// The text's bounds plus 6 px left and right and 3 px above and below make a box. `align` picks
// which edge or centre of that box sits at `at`, and by default the left edge sits at `at` with
// the box centred vertically on it.
void drawLabel(QPainter &p, const QPointF &at, const QString &text, const QColor &color,
               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, int size = 14)
{
    p.setFont(font(size, true));
    // For example, text measuring 60 x 16 gives a 72 x 22 box.
    const QRectF box = p.fontMetrics().boundingRect(text).adjusted(-6, -3, 6, 3);
    QRectF rect(QPointF(0, 0), box.size());
    if (align & Qt::AlignRight)
        rect.moveRight(at.x());
    else if (align & Qt::AlignHCenter)
        rect.moveLeft(at.x() - rect.width() / 2);
    else
        rect.moveLeft(at.x());
    if (align & Qt::AlignTop)
        rect.moveTop(at.y());
    else if (align & Qt::AlignBottom)
        rect.moveBottom(at.y());
    else
        rect.moveTop(at.y() - rect.height() / 2);
    // A nearly opaque white backing keeps the text readable over bars and lines.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(rect, 4, 4);
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, text);
    // Resets the brush so the next shape this painter draws is not filled white.
    p.setBrush(Qt::NoBrush);
    // Records the whole backing box, not just the text, since that is the area the label covers.
    noteLabel(text, rect);
}

void drawDashedLevel(QPainter &p, double left, double right, double y, const QColor &color)
{
    // A 2 px dashed horizontal line, used to mark a threshold or a mean.
    p.setPen(QPen(color, 2, Qt::DashLine));
    p.drawLine(QPointF(left, y), QPointF(right, y));
}

// A bracket above a span of the chart with its label.
void drawBracket(QPainter &p, double x1, double x2, double y, const QString &text, const QColor &color)
{
    // Ticks 8 px long drop from both ends of the horizontal bar, and the label's bottom sits 2 px
    // above the bar at its middle.
    p.setPen(QPen(color, 2));
    p.drawLine(QPointF(x1, y + 8), QPointF(x1, y));
    p.drawLine(QPointF(x1, y), QPointF(x2, y));
    p.drawLine(QPointF(x2, y), QPointF(x2, y + 8));
    drawLabel(p, QPointF((x1 + x2) / 2, y - 2), text, color, Qt::AlignHCenter | Qt::AlignBottom);
}

// Draws a shaft from `from` to `to` with a two-stroke head at `to`.
void drawArrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &color)
{
    const QPen pen(color, 2);
    p.setPen(pen);
    p.drawLine(from, to);
    noteArrowStroke(QLineF(from, to), pen.widthF());
    // This line runs from the tip back toward the tail, so wings taken from it point back along
    // the shaft.
    const QLineF line(to, from);
    QLineF wing = line;
    // Each wing is 9 px long and starts at the tip.
    wing.setLength(9);
    // The two wings are turned 25° to either side of the backward direction.
    for (double turn : {25.0, -25.0}) {
        QLineF w = wing;
        w.setAngle(line.angle() + turn);
        p.drawLine(w);
        noteArrowStroke(w, pen.widthF());
    }
}

// Lays out equal chips row by row in `columns` columns, each 44 px high with 14 px gaps. For a 520
// px area and 4 columns, a chip is (520 − 3 × 14) / 4 = 119.5 px wide. Chips whose index is in
// `selected` get the accent border, fill and bold text. Chips are not recorded for layout().
void drawChips(QPainter &p, const QRectF &area, const QStringList &texts,
               const QList<int> &selected, int columns)
{
    const double gap = 14;
    const double width = (area.width() - gap * (columns - 1)) / columns;
    const double height = 44;
    p.setFont(font(16, false));
    for (int i = 0; i < texts.size(); ++i) {
        const QRectF rect(area.left() + (i % columns) * (width + gap),
                          area.top() + (i / columns) * (height + gap), width, height);
        // Several indices may be selected at once; the wear picture uses that to show a multiple
        // choice.
        const bool on = selected.contains(i);
        p.setPen(QPen(on ? Accent : QColor(0xE4, 0xE7, 0xED), on ? 2 : 1));
        p.setBrush(on ? QColor(0xE6, 0xF3, 0xFF) : Qt::white);
        p.drawRoundedRect(rect, 8, 8);
        p.setPen(on ? Accent : TextColor);
        p.setFont(font(16, on));
        p.drawText(rect, Qt::AlignCenter, texts.at(i));
    }
    p.setBrush(Qt::NoBrush);
}

// Splits the area into equal rows, each with a light divider, a left-aligned name and a
// right-aligned value in bold accent.
void drawListRows(QPainter &p, const QRectF &area, const QList<QPair<QString, QString>> &rows)
{
    const double height = area.height() / rows.size();
    for (int i = 0; i < rows.size(); ++i) {
        const QRectF row(area.left(), area.top() + i * height, area.width(), height);
        p.setPen(QPen(QColor(0xF0, 0xF2, 0xF5), 1));
        p.drawLine(row.bottomLeft(), row.bottomRight());
        p.setFont(font(15));
        p.setPen(TextColor);
        p.drawText(row.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, rows.at(i).first);
        p.setFont(font(15, true));
        p.setPen(Accent);
        p.drawText(row.adjusted(0, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter, rows.at(i).second);
    }
}

// A help picture: a white card with the term as title, a drawing and one line that
// says what the drawing shows.
class HelpSheet
{
public:
    // The painter is begun here and stays open until finish(), so the picture functions draw on
    // the public `p` in between. The card is inset by half a pixel so its 1 px border falls on
    // whole pixels.
    HelpSheet(const QString &title, const QString &caption)
        : m_image(640, 400, QImage::Format_ARGB32_Premultiplied)
    {
        m_image.fill(QColor(0xF4, 0xF6, 0xF9));
        p.begin(&m_image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(QPen(QColor(0xE4, 0xE7, 0xED), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(10.5, 10.5, 619, 379), 12, 12);
        p.setBrush(Qt::NoBrush);
        // A 5 px accent bar left of the title.
        p.fillRect(QRectF(30, 28, 5, 26), Accent);
        p.setPen(TextColor);
        p.setFont(font(22, true));
        p.drawText(QRectF(46, 22, 560, 38), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setPen(SubText);
        p.setFont(font(15));
        // The caption sits in the bottom strip, below plot(), which ends at y 330.
        p.drawText(QRectF(30, 344, 580, 32), Qt::AlignLeft | Qt::AlignVCenter, caption);
    }

    // Where the drawing goes.
    static QRectF plot() { return QRectF(40, 84, 560, 246); }

    // Ends the painter before handing back the image, so all painting is done on it first.
    QImage finish()
    {
        p.end();
        return m_image;
    }

    // Public so the free drawing functions can take it as their painter.
    QPainter p;

private:
    QImage m_image;
};

// Flat series: start 100, no drift, 5 % swing, base volume 100.
QVector<Bar> sideways(quint32 seed, int count)
{
    return Series(seed).make(count, 100, 0.0, 0.05, 100);
}

// Room right of a volume chart's bars for the labels of its level lines: a label's backing
// among the bars would cut the top off one, and the piece would read as a bar of its own.
constexpr double LevelLabelRoom = 100;

// A volume chart without a price pane, its bars clear of the level labels' room.
Chart volumeChart(const QVector<Bar> &bars, double top)
{
    // Trims `top` pixels off the plot area's top and LevelLabelRoom off its right side.
    const QRectF area = HelpSheet::plot().adjusted(0, top, -LevelLabelRoom, 0);
    // A share of 0.999 leaves the price pane almost no height. The volume pane is then set to the
    // whole area, and x() and slot() still work because the price pane keeps the area's left edge
    // and width.
    Chart c(bars, area, 0.999);
    c.volume = area;
    return c;
}

// Names a level line of a volumeChart() just past the line's right end.
void drawLevelLabel(QPainter &p, const Chart &c, double y, const QString &text, const QColor &color)
{
    // The label's left edge sits 4 px past the bars, inside the room kept free for it.
    drawLabel(p, QPointF(c.volume.right() + 4, y), text, color);
}

// Bars at or above 75 % of the largest volume are drawn in accent and the rest muted, with the
// threshold drawn as a dashed red line.
QImage minVolume()
{
    HelpSheet s(QStringLiteral("最小 / 最大成交量"),
                QStringLiteral("成交量低于下限（或高于上限）的饰品不参与筛选。"));
    const QVector<Bar> bars = Series(3).make(24, 50, 0.0, 0.1, 100);
    const Chart c = volumeChart(bars, 20);
    const double threshold = c.maxVolume * 0.75;
    // Uses the same scale as Chart::volumeTop, so the line meets the top of a bar whose volume
    // equals the threshold.
    const double y = c.volume.bottom() - threshold / (c.maxVolume * 1.1) * c.volume.height();
    drawVolume(s.p, c, [&](int i) { return bars.at(i).volume >= threshold ? Accent : Muted; });
    drawDashedLevel(s.p, c.volume.left(), c.volume.right(), y, Up);
    drawLevelLabel(s.p, c, y, QStringLiteral("最小成交量"), Up);
    return s.finish();
}

// Shades a band from 28 % to 72 % of the plot's height and places nine dots at fixed height
// fractions. A dot is accent only when it lies strictly inside the band.
QImage minPrice()
{
    HelpSheet s(QStringLiteral("最低 / 最高价格"),
                QStringLiteral("只保留收盘价落在最低价格与最高价格之间的饰品。"));
    const QRectF area = HelpSheet::plot();
    const double lowY = area.top() + area.height() * 0.72;
    const double highY = area.top() + area.height() * 0.28;
    s.p.fillRect(QRectF(area.left(), highY, area.width(), lowY - highY), QColor(0xE6, 0xF3, 0xFF));
    drawDashedLevel(s.p, area.left(), area.right(), highY, Up);
    drawDashedLevel(s.p, area.left(), area.right(), lowY, Down);
    const QList<double> prices = {0.15, 0.5, 0.85, 0.35, 0.62, 0.92, 0.45, 0.08, 0.55};
    for (int i = 0; i < prices.size(); ++i) {
        // The dots are spread evenly from 40 px inside each edge: (560 − 80) / 8 = 60 px apart.
        const QPointF at(area.left() + 40 + i * (area.width() - 80) / (prices.size() - 1),
                         area.top() + area.height() * prices.at(i));
        // Image y grows downward, so inside the band means below highY and above lowY. For
        // example, the fraction 0.15 lies above the band and is muted, while 0.5 lies inside and
        // is kept.
        const bool kept = at.y() > highY && at.y() < lowY;
        s.p.setPen(Qt::NoPen);
        s.p.setBrush(kept ? Accent : Muted);
        s.p.drawEllipse(at, 8, 8);
        noteMark(QRectF(at - QPointF(8, 8), QSizeF(16, 16)));
    }
    drawLabel(s.p, QPointF(area.right(), highY - 4), QStringLiteral("最高价格"), Up,
              Qt::AlignRight | Qt::AlignBottom);
    drawLabel(s.p, QPointF(area.right(), lowY + 4), QStringLiteral("最低价格"), Down,
              Qt::AlignRight | Qt::AlignTop);
    return s.finish();
}

// Starts from a slightly falling series and overwrites the last `rising` bars so each one opens
// 0.5 % under the day before's close and closes 4 % above its open. `rising` must be less than
// `count`, because each overwritten bar reads the bar before it.
QVector<Bar> withRisingTail(quint32 seed, int count, int rising)
{
    QVector<Bar> bars = Series(seed).make(count, 100, -0.004, 0.06, 100);
    for (int i = count - rising; i < count; ++i) {
        Bar &b = bars[i];
        b.open = bars.at(i - 1).close * 0.995;
        b.close = b.open * 1.04;
        b.high = b.close * 1.01;
        b.low = b.open * 0.99;
    }
    return bars;
}

QImage advantageDays()
{
    HelpSheet s(QStringLiteral("连续红K天数"),
                QStringLiteral("截至分析日期，连续收涨（红K）的天数不少于设定值。"));
    // 20 bars with the last four, indices 16 to 19, rising.
    const QVector<Bar> bars = withRisingTail(7, 20, 4);
    // A volume share near zero gives the candles almost the whole height.
    Chart c(bars, HelpSheet::plot().adjusted(0, 30, 0, 0), 0.0001);
    drawCandles(s.p, c);
    // The bracket spans from the left edge of slot 16 to the right edge of slot 19, 6 px above the
    // price pane, in the 30 px left free at the top.
    drawBracket(s.p, c.x(16) - c.slot() / 2, c.x(19) + c.slot() / 2, c.price.top() - 6,
                QStringLiteral("连续 4 根红K"), Up);
    return s.finish();
}

QImage coreAdvantage()
{
    HelpSheet s(QStringLiteral("连续红K分析"),
                QStringLiteral("找出截至分析日连续收涨的饰品，按这段时间的涨幅排序。"));
    const QVector<Bar> bars = withRisingTail(11, 26, 5);
    Chart c(bars, HelpSheet::plot().adjusted(0, 30, 0, 0));
    // A pink band five slots wide behind bars 21 to 25, the five rising days of this 26-bar
    // series; it is drawn before the candles so it stays behind them.
    s.p.fillRect(QRectF(c.x(21) - c.slot() / 2, c.price.top(), c.slot() * 5, c.price.height()),
                 QColor(0xFD, 0xEC, 0xEE));
    drawCandles(s.p, c);
    drawVolume(s.p, c, [&](int i) { return bars.at(i).close >= bars.at(i).open ? Up : Down; });
    drawBracket(s.p, c.x(21) - c.slot() / 2, c.x(25) + c.slot() / 2, c.price.top() - 6,
                QStringLiteral("连涨 5 天"), Up);
    return s.finish();
}

// The dashed line falls on the right edge of slot `index`, so the analysis day stays left of it
// and later days right of it; it crosses both panes.
void drawAnalysisDate(QPainter &p, const Chart &c, int index)
{
    const double x = c.x(index) + c.slot() / 2;
    p.setPen(QPen(Accent, 2, Qt::DashLine));
    p.drawLine(QPointF(x, c.price.top() - 4), QPointF(x, c.volume.bottom()));
    drawLabel(p, QPointF(x, c.price.top() - 6), QStringLiteral("分析日期"), Accent,
              Qt::AlignHCenter | Qt::AlignBottom);
}

QImage accumulateDays()
{
    HelpSheet s(QStringLiteral("分析天数（历史回顾天数）"),
                QStringLiteral("吸筹信号分析取分析日之前的若干天作箱体；区间成交量倍增的区间含分析日。"));
    const QVector<Bar> bars = sideways(5, 24);
    Chart c(bars, HelpSheet::plot().adjusted(0, 34, 0, 0));
    // Fades candles 21 to 23, the days after the analysis day.
    drawCandles(s.p, c, 21);
    // The accumulation screener's box ends the day before the analysis day, whose volume it
    // holds against the box.
    drawVolume(s.p, c, [&](int i) {
        // Day 20 is the analysis day in red, days 13 to 19 are the seven-day box in accent, and
        // the rest are muted; days after 20 are faded.
        return faded(i == 20 ? Up : i >= 13 && i <= 19 ? Accent : Muted, i > 20);
    });
    // The bracket sits 4 px above the volume pane, over the seven box days only.
    drawBracket(s.p, c.x(13) - c.slot() / 2, c.x(19) + c.slot() / 2, c.volume.top() - 4,
                QStringLiteral("回顾 7 天"), Accent);
    drawAnalysisDate(s.p, c, 20);
    return s.finish();
}

QImage endDate()
{
    HelpSheet s(QStringLiteral("分析截至日期"),
                QStringLiteral("分析只使用截至该日期（含当天）的 K 线，之后的数据不参与。"));
    // 28 bars; the days from 21 on are faded in both panes and the analysis-date line follows bar
    // 20.
    const QVector<Bar> bars = Series(9).make(28, 80, 0.004, 0.06, 100);
    Chart c(bars, HelpSheet::plot().adjusted(0, 34, 0, 0));
    drawCandles(s.p, c, 21);
    drawVolume(s.p, c, [&](int i) {
        return faded(bars.at(i).close >= bars.at(i).open ? Up : Down, i >= 21);
    });
    drawAnalysisDate(s.p, c, 20);
    return s.finish();
}

// The base volume is 100, so bars range over 60 to 140, and setting the last bar to 100 × factor
// makes it roughly `factor` times a typical day.
QVector<Bar> withVolumeSpike(quint32 seed, int count, double factor)
{
    QVector<Bar> bars = sideways(seed, count);
    bars.last().volume = 100 * factor;
    return bars;
}

// Mean over the inclusive index range; `from` must not exceed `to`.
double averageVolume(const QVector<Bar> &bars, int from, int to)
{
    double sum = 0;
    for (int i = from; i <= to; ++i)
        sum += bars.at(i).volume;
    return sum / (to - from + 1);
}

// Same scale as Chart::volumeTop, for any volume rather than a bar's own.
double volumeY(const Chart &c, double volume)
{
    return c.volume.bottom() - volume / (c.maxVolume * 1.1) * c.volume.height();
}

// 16 bars with the last raised to 2.8 times the base. Days 8 to 14 form the box in accent and day
// 15 is red; their mean is drawn as a dashed line from the left edge of slot 8.
QImage volumeMultiple()
{
    HelpSheet s(QStringLiteral("最小成交量倍数"),
                QStringLiteral("吸筹信号分析：分析日成交量 ÷ 之前若干天的平均成交量，不低于设定倍数。"));
    const QVector<Bar> bars = withVolumeSpike(13, 16, 2.8);
    const Chart c = volumeChart(bars, 10);
    drawVolume(s.p, c, [&](int i) { return i == bars.size() - 1 ? Up : i >= 8 ? Accent : Muted; });
    const double avgY = volumeY(c, averageVolume(bars, 8, 14));
    drawDashedLevel(s.p, c.x(8) - c.slot() / 2, c.volume.right(), avgY, Accent);
    drawLevelLabel(s.p, c, avgY, QStringLiteral("区间均量"), Accent);
    // c.x(15) − slot is the centre of slot 14, so the arrow rises there from the mean to the
    // height of day 15's bar.
    drawArrow(s.p, QPointF(c.x(15) - c.slot(), avgY), QPointF(c.x(15) - c.slot(), c.volumeTop(15)), Up);
    drawLabel(s.p, QPointF(c.x(15) - c.slot() * 1.3, (avgY + c.volumeTop(15)) / 2),
              QStringLiteral("≥ 2 倍"), Up, Qt::AlignRight | Qt::AlignVCenter);
    return s.finish();
}

// The volume of the middle day, the upper of the two for an even count, as the accumulation
// screener takes it: a single busy day cannot lift it.
double medianVolume(const QVector<Bar> &bars, int from, int to)
{
    QVector<double> volumes;
    for (int i = from; i <= to; ++i)
        volumes.append(bars.at(i).volume);
    // Sorts a local copy, so the bars keep their order.
    std::sort(volumes.begin(), volumes.end());
    return volumes.at(volumes.size() / 2);
}

QImage midVolume()
{
    HelpSheet s(QStringLiteral("区间平均成交量"),
                QStringLiteral("回顾区间内每日成交量的中位数，低于下限说明交易不活跃。"));
    // 18 flat bars, with the review window over days 10 to 17.
    const QVector<Bar> bars = sideways(17, 18);
    const Chart c = volumeChart(bars, 40);
    drawVolume(s.p, c, [&](int i) { return i >= 10 ? Accent : Muted; });
    const double medianY = volumeY(c, medianVolume(bars, 10, 17));
    drawDashedLevel(s.p, c.x(10) - c.slot() / 2, c.volume.right(), medianY, Up);
    drawLevelLabel(s.p, c, medianY, QStringLiteral("成交量中位数"), Up);
    // The bracket sits 10 px above the bars of the review window.
    drawBracket(s.p, c.x(10) - c.slot() / 2, c.x(17) + c.slot() / 2, c.volume.top() - 10,
                QStringLiteral("回顾区间"), Accent);
    return s.finish();
}

// The highest and the lowest price of a stretch of bars.
struct PriceSpan
{
    double high, low;
};

// Spans wicks: the highest high and lowest low from `from` to `to` inclusive.
PriceSpan wickSpan(const QVector<Bar> &bars, int from, int to)
{
    PriceSpan span{bars.at(from).high, bars.at(from).low};
    for (int i = from; i <= to; ++i) {
        span.high = std::max(span.high, bars.at(i).high);
        span.low = std::min(span.low, bars.at(i).low);
    }
    return span;
}

// The box of the accumulation screener: it measures the bodies, so a long wick does not
// widen it.
PriceSpan bodySpan(const QVector<Bar> &bars, int from, int to)
{
    // Starts from the first bar's body top and bottom, then widens to every open and close in the
    // range.
    PriceSpan span{std::max(bars.at(from).open, bars.at(from).close),
                   std::min(bars.at(from).open, bars.at(from).close)};
    for (int i = from; i <= to; ++i) {
        span.high = std::max({span.high, bars.at(i).open, bars.at(i).close});
        span.low = std::min({span.low, bars.at(i).open, bars.at(i).close});
    }
    return span;
}

// A span of a window marked on the price pane, with an arrow beside it that measures its height.
// The arrow stands right of the chart's last candle even when days follow the window: drawn
// through a candle it would hide that day, which may be the very day the picture is about. The
// box's top and bottom then run on, dotted, to the arrow's heads.
void drawRange(QPainter &p, const Chart &c, int from, int to, const PriceSpan &span,
               const QString &text)
{
    // The box runs from the left edge of the first slot to the right edge of the last.
    const double left = c.x(from) - c.slot() / 2, right = c.x(to) + c.slot() / 2;
    const double top = c.y(span.high), bottom = c.y(span.low);
    p.setPen(QPen(Accent, 1.5, Qt::DashLine));
    p.setBrush(QColor(0, 0x66, 0xCC, 20));
    p.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    p.setBrush(Qt::NoBrush);
    // 14 px right of the price pane, so the arrow never crosses a candle.
    const double arrowX = c.price.right() + 14;
    // Dotted extensions are drawn only when the box ends before the pane's right edge; if the box
    // reaches the last bar it already meets the arrow's column.
    if (right < c.price.right()) {
        p.setPen(QPen(Accent, 1, Qt::DotLine));
        p.drawLine(QPointF(right, top), QPointF(arrowX, top));
        p.drawLine(QPointF(right, bottom), QPointF(arrowX, bottom));
    }
    // Two arrows from the middle outward make one double-headed arrow, with its heads on the box's
    // top and bottom.
    drawArrow(p, QPointF(arrowX, (top + bottom) / 2), QPointF(arrowX, top), Accent);
    drawArrow(p, QPointF(arrowX, (top + bottom) / 2), QPointF(arrowX, bottom), Accent);
    // An empty text leaves the arrow without a label, as in the accumulation picture.
    if (!text.isEmpty())
        drawLabel(p, QPointF(arrowX + 8, (top + bottom) / 2), text, Accent);
}

QImage windowAmplitude()
{
    HelpSheet s(QStringLiteral("价格振幅（区间）"),
                QStringLiteral("回顾区间内最高价与最低价之差占价格的比例，越小走势越平稳。"));
    const QVector<Bar> bars = sideways(19, 22);
    // The area is 420 px wide instead of the plot's 560, which leaves room on the right for the
    // arrow and its label.
    Chart c(bars, QRectF(40, 84, 420, 246), 0.0001);
    drawCandles(s.p, c);
    // The window runs over days 13 to 21, up to the last bar, and its height includes the wicks.
    drawRange(s.p, c, 13, 21, wickSpan(bars, 13, 21), QStringLiteral("价格振幅"));
    return s.finish();
}

QImage boxAmplitude()
{
    HelpSheet s(QStringLiteral("最大区间涨跌幅"),
                QStringLiteral("回顾区间内价格上下波动的幅度不超过上限，即横盘整理。"));
    // Ten bars rising 1.5 % a day, followed by twelve flat ones.
    QVector<Bar> bars = Series(23).make(10, 85, 0.015, 0.04, 100);
    // The second run starts at the first run's last close, so the price line continues without a
    // jump.
    bars += Series(29).make(12, bars.last().close, 0.0, 0.04, 100);
    Chart c(bars, QRectF(40, 84, 420, 246), 0.0001);
    drawCandles(s.p, c);
    // The box covers the flat days 10 to 21 and measures bodies only.
    drawRange(s.p, c, 10, 21, bodySpan(bars, 10, 21), QStringLiteral("区间涨跌幅 ≤ 上限"));
    return s.finish();
}

// One day's candle with the formula of a daily ratio; both ratios are taken against
// the day's open.
QImage dailyRatio(const QString &title, const QString &caption, bool amplitude)
{
    HelpSheet s(title, caption);
    const QRectF area = HelpSheet::plot();
    // Maps prices 90 to 125 onto the plot's height. For example, the open at 100 lies 10 / 35 ×
    // 246 ≈ 70 px above the bottom.
    auto y = [&](double v) { return area.bottom() - (v - 90) / 35 * area.height(); };
    // With these values, amplitude is (118 − 96) / 100 = 22 % and change is (112 − 100) / 100 = 12
    // %.
    const double open = 100, close = 112, high = 118, low = 96;
    const double x = area.left() + 150;
    drawWick(s.p, x, y(high), y(low), QPen(Up, 2));
    // The body runs from the close down to the open; close is above open, so it is red.
    fillMark(s.p, QRectF(x - 22, y(close), 44, y(open) - y(close)), Up);
    const QList<QPair<QString, double>> levels = {
        {QStringLiteral("最高价"), high}, {QStringLiteral("收盘价"), close},
        {QStringLiteral("开盘价"), open}, {QStringLiteral("最低价"), low}};
    // For each of the four prices, a dotted guide runs from 90 px left of the candle to 30 px
    // right of it, with its name right-aligned at the guide's left end.
    for (const auto &level : levels) {
        s.p.setPen(QPen(Muted, 1, Qt::DotLine));
        s.p.drawLine(QPointF(x - 90, y(level.second)), QPointF(x + 30, y(level.second)));
        drawLabel(s.p, QPointF(x - 92, y(level.second)), level.first, SubText,
                  Qt::AlignRight | Qt::AlignVCenter, 13);
    }
    const double arrowX = x + 50;
    // Amplitude gets a double-headed arrow spanning low to high; change gets one arrow from open
    // to close.
    if (amplitude) {
        drawArrow(s.p, QPointF(arrowX, y((high + low) / 2)), QPointF(arrowX, y(high)), Accent);
        drawArrow(s.p, QPointF(arrowX, y((high + low) / 2)), QPointF(arrowX, y(low)), Accent);
    } else {
        drawArrow(s.p, QPointF(arrowX, y(open)), QPointF(arrowX, y(close)), Up);
    }
    s.p.setPen(TextColor);
    s.p.setFont(font(18, true));
    const QString formula = amplitude ? QStringLiteral("振幅 = (最高价 − 最低价) ÷ 开盘价")
                                      : QStringLiteral("涨跌幅 = (收盘价 − 开盘价) ÷ 开盘价");
    // The formula wraps within 300 px right of the candle.
    s.p.drawText(QRectF(area.left() + 260, area.top() + 60, 300, 120),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, formula);
    return s.finish();
}

QImage marketCategory()
{
    HelpSheet s(QStringLiteral("饰品分类"),
                QStringLiteral("按名称把饰品分为六类；选择一类后，只在该类中分析。"));
    // Seven chips in four columns make two rows; chip 3 is shown selected.
    drawChips(s.p, QRectF(60, 110, 520, 200),
              {QStringLiteral("全部饰品"), QStringLiteral("武器"), QStringLiteral("印花"),
               QStringLiteral("匕首"), QStringLiteral("手套"), QStringLiteral("武器箱"),
               QStringLiteral("其它")},
              {3}, 4);
    return s.finish();
}

QImage marketWear()
{
    HelpSheet s(QStringLiteral("磨损度过滤"),
                QStringLiteral("武器、匕首和手套可按磨损等级过滤，多选时满足任一即可。"));
    // Six chips in three columns make two rows; chips 1 and 3 are both selected to show that
    // several grades may be picked.
    drawChips(s.p, QRectF(60, 100, 520, 110),
              {QStringLiteral("不限"), QStringLiteral("崭新出厂"), QStringLiteral("略有磨损"),
               QStringLiteral("久经沙场"), QStringLiteral("破损不堪"), QStringLiteral("战痕累累")},
              {1, 3}, 3);
    const QRectF bar(60, 250, 520, 16);
    // A horizontal green to amber to red gradient across the bar, from wear 0.00 at its left end
    // to 1.00 at its right end.
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, QColor(0x2E, 0xBD, 0x85));
    gradient.setColorAt(0.5, QColor(0xF0, 0xB9, 0x0B));
    gradient.setColorAt(1, QColor(0xF6, 0x46, 0x5D));
    s.p.setPen(Qt::NoPen);
    s.p.setBrush(gradient);
    s.p.drawRoundedRect(bar, 8, 8);
    s.p.setBrush(Qt::NoBrush);
    s.p.setPen(SubText);
    s.p.setFont(font(13));
    s.p.drawText(QRectF(60, 272, 200, 20), Qt::AlignLeft, QStringLiteral("磨损 0.00"));
    s.p.drawText(QRectF(380, 272, 200, 20), Qt::AlignRight, QStringLiteral("1.00"));
    return s.finish();
}

QImage marketSearch()
{
    HelpSheet s(QStringLiteral("全局模糊搜索"),
                QStringLiteral("在全部数据中按名称片段查找，不受分类与磨损过滤影响。"));
    const QRectF box(60, 92, 520, 44);
    s.p.setPen(QPen(QColor(0x00, 0x78, 0xD4), 1.5));
    s.p.setBrush(Qt::white);
    // A corner radius of 22 on a 44 px tall box makes a pill shape.
    s.p.drawRoundedRect(box, 22, 22);
    s.p.setBrush(Qt::NoBrush);
    s.p.setPen(QPen(SubText, 2));
    // A magnifier: a circle near the box's left end with a short diagonal handle.
    s.p.drawEllipse(QPointF(box.left() + 26, box.center().y() - 2), 8, 8);
    s.p.drawLine(QPointF(box.left() + 32, box.center().y() + 4), QPointF(box.left() + 38, box.center().y() + 10));
    s.p.setPen(TextColor);
    s.p.setFont(font(16));
    s.p.drawText(box.adjusted(52, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("多普勒"));
    // Four result rows share 180 px, so each is 45 px high.
    drawListRows(s.p, QRectF(60, 148, 520, 180),
                 {{QStringLiteral("爪子刀（★） | 多普勒 (崭新出厂)"), QStringLiteral("¥ 5,230.00")},
                  {QStringLiteral("蝴蝶刀（★） | 多普勒 (崭新出厂)"), QStringLiteral("¥ 9,860.00")},
                  {QStringLiteral("折叠刀（★） | 多普勒 (略有磨损)"), QStringLiteral("¥ 1,420.00")},
                  {QStringLiteral("弯刀（★） | 多普勒 (崭新出厂)"), QStringLiteral("¥ 1,080.00")}});
    return s.finish();
}

QImage coreVolumeRank()
{
    HelpSheet s(QStringLiteral("成交量总览"),
                QStringLiteral("按分析日的成交量从高到低排列，快速找到最活跃的饰品。"));
    const QList<int> volumes = {980, 860, 720, 610, 480, 350};
    const QRectF area = HelpSheet::plot().adjusted(0, 4, 0, -4);
    // Six equal rows across the trimmed plot area.
    const double row = area.height() / volumes.size();
    for (int i = 0; i < volumes.size(); ++i) {
        const QRectF line(area.left(), area.top() + i * row, area.width(), row);
        // The top three ranks are drawn in accent, the rest in grey.
        s.p.setPen(i < 3 ? Accent : SubText);
        s.p.setFont(font(16, true));
        s.p.drawText(QRectF(line.left(), line.top(), 40, line.height()), Qt::AlignCenter,
                     QString::number(i + 1));
        s.p.setFont(font(15));
        s.p.setPen(TextColor);
        s.p.drawText(QRectF(line.left() + 44, line.top(), 110, line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("饰品 %1").arg(QChar('A' + i)));
        // 230 px of each row are kept for the rank, name and number, and the bar scales the rest
        // against 1000. For example, 980 gives (560 − 230) × 0.98 = 323.4 px.
        const double width = (line.width() - 230) * volumes.at(i) / 1000.0;
        s.p.fillRect(QRectF(line.left() + 160, line.center().y() - 10, width, 20),
                     i < 3 ? Accent : Muted);
        s.p.setPen(SubText);
        // The number sits 6 px right of its bar's end.
        s.p.drawText(QRectF(line.left() + 166 + width, line.top(), 70, line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::number(volumes.at(i)));
    }
    return s.finish();
}

QImage coreAccumulation()
{
    HelpSheet s(QStringLiteral("吸筹信号分析（当日倍增）"),
                QStringLiteral("价格平稳而分析日成交量成倍放大，可能有资金在悄悄吸筹。"));
    // 22 flat bars, with the last raised to 3.2 times the base volume.
    const QVector<Bar> bars = withVolumeSpike(31, 22, 3.2);
    // Room right of the signal day for the arrow that measures the box.
    Chart c(bars, HelpSheet::plot().adjusted(0, 26, -20, 0), 0.45);
    drawCandles(s.p, c);
    // Only the signal day, the last bar, is red.
    drawVolume(s.p, c, [&](int i) { return i == bars.size() - 1 ? Up : Muted; });
    // The label's right edge sits one slot left of the signal day's centre and its top 10 px below
    // that bar's top, so it stays clear of the bar.
    drawLabel(s.p, QPointF(c.x(21) - c.slot(), c.volumeTop(21) + 10), QStringLiteral("当日倍增"),
              Up, Qt::AlignRight | Qt::AlignTop);
    // The box covers the bodies of days 14 to 20, the seven days before the signal day, with no
    // text beside its arrow.
    drawRange(s.p, c, 14, 20, bodySpan(bars, 14, 20), QString());
    return s.finish();
}

// The interval screener's picture: a few days before the observation window, the window
// itself, which ends on the analysis day, and two days after it.
constexpr int AnomalyWindowFirst = 4;
constexpr int AnomalyWindowLast = 17;
// With the window at 4 to 17 of 20 bars, four days precede it and two follow it.
constexpr int AnomalyBarCount = 20;
// The listing threshold: a day is marked when its volume is at least this many times the window
// mean.
constexpr double AnomalyMultiple = 2.0;

// Quiet days with two busy ones: one busy day alone would hide that every day of the window
// is judged, not only the last.
QVector<Bar> anomalySeries()
{
    // The base volumes run from 60 to 140.
    QVector<Bar> bars = sideways(37, AnomalyBarCount);
    // Indices 8 and 14 are the window's fifth and eleventh days.
    bars[AnomalyWindowFirst + 4].volume = 330;
    bars[AnomalyWindowFirst + 10].volume = 285;
    // Whole numbers, as the screener counts trades.
    for (Bar &bar : bars)
        bar.volume = std::round(bar.volume);
    // Whole volumes keep the int conversion in anomalyWindow() exact.
    return bars;
}

// The days the screener lists: measured against the mean of the whole window, their own
// volume included.
QList<int> anomalyDays(const QVector<Bar> &bars)
{
    // For example, twelve days at 100 plus two at 330 and 285 would give a mean of 1815 / 14 ≈
    // 129.6 and a threshold of about 259.3, so both busy days would be listed.
    const double mean = averageVolume(bars, AnomalyWindowFirst, AnomalyWindowLast);
    QList<int> days;
    for (int i = AnomalyWindowFirst; i <= AnomalyWindowLast; ++i) {
        // A ratio exactly equal to the multiple counts as a hit.
        if (bars.at(i).volume / mean >= AnomalyMultiple)
            days.append(i);
    }
    return days;
}

QImage coreVolumeAnomaly()
{
    HelpSheet s(QStringLiteral("区间成交量倍增"),
                QStringLiteral("区间内每一天都与区间日均成交量相比，达到倍数的日子都列为异动日。"));
    const QVector<Bar> bars = anomalySeries();
    const QList<int> marked = anomalyDays(bars);
    const QRectF area = HelpSheet::plot().adjusted(0, 22, 0, 0);
    // A share near 1 leaves no useful price pane; the volume pane is replaced on the next line.
    Chart c(bars, area, 0.999);
    // Room above the bars for the window's bracket below the analysis date's label.
    c.volume = area.adjusted(0, 26, 0, 0);
    const auto inWindow = [](int i) { return i >= AnomalyWindowFirst && i <= AnomalyWindowLast; };
    // Listed days are red; the other window days are muted, and days outside the window are muted
    // and faded.
    drawVolume(s.p, c, [&](int i) { return marked.contains(i) ? Up : faded(Muted, !inWindow(i)); });

    const double left = c.x(AnomalyWindowFirst) - c.slot() / 2;
    const double right = c.x(AnomalyWindowLast) + c.slot() / 2;
    const double mean = averageVolume(bars, AnomalyWindowFirst, AnomalyWindowLast);
    const double meanY = volumeY(c, mean);
    // The threshold line sits at the mean times the multiple, so every red bar reaches it.
    const double thresholdY = volumeY(c, mean * AnomalyMultiple);
    drawDashedLevel(s.p, left, right, meanY, Accent);
    drawDashedLevel(s.p, left, right, thresholdY, Up);
    // The days before the window stand about as high as its mean, so the labels sit just above
    // the lines' left ends, clear of those days' bars.
    drawLabel(s.p, QPointF(left - 4, meanY - 4), QStringLiteral("区间日均量"), Accent,
              Qt::AlignRight | Qt::AlignBottom);
    drawLabel(s.p, QPointF(left - 4, thresholdY - 4), QStringLiteral("2 倍日均量"), Up,
              Qt::AlignRight | Qt::AlignBottom);
    // Each listed day gets its own small label just above its bar.
    for (int i : marked) {
        drawLabel(s.p, QPointF(c.x(i), c.volumeTop(i) - 4), QStringLiteral("异动日"), Up,
                  Qt::AlignHCenter | Qt::AlignBottom, 13);
    }
    // The bracket sits 14 px above the pane, within the 26 px kept free above the bars.
    drawBracket(s.p, left, right, c.volume.top() - 14, QStringLiteral("观察区间"), Accent);
    // The analysis-date line falls on the right edge of the window's last day.
    drawAnalysisDate(s.p, c, AnomalyWindowLast);
    return s.finish();
}

// A red K-line on more than 200 trades, over the variables the help lists.
const QString CustomFilterFormula = QStringLiteral("C > O and V > 200");

// Rows as the custom filter dialog makes them: its field and comparison texts, the numbers as
// typed (percentages in percent).
const QList<PictureGenerator::ConditionRow> CustomFilterRows = {
    {QStringLiteral("收盘价(C)"), QStringLiteral("大于"), QStringLiteral("30")},
    {QStringLiteral("成交量(V)"), QStringLiteral("大于"), QStringLiteral("100")},
    {QStringLiteral("涨跌幅(%)"), QStringLiteral("区间内"), QStringLiteral("2 至 15")},
};

// One of the dialog's two modes: a card headed by its choice's text, with a note below.
QRectF drawModeCard(QPainter &p, const QRectF &card, const QString &mode, const QString &note,
                    const QColor &color)
{
    // Draws the card's border and colour tick, the mode's title at the top and the note at the
    // bottom.
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 10, 10);
    p.fillRect(QRectF(card.left() + 16, card.top() + 16, 4, 16), color);
    p.setBrush(Qt::NoBrush);
    p.setPen(color);
    p.setFont(font(16, true));
    p.drawText(QRectF(card.left() + 28, card.top() + 8, card.width() - 40, 32),
               Qt::AlignLeft | Qt::AlignVCenter, mode);
    p.setPen(SubText);
    p.setFont(font(13));
    p.drawText(QRectF(card.left() + 14, card.bottom() - 36, card.width() - 28, 28),
               Qt::AlignLeft | Qt::AlignVCenter, note);
    // Returns the space between header and note: 12 px in from each side, 46 px from the top and
    // 42 px from the bottom. For the 330 x 250 rows card that is 306 x 162.
    return card.adjusted(12, 46, -12, -42);
}

QImage coreCustomFilter()
{
    HelpSheet s(QStringLiteral("自定义筛选"),
                QStringLiteral("条件行与公式二选一，满足规则的饰品进入结果。"));
    // The rows card spans x 30 to 360 and the formula card x 400 to 610, which leaves a 40 px gap
    // between them.
    const QRectF rowsCard(30, 80, 330, 250);
    const QRectF formulaCard(400, 80, 210, 250);

    const QRectF rowsArea = drawModeCard(s.p, rowsCard, QStringLiteral("下拉设置筛选"),
                                         QStringLiteral("每一行都满足才入选"), Accent);
    QList<QPair<QString, QString>> rows;
    // Each row's value is the comparison text, two spaces, then the typed numbers.
    for (const PictureGenerator::ConditionRow &row : CustomFilterRows)
        rows.append({row.field, row.comparison + QStringLiteral("  ") + row.values});
    drawListRows(s.p, rowsArea, rows);

    const QRectF formulaArea = drawModeCard(s.p, formulaCard, QStringLiteral("公式设置筛选"),
                                            QStringLiteral("公式不为 0 即入选"), Purple);
    // A dark 64 px box 8 px below the card's header stands for the formula editor.
    const QRectF editor(formulaArea.left(), formulaArea.top() + 8, formulaArea.width(), 64);
    s.p.setPen(Qt::NoPen);
    s.p.setBrush(QColor(0x1E, 0x1E, 0x1E));
    s.p.drawRoundedRect(editor, 6, 6);
    s.p.setBrush(Qt::NoBrush);
    s.p.setPen(QColor(0xD4, 0xD4, 0xD4));
    s.p.setFont(font(15, true));
    s.p.drawText(editor.adjusted(12, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, CustomFilterFormula);

    // The two modes are alternatives: a rule is either the rows or the formula.
    const QPointF between((rowsCard.right() + formulaCard.left()) / 2, rowsCard.center().y());
    // A 32 px disc centred in the gap at x 380, half way down the cards.
    s.p.setPen(QPen(Muted, 1.5));
    s.p.setBrush(Qt::white);
    s.p.drawEllipse(between, 16, 16);
    s.p.setBrush(Qt::NoBrush);
    s.p.setPen(SubText);
    s.p.setFont(font(15, true));
    s.p.drawText(QRectF(between - QPointF(16, 16), QSizeF(32, 32)), Qt::AlignCenter, QStringLiteral("或"));
    return s.finish();
}

QImage aiDiagnosis()
{
    HelpSheet s(QStringLiteral("AI 走势诊断"),
                QStringLiteral("为选中的饰品生成一份文字诊断：走势、信号与操作区间。"));
    // A fixed mock of the diagnosis window: a verdict badge, three signal rows and a price range.
    const QRectF card(60, 88, 520, 236);
    s.p.setPen(QPen(QColor(0xEA, 0xEC, 0xEF), 1));
    s.p.setBrush(QColor(0xF4, 0xF6, 0xF9));
    s.p.drawRoundedRect(card, 10, 10);
    s.p.setPen(QPen(QColor(0xF3, 0xE0, 0xB5), 1));
    s.p.setBrush(QColor(0xFF, 0xF9, 0xE6));
    s.p.drawRoundedRect(QRectF(card.left() + 20, card.top() + 18, 84, 32), 6, 6);
    s.p.setPen(QColor(0xF0, 0xB9, 0x0B));
    s.p.setFont(font(16, true));
    s.p.drawText(QRectF(card.left() + 20, card.top() + 18, 84, 32), Qt::AlignCenter, QStringLiteral("观望"));
    // The three tags of the diagnosis window, in its own words.
    const QList<QPair<QString, QColor>> signals_ = {
        {QStringLiteral("价格波动速度"), Up}, {QStringLiteral("支撑与阻力位"), Up},
        {QStringLiteral("社区舆情情绪"), QColor(0x2E, 0x7C, 0xFF)}};
    for (int i = 0; i < signals_.size(); ++i) {
        const double top = card.top() + 70 + i * 44;
        s.p.fillRect(QRectF(card.left() + 20, top, 4, 30), signals_.at(i).second);
        s.p.setPen(signals_.at(i).second);
        s.p.setFont(font(15, true));
        s.p.drawText(QRectF(card.left() + 34, top, 110, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     signals_.at(i).first);
        // Placeholder bars shorten by 70 px per row: 300, 230 and 160 px.
        s.p.fillRect(QRectF(card.left() + 150, top + 11, 300 - i * 70, 8), QColor(0xE4, 0xE7, 0xED));
    }
    s.p.setPen(Purple);
    s.p.setFont(font(18, true));
    s.p.drawText(QRectF(card.left() + 330, card.top() + 18, 170, 32), Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("¥ 95 ~ 105"));
    return s.finish();
}

QImage backtest()
{
    HelpSheet s(QStringLiteral("高级历史回测"),
                QStringLiteral("按吸筹信号逐日回放买入与卖出，统计收益、胜率与回撤。"));
    const QRectF area = HelpSheet::plot().adjusted(0, 10, 0, -10);
    Series series(41);
    // 40 bars rising about 0.6 % a day; only their closes are drawn, as a line.
    QVector<Bar> bars = series.make(40, 100, 0.006, 0.05, 100);
    // A volume share near zero gives the curve the whole height.
    Chart c(bars, area, 0.0001);
    QPainterPath curve;
    for (int i = 0; i < bars.size(); ++i) {
        const QPointF point(c.x(i), c.y(bars.at(i).close));
        if (i == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    s.p.setPen(QPen(Accent, 2.5));
    s.p.drawPath(curve);
    // Buy markers sit 16 px below the close and point up; sell markers sit 16 px above and point
    // down. Each is recorded as a mark.
    auto marker = [&](int i, bool buy) {
        const QPointF at(c.x(i), c.y(bars.at(i).close) + (buy ? 16 : -16));
        QPolygonF triangle;
        if (buy)
            triangle << at + QPointF(0, -8) << at + QPointF(-7, 5) << at + QPointF(7, 5);
        else
            triangle << at + QPointF(0, 8) << at + QPointF(-7, -5) << at + QPointF(7, -5);
        s.p.setPen(Qt::NoPen);
        s.p.setBrush(buy ? Up : Down);
        s.p.drawPolygon(triangle);
        noteMark(triangle.boundingRect());
    };
    // Buys at 4, 17 and 28 and sells at 12, 24 and 37 alternate, each sale after a purchase.
    for (int i : {4, 17, 28})
        marker(i, true);
    for (int i : {12, 24, 37})
        marker(i, false);
    s.p.setBrush(Qt::NoBrush);
    drawLabel(s.p, QPointF(area.left(), area.top()), QStringLiteral("▲ 买入  ▼ 卖出"), SubText,
              Qt::AlignLeft | Qt::AlignTop);
    return s.finish();
}

QImage klineChart()
{
    HelpSheet s(QStringLiteral("实时 K 线图表"),
                QStringLiteral("K 线、均线与成交量同屏显示，可拖动、缩放并查看每天的数据。"));
    const QVector<Bar> bars = Series(43).make(40, 60, 0.003, 0.07, 100);
    Chart c(bars, HelpSheet::plot());
    drawCandles(s.p, c);
    drawVolume(s.p, c, [&](int i) { return bars.at(i).close >= bars.at(i).open ? Up : Down; });
    // A 5-day average in amber and a 10-day average in purple.
    for (const auto &ma : {qMakePair(5, QColor(0xF0, 0xB9, 0x0B)), qMakePair(10, Purple)}) {
        QPainterPath path;
        // Each average starts at the first bar with a full window. For example, the 5-day line
        // starts at bar 4, the mean of closes 0 to 4.
        for (int i = ma.first - 1; i < bars.size(); ++i) {
            double sum = 0;
            for (int k = i - ma.first + 1; k <= i; ++k)
                sum += bars.at(k).close;
            const QPointF point(c.x(i), c.y(sum / ma.first));
            if (i == ma.first - 1)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        s.p.setPen(QPen(ma.second, 1.8));
        s.p.drawPath(path);
    }
    return s.finish();
}

QImage favorites()
{
    HelpSheet s(QStringLiteral("我的收藏夹"),
                QStringLiteral("收藏关注的饰品，随时查看收藏以来的价格变化。"));
    QPainterPath star;
    const QPointF center(120, 200);
    // Ten points alternate between radius 60 and 26, 36° apart, starting straight up, which makes
    // a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? 26 : 60;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point = center + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    s.p.setPen(QPen(QColor(0xE6, 0xA7, 0x00), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    s.p.setBrush(QColor(0xFF, 0xC8, 0x3D));
    s.p.drawPath(star);
    s.p.setBrush(Qt::NoBrush);
    drawListRows(s.p, QRectF(220, 100, 370, 200),
                 {{QStringLiteral("饰品 A"), QStringLiteral("+12.40%")},
                  {QStringLiteral("饰品 B"), QStringLiteral("+3.15%")},
                  {QStringLiteral("饰品 C"), QStringLiteral("-4.80%")},
                  {QStringLiteral("饰品 D"), QStringLiteral("+0.95%")}});
    return s.finish();
}

// The product logo: rising candles on a blue tile.
QImage logo(int size)
{
    // Drawn in a 256-unit space scaled to `size`, so the 64 px logo is the same drawing at a
    // quarter of the scale.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient gradient(0, 0, 256, 256);
    gradient.setColorAt(0, QColor(0x00, 0x9C, 0xF5));
    gradient.setColorAt(1, QColor(0x00, 0x57, 0xD9));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 56, 56);

    p.setBrush(Qt::white);
    // Three white candles, each placed higher than the one before.
    const struct { double x, top, bottom, wickTop, wickBottom; } candles[] = {
        {64, 142, 190, 124, 204}, {112, 110, 164, 92, 180}, {160, 76, 138, 58, 150}};
    for (const auto &c : candles) {
        p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x, c.wickTop), QPointF(c.x, c.wickBottom));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(c.x - 16, c.top, 32, c.bottom - c.top), 6, 6);
    }
    // A yellow trend line rising to the upper right, with a filled arrowhead at its end.
    p.setPen(QPen(QColor(0xFF, 0xD5, 0x4F), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath trend;
    trend.moveTo(44, 214);
    trend.lineTo(110, 200);
    trend.lineTo(212, 70);
    p.drawPath(trend);
    p.setBrush(QColor(0xFF, 0xD5, 0x4F));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(222, 56), QPointF(188, 68), QPointF(214, 92)}));
    return image;
}

// The default avatar: a person on a light grey disc.
QImage avatar()
{
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, 160, 160));
    // Everything after this is clipped to the disc, so the body's ellipse, which reaches y 204, is
    // cut off at the disc's edge.
    p.setClipPath(disc);
    p.fillRect(image.rect(), QColor(0xE9, 0xEC, 0xEF));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xAD, 0xB5, 0xBD));
    p.drawEllipse(QPointF(80, 62), 30, 30);
    p.drawEllipse(QRectF(28, 104, 104, 100));
    return image;
}

// The picture beside the WeChat login: two chat bubbles on a green tile.
QImage chatTile()
{
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x07, 0xC1, 0x60));
    p.drawRoundedRect(QRectF(4, 4, 152, 152), 34, 34);
    // Each bubble is an ellipse joined with a small triangular tail, filled white with a green
    // outline, and has two eyes 18 % of its width either side of centre.
    auto bubble = [&](const QRectF &rect, const QPointF &tail, const QColor &eye) {
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0x07, 0xC1, 0x60), 4));
        QPainterPath path;
        path.addEllipse(rect);
        QPainterPath tip;
        tip.moveTo(tail);
        tip.lineTo(rect.center().x() - rect.width() * 0.12, rect.bottom() - 8);
        tip.lineTo(rect.center().x() - rect.width() * 0.32, rect.bottom() - 14);
        tip.closeSubpath();
        // Joining the two paths first gives one outline around both, with no stroke where the tail
        // meets the ellipse.
        p.drawPath(path.united(tip));
        p.setPen(Qt::NoPen);
        p.setBrush(eye);
        const double r = rect.width() * 0.06;
        p.drawEllipse(QPointF(rect.center().x() - rect.width() * 0.18, rect.center().y() - 2), r, r);
        p.drawEllipse(QPointF(rect.center().x() + rect.width() * 0.18, rect.center().y() - 2), r, r);
    };
    bubble(QRectF(22, 34, 84, 68), QPointF(36, 112), QColor(0x07, 0x8C, 0x47));
    bubble(QRectF(64, 68, 74, 60), QPointF(124, 138), QColor(0x07, 0x8C, 0x47));
    return image;
}

// Built on the first call and kept for the program's life. Keys are resource paths; each value
// draws a fresh image every time it is called.
const QHash<QString, std::function<QImage()>> &pictures()
{
    static const QHash<QString, std::function<QImage()>> table = {
        {QStringLiteral("Trevano.png"), [] { return logo(256); }},
        {QStringLiteral("Trevano.ico"), [] { return logo(64); }},
        {QStringLiteral("user.png"), avatar},
        {QStringLiteral("weixin.png"), chatTile},
        {QStringLiteral("images/m_volumerank_MinVolume.png"), minVolume},
        {QStringLiteral("images/m_volumerank_MinPirce.png"), minPrice},
        {QStringLiteral("images/m_advantageK_Days.png"), advantageDays},
        {QStringLiteral("images/m_accumulate_Days.png"), accumulateDays},
        {QStringLiteral("images/m_accumulate_Mutiple.png"), volumeMultiple},
        {QStringLiteral("images/m_accumulate_PriceAmplitude.png"), windowAmplitude},
        {QStringLiteral("images/m_accumulate_MidVolume.png"), midVolume},
        {QStringLiteral("images/m_accumulate_BoxAmplitude.png"), boxAmplitude},
        {QStringLiteral("images/m_price_change.png"),
         [] {
             return dailyRatio(QStringLiteral("涨跌幅"),
                               QStringLiteral("一天内收盘价相对开盘价的变化比例，涨为红、跌为绿。"),
                               false);
         }},
        {QStringLiteral("images/m_price_amplitude.png"),
         [] {
             return dailyRatio(QStringLiteral("价格振幅"),
                               QStringLiteral("一天内最高价与最低价之差占开盘价的比例。"), true);
         }},
        {QStringLiteral("images/m_basic_end_date.png"), endDate},
        {QStringLiteral("images/m_market_category.png"), marketCategory},
        {QStringLiteral("images/m_market_wear.png"), marketWear},
        {QStringLiteral("images/m_market_search.png"), marketSearch},
        {QStringLiteral("images/m_core_volumerank.png"), coreVolumeRank},
        {QStringLiteral("images/m_core_advantage_k.png"), coreAdvantage},
        {QStringLiteral("images/m_core_accumulation.png"), coreAccumulation},
        {QStringLiteral("images/m_core_volume_anomaly.png"), coreVolumeAnomaly},
        {QStringLiteral("images/m_core_custom_filter.png"), coreCustomFilter},
        {QStringLiteral("images/m_adv_ai_diagnosis.png"), aiDiagnosis},
        {QStringLiteral("images/m_adv_backtest.png"), backtest},
        {QStringLiteral("images/m_adv_kline_chart.png"), klineChart},
        {QStringLiteral("images/m_adv_favorites.png"), favorites},
    };
    return table;
}

} // namespace

namespace PictureGenerator {

QImage draw(const QString &name)
{
    const auto &table = pictures();
    const auto it = table.constFind(name);
    // An unknown name gives a null image.
    return it == table.constEnd() ? QImage() : (*it)();
}

QStringList formulas()
{
    // The same formula text the custom-filter picture shows in its editor box.
    return {CustomFilterFormula};
}

QList<ConditionRow> conditionRows()
{
    // The same rows the custom-filter picture lists.
    return CustomFilterRows;
}

AnomalyWindow anomalyWindow()
{
    const QVector<Bar> bars = anomalySeries();
    AnomalyWindow window;
    window.multiple = AnomalyMultiple;
    for (int i = AnomalyWindowFirst; i <= AnomalyWindowLast; ++i)
        window.volumes.append(int(bars.at(i).volume));
    for (int day : anomalyDays(bars))
        window.marked.append(day - AnomalyWindowFirst);
    return window;
}

Layout layout(const QString &name)
{
    Layout result;
    // The draw helpers record into `result` while the picture is drawn, and the image itself is
    // thrown away. The pointer is shared by the whole file, so only one layout() may run at a
    // time.
    recording = &result;
    draw(name);
    // Resets the pointer so later draw() calls record nothing.
    recording = nullptr;
    return result;
}

bool write(const QString &name, const QString &path)
{
    const QImage image = draw(name);
    // Fails for a name that is not in the table.
    if (image.isNull())
        return false;
    // The image format comes from the path's suffix.
    QImageWriter writer(path, QFileInfo(path).suffix().toLatin1());
    // Converted from the premultiplied format the pictures are painted in to straight ARGB32
    // before writing.
    return writer.write(image.convertToFormat(QImage::Format_ARGB32));
}

} // namespace PictureGenerator
