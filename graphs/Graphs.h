#pragma once
// The four graphs of the main window, drawn from the values the preparation
// passes stored, and the chart pictures and tips beside them.

#include <QObject>

#include "graphs/ChartData.h"
#include "graphs/GraphWidgets.h"

#include <QString>

class QCustomPlot;
class QLabel;

namespace rv {

struct AppState;
class ChartView;

// The graphing tips shown by the "?" button, lines joined by CR LF.
QString graphTips();

class Graphs : public QObject {
public:
    Graphs(AppState& s, const GraphWidgets& ui, QObject* parent = nullptr);

    void DrawTgraph();
    void DrawSgraph();
    void DrawLVTgraph();
    void DrawLVLgraph();
    // Lets go of the readings the time chart of tab 3 or 5 keeps for zooming
    // (before its readings are prepared and read again).
    void releaseReadings(int tab);

    // "Export as JPG" of the two displacement charts, and the tips.
    void cmdTemp_Click();
    void cmdDvl_Click();
    void cmdTHelp_Click();
    // "Temperature on its own axis" of the Disp v Time tab, remembered between runs.
    void chkTempAxis_Click();
    // "Show trigger levels": the graph shown is drawn again with or without them.
    void chkShowLevels_Click();
    // Reads the remembered display choices once the database is open.
    void loadDisplaySettings();
    // Writes a chart as a JPEG picture; false (and the user told) when it cannot.
    bool exportChart(ChartView* view, const QString& fileName);
    // Writes one of the four charts as its picture (as printed); false when it cannot.
    bool savePicture(QCustomPlot* chart, const QString& path);
    // Draws the chart of tab 3, 4, 5 or 6 for the current sensor as a
    // picture of its own, never shown (the tab's chart keeps what the user
    // made of it), with the choices of the tabs; false when it cannot be
    // written. The preparation pass must have run.
    bool drawPicture(int tab, const QString& path);

    ChartView* viewT() const { return t_; }
    ChartView* viewS() const { return s_view_; }
    ChartView* viewLVT() const { return lvt_; }
    ChartView* viewLVL() const { return lvl_; }

private:
    // What the user chose beside the charts (the length axis of `view`, when given).
    ChartChoices choices(bool loads, const ChartView* view) const;
    // The chart of tab 3, 4, 5 or 6 as chosen; the levels box follows a new sensor's levels.
    ChartData chartData(int tab, const ChartView* view);
    void drawTime(ChartView* view, bool loads);
    void drawLength(ChartView* view, bool loads, QLabel* over15);

    AppState& s_;
    GraphWidgets ui_;
    QString levelsShownFor_;  // the sensor the "Show trigger levels" box was last set for
    ChartView* t_ = nullptr;
    ChartView* s_view_ = nullptr;
    ChartView* lvt_ = nullptr;
    ChartView* lvl_ = nullptr;
};

}  // namespace rv
