#pragma once
// The 3. Readings tab: one reading of the current sensor and its commands.

#include <QWidget>

#include <memory>

namespace Ui {
class ReadingsTab;
}

namespace rv {

class ReadingsTab : public QWidget {
    Q_OBJECT

public:
    explicit ReadingsTab(QWidget* parent = nullptr);
    ~ReadingsTab() override;

    Ui::ReadingsTab& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::ReadingsTab> ui_;
};

}  // namespace rv
