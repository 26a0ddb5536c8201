/*
 * Builds the Load v Length tab's widgets from its designer form, which the tab owns while it
 * lives.
 */
#include "graphs/LoadLengthTab.h"

#include "ui_LoadLengthTab.h"

namespace rv {

LoadLengthTab::LoadLengthTab(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::LoadLengthTab>()) {
    ui_->setupUi(this);
}

LoadLengthTab::~LoadLengthTab() = default;

}  // namespace rv
