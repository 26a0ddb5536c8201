/*
 * Drives the opening of graph tabs 3 to 6. It moves the shared scale controls onto the tab's bar,
 * hides the chart and lets go of kept readings. It then runs the preparation pass under a busy
 * cursor and draws through Graphs only when that pass reports Ready. Otherwise the window is sent
 * back through returnToTab, with a message when there are too few readings. chartPicture runs the
 * same preparation and then has Graphs write the chart off screen as a file.
 */
#include "graphs/GraphTabs.h"

#include "app/AppState.h"
#include "calc/CalcReltoRoof.h"
#include "calc/Calculations.h"
#include "calc/GraphPasses.h"
#include "graphs/Graphs.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "store/NumberFormat.h"
#include "ui_DispLengthTab.h"
#include "ui_DispTimeTab.h"
#include "ui_LoadLengthTab.h"
#include "ui_LoadTimeTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include <optional>

namespace rv {

GraphTabs::GraphTabs(AppState& s, const GraphWidgets& ui, Graphs& graphs, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), graphs_(graphs) {}

void GraphTabs::SSTab1_MouseDown(int shownTab) {
    // Only while tab 3 or 4 is shown does a press on the strip close an open readings set.
    if ((shownTab == 3 || shownTab == 4) && s_.ReadingsRS.IsOpen())
        attempt([&] { s_.ReadingsRS.Close(); });
}

void GraphTabs::moveScaleTo(int tab) {
    // The tab must be 3 to 6, because the bars, like the charts below, are indexed by tab - 3 in
    // the order Disp v Time, Disp v Length, Load v Time, Load v Length.
    QHBoxLayout* bars[] = {ui_.dt.barT, ui_.dl.barS, ui_.lt.barLVT, ui_.ll.barLVL};
    QHBoxLayout* target = bars[tab - 3];
    // The three controls belong to the Disp v Time form but serve all four tabs, so they are first
    // taken out of every bar and then sit in one layout only.
    for (QHBoxLayout* bar : bars) {
        bar->removeWidget(ui_.dt.chkShowLevels);
        bar->removeWidget(ui_.dt.lblscale);
        bar->removeWidget(ui_.dt.cboScale);
    }
    // Right after the bar's spacer, ahead of the buttons.
    int after = 0;
    // With no spacer in the bar, after stays 0 and the controls go at its front.
    for (int i = 0; i < target->count(); ++i)
        if (target->itemAt(i)->spacerItem()) {
            after = i + 1;
            break;
        }
    target->insertWidget(after, ui_.dt.chkShowLevels);
    target->insertWidget(after + 1, ui_.dt.lblscale);
    target->insertWidget(after + 2, ui_.dt.cboScale);
    // Inserting into another tab's bar reparents the widgets, and a reparented widget is hidden,
    // so each one is shown again.
    ui_.dt.chkShowLevels->show();
    ui_.dt.lblscale->show();
    ui_.dt.cboScale->show();
}

// A previousTab of -1, as chartPicture passes, means there is no tab to go back to and only the
// message is shown.
void GraphTabs::refuse(int previousTab, bool temporal) {
    // The graph tab does not stay selected; the previous tab is entered again.
    if (previousTab >= 0)
        emit returnToTab(previousTab);
    s_.prompts->MsgBox(tooFewReadingsMessage(temporal), Buttons::OK, Icon::Information,
                       QStringLiteral("Quellstone's Rockvisor"));
}

GraphReadiness GraphTabs::prepare(int tab, QString* whyNot) {
    // The pass over years of readings takes a moment.
    BusyCursor busy;
    return PrepareGraphData(s_, tab, whyNot);
}

void GraphTabs::enter(int tab, int previousTab) {
    // Tabs 3 and 5 plot against time; this flag chooses the wording of the too-few-readings
    // message.
    const bool temporal = tab == 3 || tab == 5;
    QWidget* charts[] = {ui_.dt.ChartT, ui_.dl.ChartS, ui_.lt.ChartLVT, ui_.ll.ChartLVL};
    QWidget* chart = charts[tab - 3];

    attempt([&] { moveScaleTo(tab); });
    attempt([&] {
        chart->setFocus();
        // The chart stays hidden until the data is Ready, and the redraw handlers in Graphs skip a
        // hidden chart, so ticking a box meanwhile draws nothing.
        chart->hide();
    });
    // Only the time charts of tabs 3 and 5 keep readings; for 4 and 6 this does nothing.
    graphs_.releaseReadings(tab);  // not held beside those about to be prepared

    switch (prepare(tab)) {
    // Refused leaves the window on this tab with its chart hidden and shows no message.
    case GraphReadiness::Refused:
        return;
    case GraphReadiness::Unreadable:
        emit returnToTab(previousTab);  // nothing can be drawn; the user knows why
        return;
    case GraphReadiness::TooFew:
        refuse(previousTab, temporal);
        return;
    case GraphReadiness::Ready:
        break;
    }
    BusyCursor busy;
    chart->show();
    switch (tab) {
    case 3:
        attempt([&] { graphs_.DrawTgraph(); });
        break;
    case 4:
        attempt([&] { graphs_.DrawSgraph(); });
        break;
    case 5:
        attempt([&] { graphs_.DrawLVTgraph(); });
        break;
    case 6:
        attempt([&] { graphs_.DrawLVLgraph(); });
        break;
    default:
        break;
    }
}

// Refused and Unreadable give NotDrawn silently here, with whyNotDrawn filled by the preparation
// pass. TooFew also tells the user but changes no tab.
ChartPictureResult GraphTabs::chartPicture(int tab, const QString& path, QString* whyNotDrawn) {
    switch (prepare(tab, whyNotDrawn)) {
    case GraphReadiness::Refused:
    case GraphReadiness::Unreadable:
        return ChartPictureResult::NotDrawn;
    case GraphReadiness::TooFew:
        refuse(-1, tab == 3 || tab == 5);
        return ChartPictureResult::NotDrawn;
    case GraphReadiness::Ready:
        break;
    }
    BusyCursor busy;
    // Written only when Graphs managed to draw and save the picture at path.
    return graphs_.drawPicture(tab, path) ? ChartPictureResult::Written : ChartPictureResult::NotWritten;
}

}  // namespace rv
