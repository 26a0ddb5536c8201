/*
 * Shows the About dialog: the form is built, its Command1 button accepts and closes it, and the
 * version label is filled in.
 */
#include "help/frmSplash.h"

#include "ui_frmSplash.h"

namespace rv {

// For example, major 2, minor 1 and patch 0 give "Version 2.1.0".
QString versionText() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(ROCKVISOR_VERSION_MAJOR)
        .arg(ROCKVISOR_VERSION_MINOR)
        .arg(ROCKVISOR_VERSION_PATCH);
}

frmSplash::frmSplash(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::frmSplash>()) {
    ui_->setupUi(this);
    connect(ui_->Command1, &QPushButton::clicked, this, &QDialog::accept);
    Form_Load();
}

frmSplash::~frmSplash() = default;

void frmSplash::Form_Load() { ui_->lblVersion->setText(versionText()); }

}  // namespace rv
