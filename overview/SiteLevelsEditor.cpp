/*
 * Shows and stores the site's trigger levels and reading interval through five text boxes of a
 * panel it does not own. showSiteLevels fills the boxes from the database. The save button runs
 * cmdSaveSiteLevels_Click, which checks the typed text and stores it, then calls showSiteLevels,
 * so after a save the boxes show what the database now holds.
 */
#include "overview/SiteLevelsEditor.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "calc/Overview.h"
#include "platform/Errors.h"
#include "store/Monitoring.h"
#include "ui_SiteLevelsPanel.h"

namespace rv {

SiteLevelsEditor::SiteLevelsEditor(AppState& s, Ui::SiteLevelsPanel& ui, QObject* parent)
    : QObject(parent), s_(s), ui_(ui) {
    connect(ui_.cmdSaveSiteLevels, &QPushButton::clicked, this, &SiteLevelsEditor::cmdSaveSiteLevels_Click);
}

// This order matches the value order in showSiteLevels and the index order of TypedLevels::text
// and firstRefused; reordering one breaks the others.
std::array<QLineEdit*, 5> SiteLevelsEditor::boxes() const {
    return {ui_.txtSiteAlertDisp, ui_.txtSiteAlarmDisp, ui_.txtSiteAlertLoad, ui_.txtSiteAlarmLoad,
            ui_.txtSiteReadingInterval};
}

void SiteLevelsEditor::showSiteLevels() {
    try {
        // No sensor levels are passed, so the result rests on the site's stored levels alone.
        const TriggerLevels site = effectiveLevels({}, readSiteLevels(*s_.DBConnection));
        const std::array<std::optional<double>, 5> values = {site.alertDisp, site.alarmDisp, site.alertLoad,
                                                             site.alarmLoad, site.interval};
        const auto b = boxes();
        // An unset level leaves its box empty rather than showing 0.
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i]->setText(values[i] ? QString::number(*values[i]) : QString());
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" showSiteLevels"));
    }
}

bool SiteLevelsEditor::cmdSaveSiteLevels_Click() {
    TypedLevels typed;
    const auto b = boxes();
    for (std::size_t i = 0; i < b.size(); ++i)
        typed.text[i] = b[i]->text();
    const LevelsCheck check = checkTypedLevels(typed, {});
    if (!check.refusals.isEmpty()) {
        s_.prompts->MsgBox(check.refusals.join(vbCrLf) + vbCrLf + QStringLiteral("The site's levels were not saved."),
                           Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
        // firstRefused indexes the boxes() array, so the first refused box gets the focus with its
        // text selected for retyping.
        QLineEdit* box = b[static_cast<std::size_t>(check.firstRefused)];
        box->setFocus();
        box->selectAll();
        return false;
    }
    try {
        writeSiteLevels(*s_.DBConnection, check.levels);
    } catch (const std::exception& e) {
        TellNotStored(s_, QStringLiteral("The site's trigger levels"), e, QStringLiteral(" cmdSaveSiteLevels_Click"));
        return false;
    }
    showSiteLevels();
    return true;
}

}  // namespace rv
