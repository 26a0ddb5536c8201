#pragma once
// The overview of the site on the 9. Overview tab: loading the rows when the
// tab is entered, the status filter and search, sorting, the export of the
// table and the way from a row to its sensor's graph.

#include <QObject>
#include <QPointer>
#include <QString>

namespace Ui {
class OverviewTab;
}

namespace rv {

struct AppState;
class frmCompare;
class OverviewFilter;
class OverviewModel;

// The files the export writes, in the data folder; each export replaces them.
inline const QString kOverviewWorkbookName = QStringLiteral("Overview.xlsx");
inline const QString kOverviewCsvName = QStringLiteral("Overview.csv");

class SiteOverview : public QObject {
    Q_OBJECT

public:
    SiteOverview(AppState& s, Ui::OverviewTab& ui, QObject* parent = nullptr);

    // Loads the rows (the summaries of sensors whose readings changed are
    // computed again), keeping the sort, filter and search.
    void refresh();
    // Writes Overview.xlsx and Overview.csv of the rows shown, in the order
    // shown; the user is told where, or what could not be written.
    void cmdOverviewExport_Click();
    // Draws the largest displacement of the selected sensors (1 to 8) against
    // time on one chart, in a window of its own.
    void cmdCompare_Click();

    OverviewModel& model() const { return *model_; }
    OverviewFilter& filter() const { return *filter_; }

    // The comparison window, while it is open.
    frmCompare* compareWindow() const;

signals:
    // A row was double-clicked: its sensor is to be made current and its
    // Disp v Time graph shown.
    void sensorChosen(const QString& id);

private:
    AppState& s_;
    Ui::OverviewTab& ui_;
    OverviewModel* model_;
    OverviewFilter* filter_;
    QPointer<frmCompare> compare_;
};

}  // namespace rv
