#pragma once
// The site's trigger levels and reading interval, on the 8. Utilities tab.

#include <QWidget>

#include <memory>

namespace Ui {
class SiteLevelsPanel;
}

namespace rv {

class SiteLevelsPanel : public QWidget {
    Q_OBJECT

public:
    explicit SiteLevelsPanel(QWidget* parent = nullptr);
    ~SiteLevelsPanel() override;

    Ui::SiteLevelsPanel& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::SiteLevelsPanel> ui_;
};

}  // namespace rv
