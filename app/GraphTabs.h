#pragma once
// Opening one of the four graph tabs: at least two plotted readings, the
// bolt size and E for the loads, the preparation pass, then the drawing.

#include <QObject>

namespace Ui {
class frmRockvisor;
}

namespace rv {

struct AppState;
class Graphs;

// The message when fewer than two readings are plotted ("Temporal" or "Spatial").
QString tooFewReadingsMessage(bool temporal);

class GraphTabs : public QObject {
public:
    GraphTabs(AppState& s, Ui::frmRockvisor& ui, Graphs& graphs, QObject* parent = nullptr);

    // Entering tab 3, 4, 5 or 6 after previousTab.
    void enter(int tab, int previousTab);
    // A press on the tab strip while a displacement graph is shown.
    void SSTab1_MouseDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveScaleTo(int tab);
    void refuse(int previousTab, bool temporal);

    AppState& s_;
    Ui::frmRockvisor& ui_;
    Graphs& graphs_;
};

}  // namespace rv
