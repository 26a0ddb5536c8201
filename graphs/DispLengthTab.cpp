/*
 * Builds the Disp v Length tab's widgets from its designer form, which the tab owns while it
 * lives.
 */
#include "graphs/DispLengthTab.h"

#include "ui_DispLengthTab.h"

namespace rv {

DispLengthTab::DispLengthTab(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::DispLengthTab>()) {
    ui_->setupUi(this);
}

DispLengthTab::~DispLengthTab() = default;

}  // namespace rv
