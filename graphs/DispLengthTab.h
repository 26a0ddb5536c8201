#pragma once
// The 5. Disp v Length tab: its chart and the commands above it.

#include <QWidget>

#include <memory>

namespace Ui {
class DispLengthTab;
}

namespace rv {

class DispLengthTab : public QWidget {
    Q_OBJECT

public:
    explicit DispLengthTab(QWidget* parent = nullptr);
    ~DispLengthTab() override;

    Ui::DispLengthTab& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::DispLengthTab> ui_;
};

}  // namespace rv
