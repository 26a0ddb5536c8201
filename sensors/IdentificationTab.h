#pragma once
// The 1. Identification tab: the sensor's identity, status and bolt.

#include <QWidget>

#include <memory>

namespace Ui {
class IdentificationTab;
}

namespace rv {

class IdentificationTab : public QWidget {
    Q_OBJECT

public:
    explicit IdentificationTab(QWidget* parent = nullptr);
    ~IdentificationTab() override;

    Ui::IdentificationTab& form() const { return *ui_; }

    // Puts the window's sensor selector row at the head of the tab's left
    // column, above the sensor's identity.
    void placeSelectorRow(QWidget* row);

private:
    std::unique_ptr<Ui::IdentificationTab> ui_;
};

}  // namespace rv
