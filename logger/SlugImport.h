#pragma once
// The logger import of the readings panel: the "Import" image, which
// chooses a logger file and opens the import window on it, and the interval
// list cboSlugInt that sets the preselection of the import window.

#include <QObject>

class QComboBox;
class QGridLayout;
class QToolButton;

namespace rv {

struct AppState;
class ReadingsPanel;

class SlugImport : public QObject {
    Q_OBJECT

public:
    // Where the import sits on the readings tab: its image and the grid of
    // the reading tools, which the interval list joins.
    struct Widgets {
        QToolButton* imgAddSlugData = nullptr;
        QGridLayout* tools = nullptr;
    };
    // Adds the interval list beside the "Import" image of the readings panel.
    SlugImport(AppState& s, Widgets ui, ReadingsPanel& panel, QObject* parent = nullptr);

    void imgAddSlugData_Click();
    QComboBox* cboSlugInt() const { return cboSlugInt_; }

private:
    AppState& s_;
    Widgets ui_;
    ReadingsPanel& panel_;
    QComboBox* cboSlugInt_ = nullptr;
};

}  // namespace rv
