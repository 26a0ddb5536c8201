/*
 * Builds the help panel from its designer form and owns the generated widgets.
 */
#include "help/HelpPanel.h"

#include "ui_HelpPanel.h"

namespace rv {

HelpPanel::HelpPanel(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::HelpPanel>()) { ui_->setupUi(this); }

HelpPanel::~HelpPanel() = default;

}  // namespace rv
