// The reading datasheet at a mine's scale: opening it on the sensor with
// many readings (from the click on "Datasheet" to the painted window) and
// copying its grid into the spreadsheet workbook.

#include "bench/Bench.h"

#include "app/AppState.h"
#include "app/frmRockvisor.h"
#include "readings/DatasheetModel.h"
#include "readings/frmDatasheet.h"
#include "support/Doubles.h"
#include "ui_frmDatasheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace rv::bench {

void benchDatasheet(const BenchData& data) {
    // Scripted prompts: a message during the run is a failure, not a wait.
    rv::ScriptedPrompts prompts;
    rv::SystemClock clock;
    rv::RecordingShell shell;
    rv::AppState state(prompts, clock, shell);
    rv::frmRockvisor window(state);
    if (!window.Form_Load(data.folders))
        qFatal("start-up failed");
    window.show();
    if (state.SensorsRS.Field(QStringLiteral("InstrumentID")).toString() != data.bigSensor)
        qFatal("the sensor with many readings is not the one shown");
    control<QTabWidget>(window, "SSTab1")->setCurrentIndex(2);
    QApplication::processEvents();

    double openMs = -1;
    double exportMs = -1;
    int rows = 0;
    QElapsedTimer clicked;
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<rv::frmDatasheet*>(QApplication::activeModalWidget());
        if (!sheet)
            return;
        QApplication::processEvents();  // the first paint
        openMs = static_cast<double>(clicked.nsecsElapsed()) / 1e6;
        rows = sheet->grid().rowCount();
        QElapsedTimer exporting;
        exporting.start();
        sheet->ui()->Image1->click();
        exportMs = static_cast<double>(exporting.nsecsElapsed()) / 1e6;
        sheet->close();
    });
    clicked.start();
    control<QToolButton>(window, "imgDatasheet")->click();
    QApplication::processEvents();

    if (rows != data.readings)
        qFatal("the datasheet showed %d readings instead of %d", rows, data.readings);
    const QString workbook = state.dataFile(QStringLiteral("Datasheet.xlsx"));
    if (shell.opened != QStringList{workbook} || QFileInfo(workbook).size() == 0)
        qFatal("the workbook was not written");
    if (!prompts.calls().empty())
        qFatal("unexpected message: %s", qPrintable(prompts.texts().join(QStringLiteral(" | "))));
    report("opening the datasheet", openMs, "ms", "< 200 ms; < 500 ms at 1,000,000");
    report("spreadsheet export", exportMs, "ms", "< 1500 ms; < 15 s at 1,000,000");
    window.close();
    window.Form_Terminate();
}

}  // namespace rv::bench
