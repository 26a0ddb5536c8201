#pragma once
// The report options: which contents go into the sensor report. The window
// is kept for the whole run, so its boxes keep their state from one report
// to the next.

#include <QDialog>

#include <memory>

namespace Ui {
class frmReport;
}

namespace rv {

struct AppState;

class frmReport : public QDialog {
    Q_OBJECT

public:
    frmReport(AppState& s, QWidget* parent = nullptr);
    ~frmReport() override;
    Ui::frmReport* ui() const { return ui_.get(); }

    // OK: ReportOK and the three content choices as the boxes show them now.
    void cmdOK_Click();
    // Cancel, Escape and closing the window: no report.
    void cmdCancel_Click();

protected:
    void reject() override;

private:
    AppState& s_;
    std::unique_ptr<Ui::frmReport> ui_;
};

}  // namespace rv
