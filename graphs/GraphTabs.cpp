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

QString tooFewReadingsMessage(bool temporal) {
    return QStringLiteral("You must have at least 2 readings to view the plot.") + vbCrLf + vbCrLf +
           QStringLiteral("If you have at least 2 readings in the database, ensure the ") +
           (temporal ? QStringLiteral("Plot Temporal") : QStringLiteral("Plot Spatial")) +
           QStringLiteral(" box on the Readings Tab is checked in each case.");
}

GraphTabs::GraphTabs(AppState& s, const GraphWidgets& ui, Graphs& graphs, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), graphs_(graphs) {}

void GraphTabs::SSTab1_MouseDown(int shownTab) {
    if ((shownTab == 3 || shownTab == 4) && s_.ReadingsRS.IsOpen())
        attempt([&] { s_.ReadingsRS.Close(); });
}

void GraphTabs::moveScaleTo(int tab) {
    QHBoxLayout* bars[] = {ui_.dt.barT, ui_.dl.barS, ui_.lt.barLVT, ui_.ll.barLVL};
    QHBoxLayout* target = bars[tab - 3];
    for (QHBoxLayout* bar : bars) {
        bar->removeWidget(ui_.dt.chkShowLevels);
        bar->removeWidget(ui_.dt.lblscale);
        bar->removeWidget(ui_.dt.cboScale);
    }
    // Right after the bar's spacer, ahead of the buttons.
    int after = 0;
    for (int i = 0; i < target->count(); ++i)
        if (target->itemAt(i)->spacerItem()) {
            after = i + 1;
            break;
        }
    target->insertWidget(after, ui_.dt.chkShowLevels);
    target->insertWidget(after + 1, ui_.dt.lblscale);
    target->insertWidget(after + 2, ui_.dt.cboScale);
    ui_.dt.chkShowLevels->show();
    ui_.dt.lblscale->show();
    ui_.dt.cboScale->show();
}

void GraphTabs::refuse(int previousTab, bool temporal) {
    // The graph tab does not stay selected; the previous tab is entered again.
    if (previousTab >= 0)
        emit returnToTab(previousTab);
    s_.prompts->MsgBox(tooFewReadingsMessage(temporal), Buttons::OK, Icon::Information,
                       QStringLiteral("Quellstone's Rockvisor"));
}

GraphTabs::Prepared GraphTabs::prepare(int tab) {
    const bool temporal = tab == 3 || tab == 5;
    // The bolt as stored with the sensor (what is on screen was stored on
    // leaving the sensor's tabs).
    const Recordset& sensor = s_.SensorsRS;
    const AnchorInput bolt = anchorInputOfSensor(s_);
    if (tab == 5 || tab == 6) {
        const auto area = boltArea(sensor.Field(QStringLiteral("Xarea")).toString());
        if (!area) {
            s_.prompts->MsgBox(QStringLiteral("Please select the VIREVOZA size from the dropdrop list on the "
                                              "1.Identification Tab to continue"),
                               Buttons::OK);
            return Prepared::Refused;
        }
        s_.Xarea = *area;
        // A modulus of 0 or less (an emptied box is stored as 0) cannot be meant.
        const QVariant stored = sensor.Field(QStringLiteral("Eval"));
        if (const auto e = stored.isNull() ? std::nullopt : parseNumber(stored.toString()); e && *e > 0) {
            s_.Eval = static_cast<float>(*e);
        } else {
            s_.prompts->MsgBox(QStringLiteral("E parameter is not numeric, default value of 205 will be used for "
                                              "calculations"),
                               Buttons::OK);
            s_.Eval = 205.0F;
        }
        // Loads are never computed from a bolt whose anchors cannot be where
        // the boxes put them: the user is told which box to correct.
        if (const auto problem = geometryProblem(bolt)) {
            s_.prompts->MsgBox(QStringLiteral("The loads of sensor ") +
                                   sensor.Field(QStringLiteral("InstrumentID")).toString() +
                                   QStringLiteral(" cannot be computed: ") + problem->reason + QLatin1Char('.') +
                                   vbCrLf + QStringLiteral("Correct the box \"") + problem->caption +
                                   QStringLiteral("\" on the 1. Identification tab."),
                               Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
            return Prepared::Refused;
        }
    }

    int plotted = 0;
    attempt([&] { plotted = OpenGraphData(s_, temporal ? GraphForm::Temporal : GraphForm::Spatial); });
    if (plotted < 0)
        return Prepared::Unreadable;
    if (plotted <= 1)
        return Prepared::TooFew;
    // The pass over years of readings takes a moment.
    BusyCursor busy;
    PassInput in;
    in.headAtCollar = bolt.headAtCollar;
    switch (tab) {
    case 3:
        attempt([&] { GetTemporalData(s_, in); });
        break;
    case 4:
        attempt([&] { GetSpatialData(s_, in); });
        break;
    case 5:
        attempt([&] { GetTemporalLoadData(s_, in); });
        break;
    case 6:
        attempt([&] { GetSpatialLoadData(s_, in); });
        break;
    default:
        break;
    }
    return Prepared::Ready;
}

void GraphTabs::enter(int tab, int previousTab) {
    const bool temporal = tab == 3 || tab == 5;
    QWidget* charts[] = {ui_.dt.ChartT, ui_.dl.ChartS, ui_.lt.ChartLVT, ui_.ll.ChartLVL};
    QWidget* chart = charts[tab - 3];

    attempt([&] { moveScaleTo(tab); });
    attempt([&] {
        chart->setFocus();
        chart->hide();
    });

    switch (prepare(tab)) {
    case Prepared::Refused:
        return;
    case Prepared::Unreadable:
        emit returnToTab(previousTab);  // nothing can be drawn; the user knows why
        return;
    case Prepared::TooFew:
        refuse(previousTab, temporal);
        return;
    case Prepared::Ready:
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

GraphTabs::Picture GraphTabs::chartPicture(int tab, const QString& path) {
    switch (prepare(tab)) {
    case Prepared::Refused:
    case Prepared::Unreadable:
        return Picture::NotDrawn;
    case Prepared::TooFew:
        refuse(-1, tab == 3 || tab == 5);
        return Picture::NotDrawn;
    case Prepared::Ready:
        break;
    }
    BusyCursor busy;
    return graphs_.drawPicture(tab, path) ? Picture::Written : Picture::NotWritten;
}

}  // namespace rv
