/*
 * Draws a ChartData as a picture, for the chart image of a report. paintChart works in fixed
 * picture units of kChartPictureWidth by kChartPictureHeight and scales them onto the target area.
 * It measures the title, the legend and the tick labels first, because their sizes decide where
 * the plot rectangle lies. Only then does it draw the grid, the ticks, the levels, the series and
 * the legend. chartImage paints onto an RGB32 image at a resolution factor, and writeChartPicture
 * encodes that image as JPEG.
 */
#include "graphs/ChartPicture.h"

#include "graphs/ChartStyle.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

using chartstyle::chartFont;

// Length of a tick mark in picture units; the tick labels are also offset from the axis by it.
constexpr double kTickLength = 4;

QString dateLabel(double seconds, bool hours) {
    // Rounds to the nearest whole second and reads it in UTC. An hour-labelled chart shows only
    // the time, because timeChartData then puts the date in the axis title.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::llround(seconds)), Qt::UTC);
    return t.toString(hours ? QStringLiteral("HH:mm") : QStringLiteral("yyyy/MM/dd"));
}

// Tick positions at multiples of `step` within lower … upper.
std::vector<double> stepTicks(double lower, double upper, double step) {
    std::vector<double> ticks;
    // Returns no ticks for a step that is zero, negative or NaN, for an empty or inverted range,
    // or for more than 200 ticks, which bounds the loop.
    if (!(step > 0) || !(upper > lower) || (upper - lower) / step > 200)
        return ticks;
    // The 1e-9 tolerance keeps an end that lies exactly on a multiple despite rounding. A value
    // near zero is snapped to 0.0 so that no "-0" label appears. Example: lower 0.3, upper 2.1,
    // step 0.5 gives k from 1 to 4, so the ticks are 0.5, 1.0, 1.5 and 2.0.
    for (double k = std::ceil(lower / step - 1e-9); k * step <= upper + step * 1e-9; k += 1)
        ticks.push_back(std::abs(k * step) < step * 1e-9 ? 0.0 : k * step);
    return ticks;
}

// Labels of the date axis: whole days (weeks, months …) from two days on,
// otherwise whole hours.
std::vector<double> timeTicks(const ChartData& c) {
    // Dates are used unless the chart asks for hours over a span shorter than two days. When
    // dateTicks yields nothing, the code falls through to hour steps.
    if (!c.hourLabels || c.xUpper - c.xLower >= 2 * kSecondsPerDay) {
        const std::vector<double> days = dateTicks(c.xLower, c.xUpper, 10);
        if (!days.empty())
            return days;
    }
    // Takes the finest hour step that leaves at most timeTickCount + 2 ticks. Example: a span of
    // about 25 hours with timeTickCount 6 allows 8 ticks. Steps of 1, 2 and 3 hours give 26, 13
    // and 9 ticks, so the 4-hour step (7 ticks) is chosen.
    for (const double hours : {1.0, 2.0, 3.0, 4.0, 6.0, 12.0, 24.0}) {
        const std::vector<double> t = stepTicks(c.xLower, c.xUpper, hours * 3600);
        if (static_cast<int>(t.size()) <= c.timeTickCount + 2)
            return t;
    }
    // Whole days, when no hour step in the list is sparse enough.
    return stepTicks(c.xLower, c.xUpper, kSecondsPerDay);
}

QString numberLabel(double v, double step) {
    // Picks the fewest decimals, up to four, that show the step as a whole number. A step of 0.25
    // gives two decimals, so 0.5 is written "0.50". QLocale supplies the decimal separator.
    int decimals = 0;
    while (decimals < 4 &&
           std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return QLocale().toString(v, 'f', decimals);
}

void drawDiamond(QPainter& p, const QPointF& at, double size) {
    const double h = size / 2;
    // A filled diamond that is `size` wide and `size` high, centred on the point.
    const QPointF points[4] = {{at.x(), at.y() - h}, {at.x() + h, at.y()}, {at.x(), at.y() + h}, {at.x() - h, at.y()}};
    p.drawPolygon(points, 4);
}

}  // namespace

void paintChart(QPainter& p, const QRectF& area, const ChartData& c) {
    const double W = kChartPictureWidth;
    const double H = kChartPictureHeight;
    // All drawing below is in picture units, so the layout is the same at any output resolution.
    // The final restore undoes the translate and scale.
    p.save();
    p.translate(area.topLeft());
    p.scale(area.width() / W, area.height() / H);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(QRectF(0, 0, W, H), Qt::white);

    // Title.
    p.setPen(Qt::black);
    p.setFont(chartFont(20));
    const double titleHeight = QFontMetricsF(p.font()).height() + 6;
    p.drawText(QRectF(0, 2, W, titleHeight), Qt::AlignCenter, c.title);

    // Legend on the right: its title, then an entry per series and level.
    const QFont legendFont = chartFont(12);
    const QFontMetricsF lm(legendFont);
    const QString legendTitle =
        c.kind == ChartKind::Time ? QStringLiteral("Node Locations:") : QStringLiteral("Reading  Dates: ");
    const double iconWidth = c.kind == ChartKind::Length ? 15 : 22;
    // The legend is as wide as its widest line: the title, or an icon, a gap, the text and a
    // margin. It is capped at 35% of the picture, and longer names are elided when drawn.
    double legendWidth = lm.horizontalAdvance(legendTitle);
    for (const ChartSeries& s : c.series)
        legendWidth = std::max(legendWidth, iconWidth + 6 + lm.horizontalAdvance(s.name) + 10);
    for (const ChartLevel& l : c.levels)
        legendWidth = std::max(legendWidth, iconWidth + 6 + lm.horizontalAdvance(l.name) + 10);
    legendWidth = std::min(legendWidth, W * 0.35);
    const double legendLeft = W - legendWidth - 10;

    // Axes: the labels' room on each side.
    const QFont tickFont = chartFont(13);
    const QFont labelFont = chartFont(15);
    const QFontMetricsF tm(tickFont);
    const QFontMetricsF am(labelFont);
    const bool ownAxis = !c.ownAxisLabel.isEmpty();

    // The value ranges: the scale with a little room, widened for the levels.
    auto [yLo, yHi] = paddedRange(c.scale.minimum, c.scale.maximum);
    std::vector<double> levelValues;
    for (const ChartLevel& l : c.levels)
        levelValues.push_back(l.value);
    // The scale gets 2% room at each end and is then widened to hold every level. A range that is
    // still empty is given a width of one.
    std::tie(yLo, yHi) = rangeWithLevels(yLo, yHi, levelValues);
    if (!(yHi > yLo))
        yHi = yLo + 1;
    // The right axis repeats the left one unless a series has an axis of its own. In that case it
    // spans that series' values, padded. With no values, lo and hi stay 0, which pads to −0.5 …
    // 0.5.
    double rLo = yLo, rHi = yHi;  // the right axis
    if (ownAxis) {
        double lo = 0, hi = 0;
        bool any = false;
        for (const ChartSeries& s : c.series)
            for (const double v : s.y)
                if (s.ownAxis && !std::isnan(v)) {
                    lo = any ? std::min(lo, v) : v;
                    hi = any ? std::max(hi, v) : v;
                    any = true;
                }
        std::tie(rLo, rHi) = paddedRange(lo, hi);
    }
    const double yStep =
        c.scale.increment > 0 && (yHi - yLo) / c.scale.increment <= 30 ? c.scale.increment : readableStep(yLo, yHi);
    const std::vector<double> yTicks = stepTicks(yLo, yHi, yStep);
    const double rStep = ownAxis ? readableStep(rLo, rHi) : yStep;
    const std::vector<double> rTicks = ownAxis ? stepTicks(rLo, rHi, rStep) : yTicks;
    // The widest tick label on each side sets the plot's left and right margins.
    double leftTickWidth = 0, rightTickWidth = 0;
    for (const double v : yTicks)
        leftTickWidth = std::max(leftTickWidth, tm.horizontalAdvance(numberLabel(v, yStep)));
    for (const double v : rTicks)
        rightTickWidth = std::max(rightTickWidth, tm.horizontalAdvance(numberLabel(v, rStep)));

    // A length chart runs from 0 to lengthMaximum, padded, with a readable step. A time chart uses
    // the chart's own xLower … xUpper with date or hour ticks, so xStep is not used there.
    const double xStep = c.kind == ChartKind::Length ? readableStep(0, c.lengthMaximum) : 0;
    const auto [xLo, xHi] =
        c.kind == ChartKind::Length ? paddedRange(0, c.lengthMaximum) : std::pair(c.xLower, c.xUpper);
    const std::vector<double> xTicks = c.kind == ChartKind::Time ? timeTicks(c) : stepTicks(xLo, xHi, xStep);

    const double labelHeight = am.height();
    // Time charts get 1.6 label heights below the axis for their rotated date labels.
    const double bottomRoom = tm.height() * (c.kind == ChartKind::Time ? 1.6 : 1.0) + labelHeight + 14;
    const QRectF plot(QPointF(labelHeight + leftTickWidth + 16, titleHeight + 8),
                      QPointF(legendLeft - labelHeight - rightTickWidth - 18, H - bottomRoom));
    // When the area is too small for a plot of 50 by 50 units, only the background and the title
    // are drawn.
    if (plot.width() < 50 || plot.height() < 50) {
        p.restore();
        return;
    }
    // These map values to picture units. y grows downward, so higher values sit higher on the
    // plot; `right` selects the right axis's range.
    auto px = [&](double x) { return plot.left() + (x - xLo) / (xHi - xLo) * plot.width(); };
    auto py = [&](double y, bool right = false) {
        const double lo = right ? rLo : yLo;
        const double hi = right ? rHi : yHi;
        return plot.bottom() - (y - lo) / (hi - lo) * plot.height();
    };

    // Grid and tick labels.
    p.setFont(tickFont);
    const QPen grid(QColor(192, 192, 192), 1);
    for (const double v : yTicks) {
        const double y = py(v);
        p.setPen(grid);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawLine(QPointF(plot.left() - kTickLength, y), QPointF(plot.left(), y));
        p.drawText(
            QRectF(plot.left() - kTickLength - 4 - leftTickWidth, y - tm.height() / 2, leftTickWidth, tm.height()),
            Qt::AlignRight | Qt::AlignVCenter, numberLabel(v, yStep));
    }
    for (const double v : rTicks) {
        const double y = py(v, ownAxis);
        // Without an axis of its own, the right labels repeat the left values in red.
        p.setPen(ownAxis ? QColor(Qt::black) : QColor(Qt::red));
        p.drawText(QRectF(plot.right() + kTickLength + 4, y - tm.height() / 2, rightTickWidth, tm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, numberLabel(v, rStep));
        p.setPen(Qt::black);
        p.drawLine(QPointF(plot.right(), y), QPointF(plot.right() + kTickLength, y));
    }
    for (const double v : xTicks) {
        const double x = px(v);
        // Date ticks can fall outside the plotted range, so those beyond the frame by more than
        // half a unit are skipped.
        if (x < plot.left() - 0.5 || x > plot.right() + 0.5)
            continue;
        p.setPen(grid);
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(Qt::black);
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTickLength));
        const QString text = c.kind == ChartKind::Time ? dateLabel(v, c.hourLabels) : numberLabel(v, xStep);
        if (c.kind == ChartKind::Time) {
            // Turned a little, as on the tab, so that long dates do not collide.
            p.save();
            p.translate(x, plot.bottom() + kTickLength + 3);
            p.rotate(15);
            p.drawText(QPointF(-tm.horizontalAdvance(text) / 2, tm.ascent()), text);
            p.restore();
        } else {
            p.drawText(QRectF(x - 40, plot.bottom() + kTickLength + 2, 80, tm.height()),
                       Qt::AlignHCenter | Qt::AlignTop, text);
        }
    }
    // Axis titles.
    p.setFont(labelFont);
    p.setPen(Qt::black);
    p.drawText(QRectF(plot.left(), H - labelHeight - 6, plot.width(), labelHeight), Qt::AlignCenter, c.xLabel);
    auto verticalTitle = [&](double x, const QString& text) {
        p.save();
        p.translate(x, plot.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-plot.height() / 2, -labelHeight / 2, plot.height(), labelHeight), Qt::AlignCenter, text);
        p.restore();
    };
    verticalTitle(labelHeight / 2 + 2, c.yLabel);
    // The right axis title is the own-axis label, or else it repeats the value axis title.
    verticalTitle(plot.right() + kTickLength + 8 + rightTickWidth + labelHeight / 2,
                  ownAxis ? c.ownAxisLabel : c.yLabel);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    // Levels behind the series, the zero line of a length chart, then the series.
    p.save();
    // Clipping keeps levels and lines beyond the value range inside the frame.
    p.setClipRect(plot);
    for (const ChartLevel& l : c.levels) {
        p.setPen(QPen(chartstyle::levelColour(l.alarm), 2, Qt::DashLine));
        p.drawLine(QPointF(plot.left(), py(l.value)), QPointF(plot.right(), py(l.value)));
    }
    if (c.kind == ChartKind::Length) {
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.drawLine(QPointF(plot.left(), py(0)), QPointF(plot.right(), py(0)));
    }
    for (const ChartSeries& s : c.series) {
        const QColor colour = chartstyle::seriesColour(c.kind, s.slot);
        QVector<double> xs, ys;
        // A time series is reduced to three columns per picture unit before drawing, leaving room
        // for a later scale-up. A length series has at most six points and is drawn whole.
        if (c.kind == ChartKind::Time)
            reduceForColumns(s.x.constData(), s.y.constData(), std::min(s.x.size(), s.y.size()), xLo, xHi,
                             static_cast<int>(plot.width() * 3), xs, ys);
        else
            xs = s.x, ys = s.y;
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        // A NaN ends the current piece of the line, and the next valid point starts a new one with
        // moveTo.
        bool open = false;
        for (qsizetype i = 0; i < std::min(xs.size(), ys.size()); ++i) {
            if (std::isnan(xs[i]) || std::isnan(ys[i])) {
                open = false;
                continue;
            }
            const QPointF at(px(xs[i]), py(ys[i], s.ownAxis));
            if (open)
                path.lineTo(at);
            else
                path.moveTo(at);
            open = true;
        }
        p.drawPath(path);
        // Markers, every nth on a dense line.
        const qsizetype n = s.y.size();
        // Markers use the unreduced points. On a time series of more than 400 points only every
        // (n/200)th is marked; for example, 1000 points gives every fifth, about 200 markers.
        const qsizetype skip = c.kind == ChartKind::Time && n > 400 ? n / 200 : 1;
        p.setPen(QPen(colour, 1));
        p.setBrush(colour);
        // The temperature series (slot 0) of a time chart gets smaller markers, both here and in
        // the legend.
        const double size = c.kind == ChartKind::Time && s.slot == 0 ? 4 : 7;
        for (qsizetype i = 0; i < std::min(s.x.size(), n); i += skip)
            if (!std::isnan(s.x[i]) && !std::isnan(s.y[i]))
                drawDiamond(p, QPointF(px(s.x[i]), py(s.y[i], s.ownAxis)), size);
    }
    p.restore();

    // The legend.
    p.setFont(legendFont);
    p.setPen(Qt::black);
    const double rowHeight = lm.height() + 3;
    double y = titleHeight + 8;
    p.drawText(QRectF(legendLeft, y, legendWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, legendTitle);
    y += rowHeight + 2;
    // The framed box holds one row for each series followed by one for each level. Levels show a
    // dashed line and no marker.
    const int entries = static_cast<int>(c.series.size() + c.levels.size());
    if (entries > 0) {
        const QRectF frame(legendLeft, y, legendWidth, entries * rowHeight + 6);
        p.setPen(QPen(QColor(160, 160, 160), 1));
        p.setBrush(Qt::white);
        p.drawRect(frame);
        y += 3;
        auto entry = [&](const QString& name, const QPen& pen, bool marker, double markerSize) {
            const double mid = y + rowHeight / 2;
            p.setPen(pen);
            p.drawLine(QPointF(legendLeft + 5, mid), QPointF(legendLeft + 5 + iconWidth, mid));
            if (marker) {
                p.setPen(QPen(pen.color(), 1));
                p.setBrush(pen.color());
                drawDiamond(p, QPointF(legendLeft + 5 + iconWidth / 2, mid), markerSize);
            }
            p.setPen(Qt::black);
            p.drawText(QRectF(legendLeft + 11 + iconWidth, y, legendWidth - iconWidth - 12, rowHeight),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       lm.elidedText(name, Qt::ElideRight, legendWidth - iconWidth - 12));
            y += rowHeight;
        };
        for (const ChartSeries& s : c.series)
            entry(s.name, QPen(chartstyle::seriesColour(c.kind, s.slot), 2), true,
                  c.kind == ChartKind::Time && s.slot == 0 ? 4 : 7);
        for (const ChartLevel& l : c.levels)
            entry(l.name, QPen(chartstyle::levelColour(l.alarm), 2, Qt::DashLine), false, 0);
    }
    p.restore();
}

QImage chartImage(const ChartData& chart, double resolution) {
    QImage image(
        QSize(static_cast<int>(kChartPictureWidth * resolution), static_cast<int>(kChartPictureHeight * resolution)),
        QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintChart(p, QRectF(QPointF(0, 0), QSizeF(image.size())), chart);
    p.end();
    return image;
}

bool writeChartPicture(const ChartData& chart, const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or write returns false and leaves any existing picture in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(92);
    if (!writer.write(chartImage(chart)))
        return false;
    return file.commit();
}

}  // namespace rv
