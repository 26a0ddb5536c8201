#pragma once
// The reading datasheet: every reading of the current sensor in one grid,
// where channel values are corrected by typing and plot flags switched by
// clicking their pictures. While it is open the readings recordset is
// closed; closing the window stores the changes, reopens the readings and
// shows the remembered reading on the panel again.

#include "readings/DatasheetRules.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class frmDatasheet;
}  // namespace Ui

class QModelIndex;

namespace rv {

struct AppState;
class DatasheetModel;
class ReadingsPanel;

class frmDatasheet : public QDialog {
    Q_OBJECT

public:
    frmDatasheet(AppState& s, ReadingsPanel& panel, QWidget* parent = nullptr);
    ~frmDatasheet() override;

    Ui::frmDatasheet* ui() const { return ui_.get(); }
    DatasheetModel& grid() const { return *grid_; }
    // Set by every accepted edit keystroke and every switched flag.
    bool GridChanged() const { return gridChanged_; }

    // A click on a flag picture switches it.
    void MSFlexGrid1_Click(const QModelIndex& index);
    // A keystroke on the selected cell (its character code).
    void MSFlexGrid1_KeyPress(int keyAscii);
    // Copies the grid into the spreadsheet workbook and opens it.
    void Image1_Click();
    // Closing: stores the grid when it has changed, reopens the readings and
    // shows the remembered reading (or the last one) on the panel. False when
    // the window must stay open.
    bool Form_Unload();
    // Writes the typed channel values and the flags of every reading back in
    // one transaction. False when the window must stay open: a typed value is
    // not a number, or the user chose to try again after a failed write.
    bool Read_Values_From_Grid();

    void done(int result) override;

protected:
    // Esc while a cell is being typed into gives the cell its value back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cell being typed into, and what it held (and whether the grid had
    // changed) before the typing began.
    struct Editing {
        datasheet::Cell cell;
        QString before;
        bool changedBefore = false;
    };
    void Form_Load();
    void sizeColumns();
    void selectCell(int row, int column);

    AppState& s_;
    ReadingsPanel& panel_;
    std::unique_ptr<Ui::frmDatasheet> ui_;
    DatasheetModel* grid_ = nullptr;
    bool gridChanged_ = false;
    bool closing_ = false;
    std::optional<Editing> editing_;
};

}  // namespace rv
