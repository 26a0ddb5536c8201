/*
 * Builds the filter panel's widgets from its generated form and keeps that form struct so that
 * others can reach the boxes through form().
 */
#include "sensors/FilterPanel.h"

#include "ui_FilterPanel.h"

namespace rv {

FilterPanel::FilterPanel(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::FilterPanel>()) {
    ui_->setupUi(this);
}

FilterPanel::~FilterPanel() = default;

}  // namespace rv
