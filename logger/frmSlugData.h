#pragma once
// The import window: the lines of the chosen logger file in a grid, the rows
// to take marked (one reading per interval to begin with), and "append",
// which adds the marked rows to the current sensor's readings.

#include "logger/LoggerRules.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QModelIndex;
class QTableView;

namespace Ui {
class frmSlugData;
}  // namespace Ui

namespace rv {

struct AppState;
class LoggerGridModel;
class LoggerTable;
class ReadingsPanel;

class frmSlugData : public QDialog {
    Q_OBJECT

public:
    // main: the main window's controls; cboSlugInt: the interval list of the
    // readings panel (24 hours without one).
    frmSlugData(AppState& s, ReadingsPanel& panel, const QComboBox* cboSlugInt, QWidget* parent = nullptr);
    ~frmSlugData() override;
    Ui::frmSlugData* ui() const { return ui_.get(); }
    LoggerGridModel* model() const { return model_; }

    // Fills the grid from the logger rows and preselects one row per
    // interval; false when there are no rows ("No Readings").
    bool PopulateSFlexGrid(QTableView* grid, const std::shared_ptr<const LoggerTable>& rows);
    // A click on a row's mark turns it over; other cells are left alone.
    void MSFlexGrid1_Click(const QModelIndex& index);
    // Asks, appends the marked rows, tells the outcome and closes the window.
    void cmdAppend_Click();

    DateLayout dateLayout() const;

    // Closing (however it is asked for) shows the readings panel again.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void optDateFormat_Click();
    // Says under the date layouts what the chosen one cannot read.
    void showLayoutNote();
    void appendMarked();

    AppState& s_;
    ReadingsPanel& panel_;
    const QComboBox* cboSlugInt_;
    std::unique_ptr<Ui::frmSlugData> ui_;
    LoggerGridModel* model_ = nullptr;
    int interval_ = 24;
    bool unloaded_ = false;
};

}  // namespace rv
