#pragma once
// The About window: product name, version and how to reach the maker.

#include <QDialog>

#include <memory>

namespace Ui {
class frmSplash;
}

namespace rv {

// "Version <major>.<minor>.<revision>" of the program.
QString versionText();

class frmSplash : public QDialog {
    Q_OBJECT

public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;
    Ui::frmSplash* ui() const { return ui_.get(); }

private:
    void Form_Load();
    std::unique_ptr<Ui::frmSplash> ui_;
};

}  // namespace rv
