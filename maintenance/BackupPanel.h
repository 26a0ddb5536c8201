#pragma once
// Backups and restore, on the 8. Utilities tab.

#include <QWidget>

#include <memory>

namespace Ui {
class BackupPanel;
}

namespace rv {

class BackupPanel : public QWidget {
    Q_OBJECT

public:
    explicit BackupPanel(QWidget* parent = nullptr);
    ~BackupPanel() override;

    Ui::BackupPanel& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::BackupPanel> ui_;
};

}  // namespace rv
