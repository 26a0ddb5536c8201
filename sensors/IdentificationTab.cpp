/*
 * Builds the identification tab's widgets from its generated form and keeps the form struct for
 * form().
 */
#include "sensors/IdentificationTab.h"

#include "ui_IdentificationTab.h"

namespace rv {

IdentificationTab::IdentificationTab(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::IdentificationTab>()) {
    ui_->setupUi(this);
}

// Defaulted here, where Ui::IdentificationTab is a complete type, so the unique_ptr can delete it.
IdentificationTab::~IdentificationTab() = default;

void IdentificationTab::placeSelectorRow(QWidget* row) { ui_->layoutTab0Left->insertWidget(0, row); }

}  // namespace rv
