#pragma once
// Where the labels of a chart's axes stand: dates on whole days (or weeks,
// months, years) so that no two labels name the same date, and a readable
// number of labels on an axis the user has zoomed.

#include "graphs/ScaleRules.h"

#include <qcustomplot.h>

#include <vector>

namespace rv {

// The date axis of the time charts: whole days and more from a span of two
// days on; below that, hours, labelled with the time (and the day where the
// chart shows dates).
class DateAxisTicker : public QCPAxisTickerDateTime {
public:
    DateAxisTicker();

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    bool hours_ = false;  // the range shown is shorter than two days
};

// The value axis: the label step of the scale rule for the whole graph, and
// a readable step (5 to 10 labels) once the user has zoomed in or out.
class ScaleTicker : public QCPAxisTicker {
public:
    void setScaleStep(double step) { step_ = step > 0 ? step : 1.0; }
    double scaleStep() const { return step_; }
    void setZoomed(bool zoomed) { zoomed_ = zoomed; }
    bool zoomed() const { return zoomed_; }

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double) override { return 0; }

private:
    double step_ = 1.0;
    bool zoomed_ = false;
};

}  // namespace rv
