/*
 * Owns one ChartView for each of the four graph tabs and draws it from chartData. chartData joins
 * the user's choices beside the charts (scale list, rate, temperature axis, levels box) with time
 * or length data built from AppState. The checkbox handlers redraw only a chart whose tab is
 * current and which is not hidden, while GraphTabs calls the Draw methods after preparation.
 * Exports write a view's picture into the data folder and open it. drawPicture builds the same
 * data without a view and writes an unseen picture. levelsShownFor_ ties the levels box to the
 * sensor it was last set for.
 */
#include "graphs/Graphs.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "graphs/ChartPicture.h"
#include "graphs/ChartTemplates.h"
#include "platform/Errors.h"
#include "platform/UserFiles.h"
#include "store/DisplaySettings.h"
#include "ui_DispLengthTab.h"
#include "ui_DispTimeTab.h"
#include "ui_LoadLengthTab.h"
#include "ui_LoadTimeTab.h"

#include <QSignalBlocker>
#include <QStackedWidget>

#include <qcustomplot.h>

namespace rv {

namespace {

// The display-setting key under which the temperature-axis box is stored as "1" or "0".
const QString kTemperatureAxisSetting = QStringLiteral("TemperatureOwnAxis");

// Whether the widget is on the tab the window shows.
bool onShownTab(const QWidget* w) {
    // Walks up the parents until one whose parent is a QStackedWidget, a tab page. The result is
    // true only if that page is the stack's current one; a widget with no such ancestor gives
    // false.
    for (const QWidget* p = w; p && p->parentWidget(); p = p->parentWidget())
        if (const auto* stack = qobject_cast<const QStackedWidget*>(p->parentWidget()))
            return stack->currentWidget() == p;
    return false;
}

}  // namespace

QString graphTips() {
    return QStringLiteral("1) To scroll graph hold down the left mouse button over an axis and drag to desired range") +
           vbCrLf +
           QStringLiteral("2) Explanation of zooming (diagonal left to right zooms in, right to left zooms out)") +
           vbCrLf + QStringLiteral("3) Click on a series in the graph to see raw data in lower annotation") + vbCrLf +
           QStringLiteral("4) Uncheck a series in the legend to hide, check series to show");
}

Graphs::Graphs(AppState& s, const GraphWidgets& ui, QObject* parent) : QObject(parent), s_(s), ui_(ui) {
    // Tabs 3 and 5 get time charts and tabs 4 and 6 length charts; the last argument is the
    // vertical axis title.
    t_ = new ChartView(ui_.dt.ChartT, ChartKind::Time, QStringLiteral("Displacement (mm)"));
    s_view_ = new ChartView(ui_.dl.ChartS, ChartKind::Length, QStringLiteral("Displacement (mm)"));
    lvt_ = new ChartView(ui_.lt.ChartLVT, ChartKind::Time, QStringLiteral("Load (kN)"));
    lvl_ = new ChartView(ui_.ll.ChartLVL, ChartKind::Length, QStringLiteral("Load (kN)"));
    connect(ui_.dt.cmdTemp, &QPushButton::clicked, this, &Graphs::cmdTemp_Click);
    connect(ui_.dl.cmdDvl, &QPushButton::clicked, this, &Graphs::cmdDvl_Click);
    connect(ui_.dt.cmdTHelp, &QPushButton::clicked, this, &Graphs::cmdTHelp_Click);
    connect(ui_.dt.chkTempAxis, &QCheckBox::toggled, this, &Graphs::chkTempAxis_Click);
    connect(ui_.dt.chkShowLevels, &QCheckBox::toggled, this, &Graphs::chkShowLevels_Click);
    // The rate box only affects the Disp v Time chart, so only that chart is redrawn.
    connect(ui_.dt.chkRate, &QCheckBox::toggled, this, [this] {
        if (onShownTab(ui_.dt.ChartT) && !ui_.dt.ChartT->isHidden())
            DrawTgraph();
    });
}

void Graphs::loadDisplaySettings() {
    attempt([&] {
        const auto own = readDisplaySetting(*s_.DBConnection, kTemperatureAxisSetting);
        // Blocking the box's signals keeps setChecked from running chkTempAxis_Click, which would
        // write the setting back and redraw.
        const QSignalBlocker quiet(ui_.dt.chkTempAxis);
        // A missing setting, or any text but "1", leaves the box unticked.
        ui_.dt.chkTempAxis->setChecked(own && *own == QStringLiteral("1"));
    });
}

void Graphs::chkTempAxis_Click() {
    // The choice is kept for the next run, and the chart shown follows it at once.
    attempt([&] {
        writeDisplaySetting(*s_.DBConnection, kTemperatureAxisSetting,
                            ui_.dt.chkTempAxis->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    if (onShownTab(ui_.dt.ChartT) && !ui_.dt.ChartT->isHidden())
        DrawTgraph();
}

ChartChoices Graphs::choices(bool loads, const ChartView* view) const {
    ChartChoices c;
    c.scale = ui_.dt.cboScale->currentText();
    // Load charts ignore the rate and temperature-axis boxes even when they are ticked.
    c.rate = !loads && ui_.dt.chkRate->isChecked();
    c.temperatureOwnAxis = !loads && ui_.dt.chkTempAxis->isChecked();
    // Without a view, as for drawPicture, previousLengthMaximum keeps the default of ChartChoices.
    c.previousLengthMaximum = view ? view->lengthMaximum() : c.previousLengthMaximum;
    // The levels box starts ticked for each sensor that has levels.
    if (s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString() == levelsShownFor_)
        c.showLevels = ui_.dt.chkShowLevels->isChecked();
    return c;
}

ChartData Graphs::chartData(int tab, const ChartView* view) {
    const bool loads = tab == 5 || tab == 6;
    const ChartChoices c = choices(loads, view);
    ChartData d = tab == 3 || tab == 5 ? timeChartData(s_, loads, c) : lengthChartData(s_, loads, c);
    // When levels were not asked for and the data reports whether the sensor has levels, this
    // sensor is recorded and the box is set to that answer. From the next draw for the same
    // sensor, choices reads the box.
    if (!c.showLevels && d.hasLevels) {
        levelsShownFor_ = s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
        // Without the blocker, setChecked would run chkShowLevels_Click and draw a second time.
        const QSignalBlocker quiet(ui_.dt.chkShowLevels);
        ui_.dt.chkShowLevels->setChecked(*d.hasLevels);
    }
    return d;
}

void Graphs::drawTime(ChartView* view, bool loads) {
    // A time chart drops the readings it kept for zooming before it takes new data.
    view->releaseReadings();
    view->show(chartData(loads ? 5 : 3, view));
}

void Graphs::drawLength(ChartView* view, bool loads, QLabel* over15) {
    const ChartData d = chartData(loads ? 6 : 4, view);
    // The over-15 note of the length tabs follows the data's moreThan15 on each draw.
    over15->setVisible(d.moreThan15);
    view->show(d);
}

// At most one tab page is current, so at most one chart is redrawn, and a hidden chart is never
// drawn here.
void Graphs::chkShowLevels_Click() {
    // The graph shown is drawn again with the levels or without them.
    if (onShownTab(ui_.dt.ChartT) && !ui_.dt.ChartT->isHidden())
        DrawTgraph();
    else if (onShownTab(ui_.dl.ChartS) && !ui_.dl.ChartS->isHidden())
        DrawSgraph();
    else if (onShownTab(ui_.lt.ChartLVT) && !ui_.lt.ChartLVT->isHidden())
        DrawLVTgraph();
    else if (onShownTab(ui_.ll.ChartLVL) && !ui_.ll.ChartLVL->isHidden())
        DrawLVLgraph();
}

void Graphs::DrawTgraph() { drawTime(t_, false); }

void Graphs::DrawLVTgraph() { drawTime(lvt_, true); }

void Graphs::DrawSgraph() { drawLength(s_view_, false, ui_.dl.lblW15); }

void Graphs::DrawLVLgraph() { drawLength(lvl_, true, ui_.ll.lblW15LVL); }

// Only the time views, tabs 3 and 5, keep readings; any other tab does nothing.
void Graphs::releaseReadings(int tab) {
    if (tab == 3)
        t_->releaseReadings();
    else if (tab == 5)
        lvt_->releaseReadings();
}

bool Graphs::exportChart(ChartView* view, const QString& fileName) {
    // The picture always goes into the data folder under the given file name.
    const QString path = s_.dataFile(fileName);
    if (!view->savePicture(path)) {
        s_.prompts->MsgBox(QStringLiteral("The picture ") + QDir::toNativeSeparators(path) +
                               QStringLiteral(" could not be written.") + vbCrLf +
                               QStringLiteral("Check that the folder exists and that the file is not open in another "
                                              "program."),
                           Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
        // The log records the permission-denied number whatever made the write fail.
        WriteLog(s_, QStringLiteral("Err #") + QString::number(err::PermissionDenied) +
                         QStringLiteral(": Permission denied ") + path + QStringLiteral(" G_ExportChart"));
        return false;
    }
    // On success the written picture is opened for the user.
    openWrittenFile(*s_.shell, *s_.prompts, path);
    return true;
}

bool Graphs::savePicture(QCustomPlot* chart, const QString& path) {
    // Finds the view that holds this chart widget; a chart that is none of the four gives false.
    for (ChartView* view : {t_, s_view_, lvt_, lvl_})
        if (view->chart() == chart)
            return view->savePicture(path);
    return false;
}

// With no view, the tab charts keep what the user made of them. chartData may still set the levels
// box and levelsShownFor_.
bool Graphs::drawPicture(int tab, const QString& path) { return writeChartPicture(chartData(tab, nullptr), path); }

void Graphs::cmdTemp_Click() { exportChart(t_, QStringLiteral("Temporal.jpg")); }

void Graphs::cmdDvl_Click() { exportChart(s_view_, QStringLiteral("DvL.jpg")); }

void Graphs::cmdTHelp_Click() {
    s_.prompts->MsgBox(graphTips(), Buttons::OK, Icon::None, QStringLiteral("Graphing Tips and Hints"));
}

}  // namespace rv
