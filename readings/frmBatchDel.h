#pragma once
// The deletion window: records which readings to delete; the main window
// carries the choice out once the window has closed.

#include <QDialog>

#include <memory>

namespace Ui {
class frmBatchDel;
}

namespace rv {

struct AppState;

class frmBatchDel : public QDialog {
    Q_OBJECT

public:
    frmBatchDel(AppState& s, QWidget* parent = nullptr);
    ~frmBatchDel() override;
    Ui::frmBatchDel* ui() const { return ui_.get(); }

    void cmdSingleDel_Click();
    void OKButton_Click();
    void Command1_Click();
    void CancelButton_Click();

private:
    void Form_Load();
    AppState& s_;
    std::unique_ptr<Ui::frmBatchDel> ui_;
};

}  // namespace rv
