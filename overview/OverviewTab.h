#pragma once
// The 9. Overview tab: every sensor at a glance.

#include <QWidget>

#include <memory>

namespace Ui {
class OverviewTab;
}

namespace rv {

class OverviewTab : public QWidget {
    Q_OBJECT

public:
    explicit OverviewTab(QWidget* parent = nullptr);
    ~OverviewTab() override;

    Ui::OverviewTab& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::OverviewTab> ui_;
};

}  // namespace rv
