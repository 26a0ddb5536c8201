/*
 * Builds the Disp v Time tab's widgets from its designer form, which the tab owns while it lives.
 */
#include "graphs/DispTimeTab.h"

#include "ui_DispTimeTab.h"

namespace rv {

DispTimeTab::DispTimeTab(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::DispTimeTab>()) {
    ui_->setupUi(this);
}

DispTimeTab::~DispTimeTab() = default;

}  // namespace rv
