// Figures of the graph preparation and drawing on the sensor with many readings.

#include "bench/Bench.h"

#include "app/AppState.h"
#include "app/frmRockvisor.h"
#include "calc/CalcReltoRoof.h"
#include "calc/GraphPasses.h"
#include "graphs/Graphs.h"
#include "store/PassState.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QTabWidget>

#include <qcustomplot.h>

namespace rv::bench {

namespace {

double msSince(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A drag with the left button as the user makes it, then the chart painted; in ms.
double dragAndPaint(QCustomPlot* chart, QPoint from, QPoint to) {
    QElapsedTimer t;
    t.start();
    mouse(chart, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        mouse(chart, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    mouse(chart, QEvent::MouseButtonRelease, to, Qt::NoButton);
    chart->repaint();
    return msSince(t);
}

}  // namespace

void benchGraphs(const BenchData& data) {
    QtPrompts prompts;
    SystemClock clock;
    RecordingShell shell;
    AppState state(prompts, clock, shell);
    frmRockvisor window(state);
    if (!window.Form_Load(data.folders))
        qFatal("start-up failed");
    window.show();
    QApplication::processEvents();
    if (state.SensorsRS.Field(QStringLiteral("InstrumentID")).toString() != data.bigSensor)
        qFatal("the sensor with the readings is not the one shown");

    PassInput in;
    in.headAtCollar = anchorInputOfSensor(state).headAtCollar;
    state.Eval = 205.0F;
    state.Xarea = 357;

    // The first pass fills fields never computed before (the rows grow); a
    // pass over every reading later rewrites fields already there.
    QElapsedTimer t;
    t.start();
    GetTemporalLoadData(state, in);
    report("temporal load pass, first ever (fields empty)", msSince(t), "ms", "(once per sensor)");
    forgetPassState(*state.DBConnection, data.bigSensor);
    t.restart();
    GetTemporalLoadData(state, in);
    report("temporal load pass, every reading", msSince(t), "ms", "< 500 ms");
    t.restart();
    GetTemporalLoadData(state, in);
    report("temporal load pass, nothing changed", msSince(t), "ms", "(the readings read, none written)");

    GetTemporalData(state, in);
    auto* tabs = control<QTabWidget>(window, "SSTab1");
    {
        // Draw on the shown tab so that the picture is really painted.
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(3);
    }
    QApplication::processEvents();
    t.restart();
    window.graphs().DrawTgraph();
    control<QCustomPlot>(window, "ChartT")->repaint();
    report("drawing Disp v Time", msSince(t), "ms", "< 500 ms");

    // The tab as the user opens it: count, pass and drawing.
    {
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(0);
    }
    forgetPassState(*state.DBConnection, data.bigSensor);
    t.restart();
    tabs->setCurrentIndex(3);
    control<QCustomPlot>(window, "ChartT")->repaint();
    report("first opening of Disp v Time (every reading)", msSince(t), "ms", "< 600 ms; < 5 s at 1,000,000");
    tabs->setCurrentIndex(0);
    t.restart();
    tabs->setCurrentIndex(3);
    control<QCustomPlot>(window, "ChartT")->repaint();
    report("repeat opening of Disp v Time (nothing changed)", msSince(t), "ms", "< 200 ms; < 1 s at 1,000,000");

    // The chart of every reading answering the mouse: a legend entry unticked
    // and ticked, a zoom into a quarter, a scroll along the time axis and the
    // way back to the whole graph.
    {
        auto* chart = control<QCustomPlot>(window, "ChartT");
        QApplication::processEvents();
        const QRect entry = chart->legend->item(0)->outerRect();
        const double untick = dragAndPaint(chart, entry.center(), entry.center());
        const double tick = dragAndPaint(chart, entry.center(), entry.center());
        const QRect area = chart->axisRect()->rect();
        const QPoint quarter = area.topLeft() + QPoint(area.width() / 4, 20);
        const QPoint half = area.topLeft() + QPoint(area.width() / 2, area.height() - 20);
        const double zoom = dragAndPaint(chart, quarter, half);
        const int axisY = area.bottom() + 8;
        const double scroll =
            dragAndPaint(chart, QPoint(area.center().x(), axisY), QPoint(area.center().x() - 150, axisY));
        const double whole = dragAndPaint(chart, half, quarter);
        report("legend entry unticked or ticked (the slower)", std::max(untick, tick), "ms", "< 100 ms");
        report("zoom into a quarter of the chart", zoom, "ms", "< 100 ms");
        report("time axis scrolled", scroll, "ms", "< 100 ms");
        report("zoomed back to the whole chart", whole, "ms", "< 100 ms");
    }

    // Every tab opened once more: what the program holds with the sensor open everywhere.
    for (const int tab : {1, 2, 4, 5, 6, 7, 8, 3})
        tabs->setCurrentIndex(tab);
    QApplication::processEvents();
    window.close();
    window.Form_Terminate();
}

}  // namespace rv::bench
