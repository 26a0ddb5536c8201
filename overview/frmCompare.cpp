/*
 * Builds a dialog that plots each given sensor's displacement series as one line on a shared date
 * chart. The constructor does all the work: it styles the axes, adds one graph per sensor up to
 * kMaxCompared, tracks the overall value and time extremes, and sets the axis ranges from them.
 */
#include "overview/frmCompare.h"

#include "ui_frmCompare.h"

#include <algorithm>
#include <array>

namespace rv {

frmCompare::frmCompare(const std::vector<Sensor>& sensors, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmCompare>()) {
    ui_->setupUi(this);
    connect(ui_->cmdCloseCompare, &QPushButton::clicked, this, &QDialog::accept);

    QCustomPlot* chart = ui_->chtCompare;
    chart->setBackground(Qt::white);
    chart->legend->setVisible(true);
    chart->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    chart->yAxis->setLabel(QStringLiteral("Largest displacement (mm)"));
    chart->xAxis->setLabel(QStringLiteral("Date"));
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(QStringLiteral("yyyy/MM/dd"));
    // Keys are seconds since the epoch read as UTC, so the printed dates get no local time shift.
    ticker->setDateTimeSpec(Qt::UTC);
    ticker->setTickCount(6);
    chart->xAxis->setTicker(ticker);
    // Colours told apart also in print: hue and line style both change.
    const std::array<QColor, kMaxCompared> colours = {QColor(0, 90, 200),   QColor(210, 0, 0),   QColor(0, 140, 60),
                                                      QColor(150, 60, 190), QColor(230, 130, 0), QColor(0, 150, 160),
                                                      QColor(120, 80, 40),  QColor(90, 90, 90)};
    double lo = 0, hi = 0, first = 0, last = 0;
    bool any = false;
    // Sensors past the eighth are left out, since each needs its own colour; the first four draw
    // solid lines, the rest dashed.
    for (std::size_t i = 0; i < sensors.size() && i < colours.size(); ++i) {
        QCPGraph* g = chart->addGraph();
        g->setName(sensors[i].id);
        g->setPen(QPen(colours[i], 2, i < 4 ? Qt::SolidLine : Qt::DashLine));
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
        // The final true tells QCustomPlot the points are already sorted by time.
        g->setData(sensors[i].series.when, sensors[i].series.value, true);
        for (qsizetype k = 0; k < sensors[i].series.when.size(); ++k) {
            const double t = sensors[i].series.when[k];
            const double v = sensors[i].series.value[k];
            // The first point seeds all four extremes; after that they only widen.
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            first = any ? std::min(first, t) : t;
            last = any ? std::max(last, t) : t;
            any = true;
        }
    }
    // With no points at all the axes keep their default ranges.
    if (any) {
        // E.g. values from -1 to 9 give a margin of 0.5 and a range of -1.5 to 9.5; a flat series
        // still gets 0.1. The lower end never sits above zero, so zero stays in view.
        const double room = std::max((hi - lo) * 0.05, 0.1);
        chart->yAxis->setRange(std::min(lo, 0.0) - room, hi + room);
        // Time padding is 2% of the span but at least an hour (3600 s), so a single reading still
        // has width.
        const double pad = std::max((last - first) * 0.02, 3600.0);
        chart->xAxis->setRange(first - pad, last + pad);
    }
    chart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    chart->replot();
}

frmCompare::~frmCompare() = default;

}  // namespace rv
