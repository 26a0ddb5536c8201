#pragma once
// The 4. Disp v Time tab: its chart and the commands above it.

#include <QWidget>

#include <memory>

namespace Ui {
class DispTimeTab;
}

namespace rv {

class DispTimeTab : public QWidget {
    Q_OBJECT

public:
    explicit DispTimeTab(QWidget* parent = nullptr);
    ~DispTimeTab() override;

    Ui::DispTimeTab& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::DispTimeTab> ui_;
};

}  // namespace rv
