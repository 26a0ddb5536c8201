/*
 * Handles entry into the four graph tabs, indices 3 to 6 of the main tab widget, and a press on
 * the tab strip. For the load tabs 5 and 6, enter first checks the bolt area, E and the anchor
 * geometry. It then calls OpenGraphData to count the plottable readings, runs the matching
 * temporal or spatial, displacement or load pass, and asks Graphs to draw. Tabs 3 to 6 map by
 * position onto the bar and chart arrays, so both arrays must keep that order.
 */
#include "app/GraphTabs.h"

#include "app/AppState.h"
#include "calc/CalcReltoRoof.h"
#include "calc/Calculations.h"
#include "calc/GraphPasses.h"
#include "graphs/Graphs.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "store/NumberFormat.h"
#include "ui_frmRockvisor.h"

#include <QMouseEvent>
#include <QTabBar>

#include <optional>

namespace rv {

QString tooFewReadingsMessage(bool temporal) {
    return QStringLiteral("You must have at least 2 readings to view the plot.") + vbCrLf + vbCrLf +
           QStringLiteral("If you have at least 2 readings in the database, ensure the ") +
           (temporal ? QStringLiteral("Plot Temporal") : QStringLiteral("Plot Spatial")) +
           QStringLiteral(" box on the Readings Tab is checked in each case.");
}

GraphTabs::GraphTabs(AppState& s, Ui::frmRockvisor& ui, Graphs& graphs, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), graphs_(graphs) {
    // The filter sits on the tab bar, not on the whole tab widget, so only presses on the strip
    // reach eventFilter.
    ui_.SSTab1->tabBar()->installEventFilter(this);
}

bool GraphTabs::eventFilter(QObject* watched, QEvent* event) {
    // The press comes before the current index changes, so SSTab1_MouseDown sees the tab being
    // left; the event still goes on to the base filter.
    if (event->type() == QEvent::MouseButtonPress)
        SSTab1_MouseDown();
    return QObject::eventFilter(watched, event);
}

void GraphTabs::SSTab1_MouseDown() {
    const int tab = ui_.SSTab1->currentIndex();
    // Only the displacement tabs 3 and 4 close ReadingsRS, and only when it is open.
    if ((tab == 3 || tab == 4) && s_.ReadingsRS.IsOpen())
        attempt([&] { s_.ReadingsRS.Close(); });
}

void GraphTabs::moveScaleTo(int tab) {
    QHBoxLayout* bars[] = {ui_.barT, ui_.barS, ui_.barLVT, ui_.barLVL};
    // tab must be 3 to 6: tab 3 takes bars[0], tab 6 takes bars[3].
    QHBoxLayout* target = bars[tab - 3];
    // The label and the combo are taken out of every bar first, since they may sit in any of them.
    for (QHBoxLayout* bar : bars) {
        bar->removeWidget(ui_.lblscale);
        bar->removeWidget(ui_.cboScale);
    }
    // Right after the bar's spacer, ahead of the buttons.
    int after = 0;
    // The pair goes after the first spacer, for example after a spacer at index 2 the label lands
    // at 3 and the combo at 4; a bar without a spacer gets them at the front.
    for (int i = 0; i < target->count(); ++i)
        if (target->itemAt(i)->spacerItem()) {
            after = i + 1;
            break;
        }
    target->insertWidget(after, ui_.lblscale);
    target->insertWidget(after + 1, ui_.cboScale);
    ui_.lblscale->show();
    ui_.cboScale->show();
}

void GraphTabs::refuse(int previousTab, bool temporal) {
    // The graph tab does not stay selected; the previous tab is entered again.
    ui_.SSTab1->setCurrentIndex(previousTab);
    s_.prompts->MsgBox(tooFewReadingsMessage(temporal), Buttons::OK, Icon::Information,
                       QStringLiteral("Quellstone's Rockvisor"));
}

void GraphTabs::enter(int tab, int previousTab) {
    PassInput in;
    in.headAtCollar = ui_.Option1->isChecked();
    // Tabs 3 and 5 plot against time; 4 and 6 plot against length.
    const bool temporal = tab == 3 || tab == 5;
    QWidget* charts[] = {ui_.ChartT, ui_.ChartS, ui_.ChartLVT, ui_.ChartLVL};
    QWidget* chart = charts[tab - 3];

    attempt([&] { moveScaleTo(tab); });
    attempt([&] {
        chart->setFocus();
        // The chart stays hidden until its pass has run, and it is shown again only on the drawing
        // path, so a refusal leaves it hidden.
        chart->hide();
    });

    // Only the load tabs need the area, E and the geometry; each failure here returns without
    // selecting previousTab again.
    if (tab == 5 || tab == 6) {
        const auto area = boltArea(ui_.cboXarea->currentText());
        if (!area) {
            s_.prompts->MsgBox(QStringLiteral("Please select the VIREVOZA size from the dropdrop list on the "
                                              "1.Identification Tab to continue"),
                               Buttons::OK);
            return;
        }
        s_.Xarea = *area;
        // A modulus of 0 or less (an emptied box is stored as 0) cannot be meant.
        if (const auto e = parseNumber(ui_.txtE->text()); e && *e > 0) {
            s_.Eval = static_cast<float>(*e);
        } else {
            s_.prompts->MsgBox(QStringLiteral("E parameter is not numeric, default value of 205 will be used for "
                                              "calculations"),
                               Buttons::OK);
            s_.Eval = 205.0F;
        }
        // Loads are never computed from a bolt whose anchors cannot be where
        // the boxes put them: the user is told which box to correct.
        if (const auto problem = geometryProblem(anchorInputOnScreen(s_, ui_))) {
            s_.prompts->MsgBox(QStringLiteral("The loads of sensor ") + ui_.txtSensor->text() +
                                   QStringLiteral(" cannot be computed: ") + problem->reason + QLatin1Char('.') +
                                   vbCrLf + QStringLiteral("Correct the box \"") + problem->caption +
                                   QStringLiteral("\" on the 1. Identification tab."),
                               Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
            return;
        }
    }

    int plotted = 0;
    // plotted starts at 0, so when no count comes back from OpenGraphData it counts as too few
    // readings.
    attempt([&] { plotted = OpenGraphData(s_, temporal ? GraphForm::Temporal : GraphForm::Spatial); });
    // The pass and the drawing over years of readings take a moment.
    std::optional<BusyCursor> busy;
    // The busy cursor appears only when drawing follows, and the optional keeps it until enter
    // returns, so it covers the pass and the drawing.
    if (plotted > 1)
        busy.emplace();
    if (plotted < 0) {
        ui_.SSTab1->setCurrentIndex(previousTab);  // nothing can be drawn; the user knows why
        return;
    }
    if (plotted <= 1) {
        refuse(previousTab, temporal);
        return;
    }
    // Each case runs its pass with the head option taken from Option1, shows the chart and then
    // draws it.
    switch (tab) {
    case 3:
        attempt([&] { GetTemporalData(s_, in); });
        chart->show();
        attempt([&] { graphs_.DrawTgraph(); });
        break;
    case 4:
        attempt([&] { GetSpatialData(s_, in); });
        chart->show();
        attempt([&] { graphs_.DrawSgraph(); });
        break;
    case 5:
        attempt([&] { GetTemporalLoadData(s_, in); });
        chart->show();
        attempt([&] { graphs_.DrawLVTgraph(); });
        break;
    case 6:
        attempt([&] { GetSpatialLoadData(s_, in); });
        chart->show();
        attempt([&] { graphs_.DrawLVLgraph(); });
        break;
    default:
        break;
    }
}

}  // namespace rv
