/*
 * Builds the site-levels panel from its designer form, which the panel owns and hands out through
 * form().
 */
#include "overview/SiteLevelsPanel.h"

#include "ui_SiteLevelsPanel.h"

namespace rv {

SiteLevelsPanel::SiteLevelsPanel(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::SiteLevelsPanel>()) {
    ui_->setupUi(this);
}

SiteLevelsPanel::~SiteLevelsPanel() = default;

}  // namespace rv
