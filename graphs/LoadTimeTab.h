#pragma once
// The 6. Load v Time tab: its chart.

#include <QWidget>

#include <memory>

namespace Ui {
class LoadTimeTab;
}

namespace rv {

class LoadTimeTab : public QWidget {
    Q_OBJECT

public:
    explicit LoadTimeTab(QWidget* parent = nullptr);
    ~LoadTimeTab() override;

    Ui::LoadTimeTab& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::LoadTimeTab> ui_;
};

}  // namespace rv
