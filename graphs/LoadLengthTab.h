#pragma once
// The 7. Load v Length tab: its chart and its note.

#include <QWidget>

#include <memory>

namespace Ui {
class LoadLengthTab;
}

namespace rv {

class LoadLengthTab : public QWidget {
    Q_OBJECT

public:
    explicit LoadLengthTab(QWidget* parent = nullptr);
    ~LoadLengthTab() override;

    Ui::LoadLengthTab& form() const { return *ui_; }

private:
    std::unique_ptr<Ui::LoadLengthTab> ui_;
};

}  // namespace rv
