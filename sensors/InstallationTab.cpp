/*
 * Builds the installation tab's widgets from its generated form and keeps the form struct for
 * form().
 */
#include "sensors/InstallationTab.h"

#include "ui_InstallationTab.h"

namespace rv {

InstallationTab::InstallationTab(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::InstallationTab>()) {
    ui_->setupUi(this);
}

InstallationTab::~InstallationTab() = default;

}  // namespace rv
