/*
 * Sets up a QCustomPlot as one of the fixed chart templates and drives everything drawn on it
 * afterwards. The constructor builds the layout (title row, axis rect with a legend column, value
 * row below) and creates every series slot once, hidden; show() then fills the slots from
 * ChartData, switches them on, applies the scale and levels, widens the range for the levels and
 * records the home view. A time chart keeps its full readings in full_ and hands the graphs only a
 * reduction for the x range shown, redone whenever that range changes. Mouse handlers turn a
 * press, release or rectangle into axis scrolling, zooming, legend toggling or a value read-out.
 * picture() draws the printed form by switching a static flag that the check-box legend entries
 * consult.
 */
#include "graphs/ChartTemplates.h"

#include "graphs/AxisTicks.h"
#include "graphs/ChartStyle.h"

#include <qcustomplot.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace rv {

namespace {

using chartstyle::chartFont;

// A legend entry with a check box: unticked, its series is hidden. On a
// picture of the chart the entry is printed without its box, and the entry
// of a hidden series not at all.
class CheckLegendItem : public QCPPlottableLegendItem {
public:
    CheckLegendItem(QCPLegend* legend, QCPAbstractPlottable* plottable) : QCPPlottableLegendItem(legend, plottable) {}

    // Shared by every entry of every chart; picture() sets it only around one toPixmap call, so
    // entries drawn on screen keep their boxes.
    static inline bool printing = false;

protected:
    // The hint below widens by these same two values, so the layout leaves room for the box drawn
    // in draw().
    static constexpr int kBox = 12;
    static constexpr int kGap = 5;

    void draw(QCPPainter* painter) override {
        if (printing) {
            // A hidden series draws nothing here and, through the 0×0 size hint, takes no row
            // either.
            if (mPlottable->visible())
                QCPPlottableLegendItem::draw(painter);
            return;
        }
        const QRect r = mRect;
        // The box is vertically centred in the entry, e.g. an entry at top 40 and 20 px high has
        // centre y 49, so the box runs from 43 to 54.
        const QRect box(r.left(), r.center().y() - kBox / 2, kBox, kBox);
        painter->save();
        painter->setPen(QPen(QColor(90, 90, 90), 1));
        painter->setBrush(Qt::white);
        painter->drawRect(box);
        if (mPlottable->visible()) {
            painter->setPen(QPen(QColor(20, 20, 20), 2));
            painter->drawLine(QPointF(box.left() + 2.5, box.center().y()), QPointF(box.left() + 5, box.bottom() - 2.5));
            painter->drawLine(QPointF(box.left() + 5, box.bottom() - 2.5), QPointF(box.right() - 2, box.top() + 2.5));
        }
        // save/restore keep the grey pen and white brush from reaching the entry drawn next.
        painter->restore();
        painter->save();
        // Shifts the whole base entry, icon and text, 17 px right, past the box.
        painter->translate(kBox + kGap, 0);
        QCPPlottableLegendItem::draw(painter);
        painter->restore();
    }
    // Must agree with draw(): 17 px wider on screen, and on a picture 0×0 for a hidden series.
    QSize minimumOuterSizeHint() const override {
        if (printing)
            return mPlottable->visible() ? QCPPlottableLegendItem::minimumOuterSizeHint() : QSize(0, 0);
        QSize s = QCPPlottableLegendItem::minimumOuterSizeHint();
        s.rwidth() += kBox + kGap;
        return s;
    }
};

}  // namespace

ChartView::ChartView(QCustomPlot* chart, ChartKind kind, const QString& leftTitle)
    : QObject(chart), chart_(chart), kind_(kind) {
    chart_->setBackground(Qt::white);
    // Legend entries are added only by switchSeries and setLevels, so their order follows the
    // slots, not creation.
    chart_->setAutoAddPlottableToLegend(false);
    chart_->setNoAntialiasingOnDrag(true);

    // Title above, legend with its title on the right, the clicked value below.
    QCPLayoutGrid* layout = chart_->plotLayout();
    // The axis rect moves down to row 1; the title takes row 0.
    layout->insertRow(0);
    title_ = new QCPTextElement(chart_, QString(), chartFont(20));
    title_->setTextColor(Qt::black);
    layout->addElement(0, 0, title_);

    auto* side = new QCPLayoutGrid;
    layout->addElement(1, 1, side);
    // The tiny stretch keeps the legend column at its minimum width; the axis rect takes the rest.
    layout->setColumnStretchFactor(1, 0.001);
    auto* legendTitle = new QCPTextElement(
        chart_, kind == ChartKind::Time ? QStringLiteral("Node Locations:") : QStringLiteral("Reading  Dates: "),
        chartFont(12));
    side->addElement(0, 0, legendTitle);
    side->addElement(1, 0, chart_->legend);
    // With stretch 1 this empty cell takes the spare height below the legend.
    side->addElement(2, 0, new QCPLayoutElement(chart_));  // keeps the legend at the top
    side->setRowStretchFactor(0, 0.001);
    side->setRowStretchFactor(1, 0.001);
    side->setRowStretchFactor(2, 1);
    // Room on the right, so that the legend's frame is drawn whole.
    side->setAutoMargins(QCP::msNone);
    side->setMargins(QMargins(4, 0, 8, 0));
    chart_->legend->setVisible(true);
    chart_->legend->setFont(chartFont(12));
    chart_->legend->setBorderPen(QPen(QColor(160, 160, 160)));
    chart_->legend->setRowSpacing(3);
    chart_->legend->setIconSize(kind == ChartKind::Length ? QSize(15, 12) : QSize(22, 12));
    chart_->legend->setSelectableParts(QCPLegend::spNone);

    // Row 2 now lies below the axis rect; with rows 0 and 2 at stretch 0.001 the axis rect takes
    // nearly all the height.
    layout->insertRow(2);
    annotation_ = new QCPTextElement(chart_, QString(), QFont(QStringLiteral("Trebuchet MS"), 10));
    annotation_->setTextColor(QColor(60, 60, 60));
    layout->addElement(2, 0, annotation_);
    layout->setRowStretchFactor(0, 0.001);
    layout->setRowStretchFactor(2, 0.001);

    // Axes.
    QCPAxis* left = chart_->yAxis;
    QCPAxis* bottom = chart_->xAxis;
    QCPAxis* right = chart_->yAxis2;
    for (QCPAxis* axis : {left, bottom, right}) {
        axis->setTickLabelFont(chartFont(13));
        axis->setLabelFont(chartFont(15));
        axis->grid()->setPen(QPen(QColor(192, 192, 192), 1, Qt::SolidLine));
        axis->grid()->setSubGridVisible(false);
        axis->setSubTicks(false);
        axis->setTickLengthIn(0);
        axis->setTickLengthOut(4);
    }
    left->setLabel(leftTitle);
    // One ticker shared by both value axes; the raw pointer lets applyScale, resetView and
    // onZoomRect change its step and zoom state, while the axes' shared pointers own it.
    auto scaleTicker = QSharedPointer<ScaleTicker>::create();
    scaleTicker_ = scaleTicker.data();
    left->setTicker(scaleTicker);
    right->setTicker(scaleTicker);  // the right axis reads the same
    left->setRange(0, 20);
    right->setVisible(true);
    right->setTickLabelColor(Qt::red);
    right->setLabel(leftTitle);
    right->grid()->setVisible(false);
    // The right axis reads the same values as the left one (unless the
    // temperature is given an axis of its own).
    leftTitle_ = leftTitle;
    // The connection is kept so setOwnAxis can cut it while a series owns the right axis and
    // restore it after.
    mirror_ = connect(left, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), right,
                      qOverload<const QCPRange&>(&QCPAxis::setRange));
    // The connection only carries later changes, so the current range is copied once here.
    right->setRange(left->range());
    if (kind == ChartKind::Time) {
        bottom->setTicker(QSharedPointer<DateAxisTicker>::create());
        // Zoomed or scrolled: the readings of the range shown, reduced to its width.
        connect(bottom, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { reduceToRange(); });
        bottom->setTickLabelRotation(15);
    } else {
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setTickStep(0.1);
        // ssMultiples lets the ticker use whole multiples of 0.1 m when the range is too wide for
        // a label every 0.1 m.
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
        bottom->setTicker(ticker);
        bottom->setNumberFormat(QStringLiteral("f"));
        bottom->setNumberPrecision(1);
        bottom->setLabel(QStringLiteral("Distance from Welded Ring (m)"));
        // lengthMaximum_ starts at 3.0, so an empty length chart shows 0 to 3 m with padding.
        setPaddedRange(bottom, 0, lengthMaximum_);
        // A grey line at 0 displacement.
        auto* zero = new QCPItemStraightLine(chart_);
        zero->point1->setCoords(0, 0);
        zero->point2->setCoords(1, 0);
        zero->setPen(QPen(QColor(128, 128, 128), 1));
        zero->setSelectable(false);
    }

    // Series.
    const int count = chartstyle::seriesSlots(kind);
    for (int i = 0; i < count; ++i) {
        const QColor colour = chartstyle::seriesColour(kind, i);
        const QPen pen(colour, 2);
        const QCPScatterStyle marker(QCPScatterStyle::ssDiamond, colour, colour,
                                     (kind == ChartKind::Time && i == 0) ? 4 : 7);
        QCPAbstractPlottable* p = nullptr;
        // A graph keeps its points sorted by key, which the binary searches in reduceToRange rely
        // on; a curve keeps the order the points were added.
        if (kind == ChartKind::Time) {
            auto* g = chart_->addGraph(bottom, left);
            g->setScatterStyle(marker);
            p = g;
        } else {
            auto* curve = new QCPCurve(bottom, left);
            curve->setScatterStyle(marker);
            p = curve;
        }
        p->setPen(pen);
        // Placeholder names; show() renames each series it draws.
        p->setName(i == 0 ? (kind == ChartKind::Time ? QStringLiteral("Temp (C)") : QStringLiteral("T (C)"))
                          : QStringLiteral("Node 1"));
        p->setVisible(false);
        series_.push_back(p);
    }

    // What the user can do with the chart.
    chart_->setInteractions(QCP::iRangeDrag);
    chart_->setSelectionRectMode(QCP::srmCustom);
    chart_->selectionRect()->setPen(QPen(QColor(60, 60, 60), 1, Qt::DashLine));
    chart_->selectionRect()->setBrush(QColor(100, 140, 220, 40));
    connect(chart_, &QCustomPlot::mousePress, this, &ChartView::onMousePress);
    connect(chart_, &QCustomPlot::mouseRelease, this, &ChartView::onMouseRelease);
    connect(chart_->selectionRect(), &QCPSelectionRect::accepted, this, &ChartView::onZoomRect);
    chart_->setCursor(Qt::CrossCursor);
}

// Null on a length chart, whose slots are curves; curve() is null on a time chart. plottable()
// uses at(), so an index outside the slots throws.
QCPGraph* ChartView::series(int index) const { return qobject_cast<QCPGraph*>(plottable(index)); }

QCPCurve* ChartView::curve(int index) const { return qobject_cast<QCPCurve*>(plottable(index)); }

// Leaves trigger levels in place; show() replaces them after this.
void ChartView::clearSeries() {
    for (int i = 0; i < seriesCount(); ++i) {
        if (QCPGraph* g = series(i))
            g->data()->clear();
        else if (QCPCurve* c = curve(i))
            c->data()->clear();
        switchSeries(i, false);
    }
    full_.clear();
    annotation_->setText(QString());
}

void ChartView::switchSeries(int index, bool on) {
    QCPAbstractPlottable* g = plottable(index);
    g->setVisible(on);
    QCPLegend* legend = chart_->legend;
    if (on && !legend->hasItemWithPlottable(g)) {
        // Entries follow the series order: the later ones are taken out and
        // put back after the new one.
        std::vector<QCPPlottableLegendItem*> later;
        // Only entries of later slots are taken; level entries have plottables outside the slots
        // and stay where they are.
        for (int i = index + 1; i < seriesCount(); ++i) {
            if (QCPPlottableLegendItem* item = legend->itemWithPlottable(plottable(i))) {
                legend->take(item);
                later.push_back(item);
            }
        }
        // simplify() drops the cells the takes left empty, so the entries added next are appended
        // after the remaining ones.
        legend->simplify();
        legend->addItem(new CheckLegendItem(legend, g));
        for (QCPPlottableLegendItem* item : later)
            legend->addItem(item);
    } else if (!on && legend->hasItemWithPlottable(g)) {
        legend->removeItem(legend->itemWithPlottable(g));
        legend->simplify();
    }
}

// Tells whether the series has a legend entry, not whether it is visible: a series unticked by a
// click still counts as on, e.g. in yBounds.
bool ChartView::seriesOn(int index) const { return chart_->legend->hasItemWithPlottable(plottable(index)); }

void ChartView::setTitle(const QString& title) { title_->setText(title); }

QString ChartView::title() const { return title_->text(); }

QString ChartView::annotation() const { return annotation_->text(); }

// Only the left axis is recorded; the right one follows it through mirror_ unless a series owns
// it.
void ChartView::rememberHome() {
    homeX0_ = chart_->xAxis->range().lower;
    homeX1_ = chart_->xAxis->range().upper;
    homeY0_ = chart_->yAxis->range().lower;
    homeY1_ = chart_->yAxis->range().upper;
}

void ChartView::resetView() {
    // Clears the zoomed state onZoomRect set before the ranges change, so the ticker sees it at
    // the next replot.
    scaleTicker_->setZoomed(false);
    chart_->xAxis->setRange(homeX0_, homeX1_);
    chart_->yAxis->setRange(homeY0_, homeY1_);
    chart_->replot();
}

QPixmap ChartView::picture() {
    // The chart as printed: no check boxes, no clicked value below it, laid
    // out at a size whose text stays legible on a report page and drawn at
    // three times that resolution.
    const QString clicked = annotation_->text();
    annotation_->setText(QString());
    // Must be set before toPixmap lays out the legend, since the entries' size hints depend on it.
    CheckLegendItem::printing = true;
    const QPixmap drawn = chart_->toPixmap(kPictureWidth, kPictureHeight, 3.0);
    CheckLegendItem::printing = false;
    annotation_->setText(clicked);
    // Redraws the on-screen chart with its annotation and check boxes back, after the picture's
    // layout pass.
    chart_->replot();
    return drawn;
}

bool ChartView::savePicture(const QString& path) {
    const QPixmap drawn = picture();
    // A null pixmap fails before save is tried; 92 is the JPEG quality.
    return !drawn.isNull() && drawn.save(path, "JPG", 92);
}

void ChartView::setPaddedRange(QCPAxis* axis, double lower, double upper) {
    const auto [from, to] = paddedRange(lower, upper);
    axis->setRange(from, to);
}

void ChartView::applyScale(const AxisScale& scale) {
    // Kept for scale(); the ticker's step follows the rule and any zoom state is dropped.
    scale_ = scale;
    scaleTicker_->setScaleStep(scale.increment);
    scaleTicker_->setZoomed(false);
    setPaddedRange(chart_->yAxis, scale.minimum, scale.maximum);
}

void ChartView::setOwnAxis(int index, bool own, const QString& title) {
    QCPAbstractPlottable* p = plottable(index);
    QCPAxis* left = chart_->yAxis;
    QCPAxis* right = chart_->yAxis2;
    // -1 when no series owns the right axis, so yBounds skips no slot.
    ownAxisSeries_ = own ? index : -1;
    if (own) {
        disconnect(mirror_);
        mirror_ = {};
        p->setValueAxis(right);
        right->setLabel(title);
        right->setTickLabelColor(Qt::black);
        // A fresh default ticker: the right axis labels its own values rather than the shared
        // scale steps.
        right->setTicker(QSharedPointer<QCPAxisTicker>::create());
        bool found = false;
        const QCPRange r = p->getValueRange(found);
        // A series without points leaves the right axis at whatever range it had.
        if (found)
            setPaddedRange(right, r.lower, r.upper);
    } else {
        p->setValueAxis(left);
        right->setLabel(leftTitle_);
        right->setTickLabelColor(Qt::red);
        right->setTicker(left->ticker());
        // Connects only when no connection exists, so switching the own axis off twice does not
        // mirror twice.
        if (!mirror_)
            mirror_ = connect(left, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), right,
                              qOverload<const QCPRange&>(&QCPAxis::setRange));
        right->setRange(left->range());
    }
}

void ChartView::setLevels(const std::vector<Level>& levels) {
    for (QCPGraph* g : levels_)
        chart_->removePlottable(g);  // its legend entry goes with it
    levels_.clear();
    if (levels.empty())
        return;
    if (!chart_->layer(QStringLiteral("levels")))
        chart_->addLayer(QStringLiteral("levels"), chart_->layer(QStringLiteral("main")), QCustomPlot::limBelow);
    // Wider than any axis the chart can show: the line crosses it whole.
    constexpr double kFar = 1e13;
    for (const Level& level : levels) {
        auto* g = new QCPGraph(chart_->xAxis, chart_->yAxis);
        g->setLayer(QStringLiteral("levels"));
        g->setName(level.name);
        g->setPen(QPen(level.colour, 2, Qt::DashLine));
        // Two points from -1e13 to 1e13 at the level's value; both share one value, which
        // fitLevels reads back.
        g->setData({-kFar, kFar}, {level.value, level.value}, true);
        g->setSelectable(QCP::stNone);
        // A plain entry without a check box, appended after the series entries already in the
        // legend.
        chart_->legend->addItem(new QCPPlottableLegendItem(chart_->legend, g));
        levels_.push_back(g);
    }
}

void ChartView::fitLevels() {
    std::vector<double> values;
    for (const QCPGraph* g : levels_)
        values.push_back(g->data()->begin()->value);
    const QCPRange r = chart_->yAxis->range();
    const auto [lower, upper] = rangeWithLevels(r.lower, r.upper, values);
    chart_->yAxis->setRange(lower, upper);
}

void ChartView::reduceToRange() {
    if (kind_ != ChartKind::Time || full_.empty())
        return;
    const QCPRange r = chart_->xAxis->range();
    // The chart's width in pixels (a chart not laid out yet is drawn as wide as a picture).
    const int columns = std::max(chart_->axisRect()->width(), kPictureWidth);
    for (const ChartSeries& s : full_) {
        // The shorter of the two arrays, so a series with more x than y values never reads past
        // its y.
        const qsizetype n = std::min(s.x.size(), s.y.size());
        const double* x = s.x.constData();
        // Readings without a date come first and cannot be drawn; the range
        // shown is found by its dates, with one reading beyond each side so
        // that the lines run on to the frame.
        const double* dated = std::find_if(x, x + n, [](double v) { return !std::isnan(v); });
        // lower_bound finds the first dated reading at or after the range start, upper_bound the
        // first after its end. E.g. dates 10, 20, 30, 40, 50 and range 25 to 45 give 30 and 50;
        // widened below, 20 up to the end are handed on.
        const double* from = std::lower_bound(dated, x + n, r.lower);
        const double* to = std::upper_bound(from, x + n, r.upper);
        // Only widened while the reading before is dated, so an undated reading is never handed
        // on.
        if (from > dated)
            --from;
        if (to < x + n)
            ++to;
        QVector<double> xs, ys;
        // The y pointer is offset by the same index as the x one, so each pair stays aligned.
        reduceForColumns(from, s.y.constData() + (from - x), to - from, r.lower, r.upper, columns, xs, ys);
        series(s.slot)->setData(xs, ys, true);
    }
}

void ChartView::show(const ChartData& d) {
    setTitle(d.title);
    clearSeries();
    chart_->yAxis->setLabel(d.yLabel);
    if (kind_ == ChartKind::Time) {
        chart_->xAxis->setLabel(QString());
        if (!d.drawn)
            return;  // no plotted reading could be read: the chart is left empty
    }
    for (const ChartSeries& s : d.series) {
        // A length chart's points go straight to its curve; a time chart's go through full_ and
        // reduceToRange.
        if (kind_ == ChartKind::Length)
            curve(s.slot)->setData(s.x, s.y);
        plottable(s.slot)->setName(s.name);
        switchSeries(s.slot, true);
    }
    if (kind_ == ChartKind::Time) {
        full_ = d.series;
        // full_ is set first, so the range change already reduces; the direct call below covers a
        // range equal to the one before, which emits no change.
        chart_->xAxis->setRange(d.xLower, d.xUpper);
        reduceToRange();
        // Runs after reduction, so the marker skip follows the number of points actually handed to
        // each graph.
        thinMarkers();
        setOwnAxis(0, !d.ownAxisLabel.isEmpty(), d.ownAxisLabel);
        applyScale(d.scale);
        auto ticker = chart_->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
        ticker->setDateTimeFormat(d.hourLabels ? QStringLiteral("HH:mm") : QStringLiteral("yyyy/MM/dd"));
        ticker->setTickCount(d.timeTickCount);
        chart_->xAxis->setLabel(d.xLabel);
    } else {
        lengthMaximum_ = d.lengthMaximum;
        setPaddedRange(chart_->xAxis, 0, lengthMaximum_);
        applyScale(d.scale);
    }
    // Levels come after applyScale, so fitLevels widens the scaled range rather than being
    // overwritten by it.
    std::vector<Level> lines;
    for (const ChartLevel& l : d.levels)
        lines.push_back({l.value, l.name, chartstyle::levelColour(l.alarm)});
    setLevels(lines);
    fitLevels();
    // Recorded after fitLevels, so a right-to-left drag returns to the view with every level
    // inside.
    rememberHome();
    chart_->replot();
}

// The first series found sets lo and hi outright; when none is found both are left untouched and
// false is returned.
bool ChartView::yBounds(double& lo, double& hi) const {
    bool any = false;
    for (int i = 0; i < seriesCount(); ++i) {
        if (!seriesOn(i) || i == ownAxisSeries_)
            continue;
        bool found = false;
        const QCPRange r = plottable(i)->getValueRange(found);
        if (!found)
            continue;
        lo = any ? std::min(lo, r.lower) : r.lower;
        hi = any ? std::max(hi, r.upper) : r.upper;
        any = true;
    }
    return any;
}

double ChartView::largestX(int index) const {
    bool found = false;
    const QCPRange r = plottable(index)->getKeyRange(found);
    // 0.0 for a series without points.
    return found ? r.upper : 0.0;
}

void ChartView::thinMarkers() {
    for (int i = 0; i < seriesCount(); ++i) {
        if (QCPGraph* g = series(i)) {
            const int n = g->dataCount();
            // Only graphs, so length charts keep every marker. E.g. 1000 points give a skip of 5,
            // a marker every sixth point; 400 or fewer keep all.
            g->setScatterSkip(n > 400 ? n / 200 : 0);
        }
    }
}

void ChartView::onMousePress(QMouseEvent* event) {
    pressPos_ = event->pos();
    // Over an axis the drag scrolls that axis; elsewhere it draws a zoom rectangle.
    QCPAxis* grabbed = nullptr;
    for (QCPAxis* axis : {chart_->xAxis, chart_->yAxis, chart_->yAxis2}) {
        if (axis->visible() && axis->selectTest(event->pos(), false) >= 0) {
            // A drag on the right axis moves the left one, which the right follows through mirror_
            // unless a series owns it.
            grabbed = axis == chart_->yAxis2 ? chart_->yAxis : axis;
            break;
        }
    }
    if (grabbed && event->button() == Qt::LeftButton) {
        // No rectangle for this press, so the drag scrolls the axis; the release restores the
        // mode.
        chart_->setSelectionRectMode(QCP::srmNone);
        chart_->axisRect()->setRangeDrag(grabbed->orientation());
        chart_->axisRect()->setRangeDragAxes(grabbed->orientation() == Qt::Horizontal ? grabbed : nullptr,
                                             grabbed->orientation() == Qt::Vertical ? grabbed : nullptr);
    }
}

void ChartView::onMouseRelease(QMouseEvent* event) {
    chart_->setSelectionRectMode(QCP::srmCustom);
    // A move of more than 3 px (Manhattan) is a drag, not a click.
    if (event->button() != Qt::LeftButton || (event->pos() - pressPos_).manhattanLength() > 3)
        return;
    // A click: on a legend entry it ticks or unticks the entry, on a series it
    // shows the value of the nearest point.
    for (int i = 0; i < chart_->legend->itemCount(); ++i) {
        auto* entry = qobject_cast<QCPPlottableLegendItem*>(chart_->legend->item(i));
        if (entry && entry->outerRect().contains(event->pos())) {
            // Flips visibility only; the entry stays, so seriesOn is unchanged. Level entries are
            // toggled here too.
            entry->plottable()->setVisible(!entry->plottable()->visible());
            chart_->replot();
            return;
        }
    }
    int dataIndex = -1;
    // (A trigger level has no points to tell of.)
    if (QCPAbstractPlottable* p = chart_->plottableAt(event->pos(), false, &dataIndex);
        p && std::find(levels_.begin(), levels_.end(), p) == levels_.end())
        onSeriesClick(p, dataIndex);
}

void ChartView::onZoomRect(const QRect& rect, QMouseEvent* event) {
    const QRect r = rect.normalized();
    // The drag's direction is read from the release point against the press point, not from the
    // normalised rectangle.
    if (event->pos().x() < pressPos_.x()) {
        resetView();  // right to left: back to the whole graph
        return;
    }
    // A rectangle under 4 px either way is taken as a slip and ignored.
    if (r.width() < 4 || r.height() < 4)
        return;
    QCPAxis* x = chart_->xAxis;
    QCPAxis* y = chart_->yAxis;
    scaleTicker_->setZoomed(true);  // a readable number of labels on the part shown
    x->setRange(x->pixelToCoord(r.left()), x->pixelToCoord(r.right()));
    // Screen y grows downward, so the bottom pixel gives the lower value.
    y->setRange(y->pixelToCoord(r.bottom()), y->pixelToCoord(r.top()));
    chart_->replot();
}

void ChartView::onSeriesClick(QCPAbstractPlottable* series, int dataIndex) {
    QCPPlottableInterface1D* points = series->interface1D();
    if (!points || dataIndex < 0 || dataIndex >= points->dataCount())
        return;
    const double key = points->dataMainKey(dataIndex);
    const double value = points->dataMainValue(dataIndex);
    // Time keys are read as whole seconds since the epoch in UTC; distances show two decimals,
    // e.g. 1.5 gives "1.50 m", and values three.
    const QString where = kind_ == ChartKind::Time ? QDateTime::fromSecsSinceEpoch(static_cast<qint64>(key), Qt::UTC)
                                                         .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                                                   : QString::number(key, 'f', 2) + QStringLiteral(" m");
    annotation_->setText(series->name() + QStringLiteral(" — ") + where + QStringLiteral(": ") +
                         QString::number(value, 'f', 3));
    chart_->replot();
}

}  // namespace rv
