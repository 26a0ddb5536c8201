/*
 * Holds the generated Backup form; form() hands its widgets to BackupRestore.
 */
#include "maintenance/BackupPanel.h"

#include "ui_BackupPanel.h"

namespace rv {

BackupPanel::BackupPanel(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::BackupPanel>()) {
    ui_->setupUi(this);
}

BackupPanel::~BackupPanel() = default;

}  // namespace rv
