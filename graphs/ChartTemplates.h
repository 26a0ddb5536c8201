#pragma once
// The fixed layout of the four charts (series, colours, markers, axes,
// legend) and what the user can do with a drawn chart: tick a legend entry
// to hide or show its series, drag a rectangle to zoom (left to right zooms
// in, right to left goes back to the whole graph), drag an axis to scroll
// it, and click a series to read the value of the nearest point below the
// chart.

#include "graphs/ChartData.h"
#include "graphs/ScaleRules.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <vector>

class QCustomPlot;
class QCPAbstractPlottable;
class QCPCurve;
class QCPGraph;
class QCPTextElement;
class QMouseEvent;
class QCPAxis;

namespace rv {

class ScaleTicker;

class ChartView : public QObject {
public:
    // Sets up the chart's template; the view belongs to the chart.
    ChartView(QCustomPlot* chart, ChartKind kind, const QString& leftTitle);

    QCustomPlot* chart() const { return chart_; }
    ChartKind kind() const { return kind_; }
    // A series of a time chart (a graph over dates) …
    QCPGraph* series(int index) const;
    // … or of a length chart (a curve: its points joined in the order added,
    // never re-sorted by distance).
    QCPCurve* curve(int index) const;
    QCPAbstractPlottable* plottable(int index) const { return series_.at(static_cast<std::size_t>(index)); }
    int seriesCount() const { return static_cast<int>(series_.size()); }

    // Removes all points of every series and switches them off.
    void clearSeries();
    // Switches a series on (drawn, with its legend entry) or off.
    void switchSeries(int index, bool on);
    bool seriesOn(int index) const;
    void setTitle(const QString& title);
    QString title() const;
    // The text below the chart that shows the value of a clicked point.
    QString annotation() const;
    // Writes the chart as a JPEG picture, as printed (legend without check
    // boxes, no clicked value); false when the file cannot be written.
    bool savePicture(const QString& path);
    QPixmap picture();
    static constexpr int kPictureWidth = 760;  // layout size of a picture, before its resolution
    static constexpr int kPictureHeight = 475;

    // The whole graph as drawn: what a right-to-left drag returns to.
    void rememberHome();
    void resetView();

    // The value axis from the scale rule: its labels at the rule's steps, its
    // range the rule's with a little room above and below, so that no point
    // at the minimum or maximum is cut by the frame.
    void applyScale(const AxisScale& scale);
    const AxisScale& scale() const { return scale_; }
    // A length chart's distance axis runs from 0 to this maximum (with room).
    double lengthMaximum() const { return lengthMaximum_; }
    void setLengthMaximum(double maximum) { lengthMaximum_ = maximum; }
    // A range with the same little room at both ends.
    static void setPaddedRange(QCPAxis* axis, double lower, double upper);

    // Draws a series against the right axis, with a title and a range of its
    // own (own), or against the left axis with the others.
    void setOwnAxis(int index, bool own, const QString& title = {});

    // Smallest and largest y of the switched-on series drawn against the left
    // axis (false when none has a value).
    bool yBounds(double& lo, double& hi) const;
    // The largest x of one series.
    double largestX(int index) const;

    // Marks every nth point only, so that dense lines stay readable.
    void thinMarkers();

    // Trigger levels: horizontal lines across the chart behind the series,
    // with legend entries after theirs; an empty list removes them.
    struct Level {
        double value = 0;
        QString name;
        QColor colour;
    };
    void setLevels(const std::vector<Level>& levels);
    int levelCount() const { return static_cast<int>(levels_.size()); }
    // Widens the value axis so that every level lies inside the chart.
    void fitLevels();

    // Draws what the chart shows: its series, axes, scale and levels. A time
    // chart's series are handed to the chart reduced to the points that
    // draw the same picture at its width (each pixel column's first,
    // smallest, largest and last), and again for the range shown whenever it
    // changes: zoomed in far enough, every reading is drawn.
    void show(const ChartData& d);
    // Lets go of every reading kept for zooming (the chart stays as drawn),
    // so that a chart drawn again does not hold the old readings beside the new.
    void releaseReadings() { full_.clear(); }

private:
    void onMousePress(QMouseEvent* event);
    void onMouseRelease(QMouseEvent* event);
    void onZoomRect(const QRect& rect, QMouseEvent* event);
    void onSeriesClick(QCPAbstractPlottable* series, int dataIndex);
    void reduceToRange();

    QCustomPlot* chart_;
    ChartKind kind_;
    std::vector<QCPAbstractPlottable*> series_;
    std::vector<QCPGraph*> levels_;
    QCPTextElement* title_ = nullptr;
    QCPTextElement* annotation_ = nullptr;
    ScaleTicker* scaleTicker_ = nullptr;  // owned by the axes that share it
    QString leftTitle_;
    QMetaObject::Connection mirror_;  // the right axis follows the left one
    int ownAxisSeries_ = -1;          // the series drawn against the right axis
    std::vector<ChartSeries> full_;   // a time chart's series, every reading (shared with what was read)
    AxisScale scale_;
    double lengthMaximum_ = 3.0;
    QPoint pressPos_;
    double homeX0_ = 0, homeX1_ = 1, homeY0_ = 0, homeY1_ = 1;
};

}  // namespace rv
