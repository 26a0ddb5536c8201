#pragma once
// Opening one of the four graph tabs: at least two plotted readings, the
// bolt size and E for the loads, the preparation pass, then the drawing; and
// the same off screen for the pictures of the report.

#include "calc/GraphPasses.h"
#include "graphs/ChartPicture.h"
#include "graphs/GraphWidgets.h"

#include <QObject>

class QWidget;

namespace rv {

struct AppState;
class Graphs;

class GraphTabs : public QObject {
    Q_OBJECT

public:
    GraphTabs(AppState& s, const GraphWidgets& ui, Graphs& graphs, QObject* parent = nullptr);

    // Entering tab 3, 4, 5 or 6 after previousTab.
    void enter(int tab, int previousTab);
    // A press on the tab strip while tab `shownTab` is shown.
    void SSTab1_MouseDown(int shownTab);
    // The chart of tab 3, 4, 5 or 6 for the current sensor, drawn off screen
    // and written as the picture `path`; whether it could not be drawn (the
    // user has been told why, as on entering the tab, and `whyNotDrawn` has
    // it in a few words) or written.
    ChartPictureResult chartPicture(int tab, const QString& path, QString* whyNotDrawn = nullptr);

signals:
    // The graph tab cannot be shown: the window goes back to this tab.
    void returnToTab(int tab);

private:
    void moveScaleTo(int tab);
    void refuse(int previousTab, bool temporal);
    // What entering a tab checks and prepares before drawing, under a busy cursor.
    GraphReadiness prepare(int tab, QString* whyNot = nullptr);

    AppState& s_;
    GraphWidgets ui_;
    Graphs& graphs_;
};

}  // namespace rv
