/*
 * Builds the Readings tab's widgets from its generated form, which the tab owns.
 */
#include "readings/ReadingsTab.h"

#include "ui_ReadingsTab.h"

namespace rv {

ReadingsTab::ReadingsTab(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::ReadingsTab>()) {
    ui_->setupUi(this);
}

ReadingsTab::~ReadingsTab() = default;

}  // namespace rv
