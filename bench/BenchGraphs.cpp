// Figures of the graph preparation and drawing on the sensor with 100,000 readings.

#include "bench/Bench.h"

#include "app/AppState.h"
#include "app/frmRockvisor.h"
#include "calc/CalcReltoRoof.h"
#include "calc/GraphPasses.h"
#include "graphs/Graphs.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QTabWidget>

#include <qcustomplot.h>

namespace rv::bench {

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

    // The first pass fills fields never computed before (the rows grow); every
    // later opening of the tab recomputes fields already there.
    QElapsedTimer t;
    t.start();
    GetTemporalLoadData(state, in);
    report("temporal load pass, first ever (fields empty)", static_cast<double>(t.nsecsElapsed()) / 1e6, "ms",
           "(once per sensor)");
    t.restart();
    GetTemporalLoadData(state, in);
    report("temporal load pass, 100,000 plotted readings", static_cast<double>(t.nsecsElapsed()) / 1e6, "ms",
           "< 500 ms");

    GetTemporalData(state, in);
    {
        // Draw on the shown tab so that the picture is really painted.
        const QSignalBlocker quiet(control<QTabWidget>(window, "SSTab1"));
        control<QTabWidget>(window, "SSTab1")->setCurrentIndex(3);
    }
    QApplication::processEvents();
    t.restart();
    window.graphs().DrawTgraph();
    control<QCustomPlot>(window, "ChartT")->repaint();
    report("drawing Disp v Time, 100,000 readings", static_cast<double>(t.nsecsElapsed()) / 1e6, "ms", "< 500 ms");

    {
        const QSignalBlocker quiet(control<QTabWidget>(window, "SSTab1"));
        control<QTabWidget>(window, "SSTab1")->setCurrentIndex(0);
    }
    t.restart();
    control<QTabWidget>(window, "SSTab1")->setCurrentIndex(3);  // count, pass and drawing, as the user sees it
    control<QCustomPlot>(window, "ChartT")->repaint();
    report("opening the Disp v Time tab, 100,000 readings", static_cast<double>(t.nsecsElapsed()) / 1e6, "ms",
           "(whole tab)");
    window.close();
    window.Form_Terminate();
}

}  // namespace rv::bench
