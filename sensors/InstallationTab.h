#pragma once
// The 2. Installation tab: where and how the bolt was installed, its head and anchor locations.

#include <QWidget>

#include <memory>

namespace Ui {
class InstallationTab;
}

namespace rv {

class InstallationTab : public QWidget {
    Q_OBJECT

public:
    explicit InstallationTab(QWidget* parent = nullptr);
    ~InstallationTab() override;

    Ui::InstallationTab& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::InstallationTab> ui_;
};

}  // namespace rv
