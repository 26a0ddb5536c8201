/*
 * Builds the Overview tab's widgets from its designer form, which the tab owns.
 */
#include "overview/OverviewTab.h"

#include "ui_OverviewTab.h"

namespace rv {

OverviewTab::OverviewTab(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::OverviewTab>()) {
    ui_->setupUi(this);
}

OverviewTab::~OverviewTab() = default;

}  // namespace rv
