/*
 * Builds the Load v Time tab's widgets from its designer form, which the tab owns while it lives.
 */
#include "graphs/LoadTimeTab.h"

#include "ui_LoadTimeTab.h"

namespace rv {

LoadTimeTab::LoadTimeTab(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::LoadTimeTab>()) {
    ui_->setupUi(this);
}

LoadTimeTab::~LoadTimeTab() = default;

}  // namespace rv
