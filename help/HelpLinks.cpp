/*
 * Connects the three help buttons of the Utilities tab to the manual, the web site and the About
 * window. The manual is the copy in the data folder, delivered again from the program's own copy
 * when it is missing. The user is told where it belongs if that fails.
 */
#include "help/HelpLinks.h"

#include "app/AppState.h"
#include "help/frmSplash.h"
#include "platform/UserFiles.h"
#include "store/Delivery.h"
#include "ui_HelpPanel.h"

#include <QDir>
#include <QFileInfo>

namespace rv {

HelpLinks::HelpLinks(AppState& s, Ui::HelpPanel& ui, QWidget* owner, QObject* parent)
    : QObject(parent), s_(s), owner_(owner) {
    connect(ui.imgHelp, &QToolButton::clicked, this, &HelpLinks::imgHelp_Click);
    connect(ui.imgInternet, &QToolButton::clicked, this, &HelpLinks::imgInternet_Click);
    connect(ui.imgAbout, &QToolButton::clicked, this, &HelpLinks::imgAbout_Click);
}

void HelpLinks::imgHelp_Click() {
    // The manual is looked for in the data folder, not beside the program.
    const QString manual = s_.dataFile(kDeliveredManual);
    // A manual missing from the data folder is delivered again from the copy
    // the program carries.
    if (!QFileInfo::exists(manual) &&
        !deliverFile(s_.AppDataFolder, kDeliveredManual, deliveredResource(kDeliveredManual)).ok) {
        // The message shows only when the file is absent and delivering it again did not succeed;
        // an existing manual is opened directly.
        s_.prompts->MsgBox(QStringLiteral("The manual ") + QDir::toNativeSeparators(manual) +
                               QStringLiteral(" is missing.") + vbCrLf +
                               QStringLiteral("\"rockvisor-tool init\" puts the delivered manual back into the data "
                                              "folder."),
                           Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
        return;
    }
    // Opening goes through the shell service, which has the prompts to tell the user when nothing
    // opens.
    openWrittenFile(*s_.shell, *s_.prompts, manual);
}

void HelpLinks::imgInternet_Click() { openAddress(*s_.shell, *s_.prompts, kWebSiteAddress); }

void HelpLinks::imgAbout_Click() {
    // A modal window over owner_; exec returns when it is closed.
    frmSplash about(owner_);
    about.exec();
}

}  // namespace rv
