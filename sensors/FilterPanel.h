#pragma once
// The filter of the installed sensors, on the 8. Utilities tab.

#include <QWidget>

#include <memory>

namespace Ui {
class FilterPanel;
}

namespace rv {

class FilterPanel : public QWidget {
    Q_OBJECT

public:
    explicit FilterPanel(QWidget* parent = nullptr);
    ~FilterPanel() override;

    Ui::FilterPanel& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::FilterPanel> ui_;
};

}  // namespace rv
