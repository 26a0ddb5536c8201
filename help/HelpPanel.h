#pragma once
// The manual, the web site and the About window, on the 8. Utilities tab.

#include <QWidget>

#include <memory>

namespace Ui {
class HelpPanel;
}

namespace rv {

class HelpPanel : public QWidget {
    Q_OBJECT

public:
    explicit HelpPanel(QWidget* parent = nullptr);
    ~HelpPanel() override;

    Ui::HelpPanel& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::HelpPanel> ui_;
};

}  // namespace rv
