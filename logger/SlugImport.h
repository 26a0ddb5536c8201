#pragma once
// The logger import of the readings panel: the "Import" image, which
// chooses a logger file and opens the import window on it, and the interval
// list cboSlugInt that sets the preselection of the import window.

#include <QObject>

class QComboBox;

namespace Ui {
class frmRockvisor;
}

namespace rv {

struct AppState;
class ReadingsPanel;

class SlugImport : public QObject {
    Q_OBJECT

public:
    // Adds the interval list beside the "Import" image of the readings panel.
    SlugImport(AppState& s, Ui::frmRockvisor& ui, ReadingsPanel& panel, QObject* parent = nullptr);

    void imgAddSlugData_Click();
    QComboBox* cboSlugInt() const { return cboSlugInt_; }

private:
    AppState& s_;
    Ui::frmRockvisor& ui_;
    ReadingsPanel& panel_;
    QComboBox* cboSlugInt_ = nullptr;
};

}  // namespace rv
