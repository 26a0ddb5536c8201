#include "help/HelpLinks.h"

#include "app/AppState.h"
#include "help/frmSplash.h"
#include "ui_frmRockvisor.h"

namespace rv {

HelpLinks::HelpLinks(AppState& s, Ui::frmRockvisor& ui, QWidget* owner, QObject* parent)
    : QObject(parent), s_(s), owner_(owner) {
    connect(ui.imgHelp, &QToolButton::clicked, this, &HelpLinks::imgHelp_Click);
    connect(ui.imgInternet, &QToolButton::clicked, this, &HelpLinks::imgInternet_Click);
    connect(ui.imgAbout, &QToolButton::clicked, this, &HelpLinks::imgAbout_Click);
}

void HelpLinks::imgHelp_Click() {
    s_.shell->open(s_.dataFile(kManualFileName));
}

void HelpLinks::imgInternet_Click() {
    s_.shell->open(kWebSiteAddress);
}

void HelpLinks::imgAbout_Click() {
    frmSplash about(owner_);
    about.exec();
}

} // namespace rv
