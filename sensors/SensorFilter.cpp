/*
 * Applies and removes a filter on the shared SensorsRS from the boxes of the filter panel. When no
 * filter is on, a click on the filter button reads the type, level, location, destroyed flag and
 * date range into FilterCriteria. filterPlan turns those into clauses, and AddFilter sets them on
 * the recordset; if no row matches, the filter is dropped again at once. When a filter is on, the
 * same click clears it instead. Either way refillSensors rebuilds the sensor list, the shown
 * record and the count from the first row. The date boxes are also checked as they lose the focus,
 * and checking_ keeps a warning from starting a second one.
 */
#include "sensors/SensorFilter.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "sensors/SensorNavigation.h"
#include "sensors/SensorRecord.h"
#include "ui_FilterPanel.h"
#include "ui_IdentificationTab.h"
#include "ui_InstallationTab.h"

#include <QFocusEvent>

namespace rv {

namespace {

// Calls back when its line edit loses the focus.
class FocusOutFilter : public QObject {
public:
    // The filter is parented to the watched object, so it is deleted with it; the bare new in
    // SensorFilter's constructor needs no other owner.
    FocusOutFilter(QObject* target, std::function<void()> handler) : QObject(target), handler_(std::move(handler)) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A dialog or another window taking the focus is not leaving the box.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                handler_();
        }
        // The event is passed on and never consumed, so the line edit still handles its own loss
        // of focus.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

}  // namespace

// The widgets struct is copied into ui_, and each date box gets its own focus-out watcher. The
// button starts in its unfiltered look, whatever state SensorsRS is in.
SensorFilter::SensorFilter(AppState& s, const SensorWidgets& ui, SensorRecord& record, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), record_(record) {
    connect(ui_.filter.imgFilter, &QToolButton::clicked, this, &SensorFilter::imgFilter_Click);
    new FocusOutFilter(ui_.filter.txtStartDate, [this] { txtStartDate_LostFocus(); });
    new FocusOutFilter(ui_.filter.txtEndDate, [this] { txtEndDate_LostFocus(); });
    showState(false);
}

// Only the button's text and icon and the filter label follow the state; the recordset is not
// touched here.
void SensorFilter::showState(bool filtered) {
    ui_.filter.imgFilter->setText(filtered ? QStringLiteral("Remove Filter") : QStringLiteral("Apply Filter"));
    ui_.filter.imgFilter->setIcon(
        QIcon(filtered ? QStringLiteral(":/icons/filter_remove.svg") : QStringLiteral(":/icons/filter_apply.svg")));
    ui_.filter.lblFilter->setVisible(filtered);
}

void SensorFilter::imgFilter_Click() {
    try {
        // The button toggles: while a filter is on, a click only removes it and reads none of the
        // boxes.
        if (s_.SensorsRS.Filtered()) {
            RemoveFilter();
            return;
        }
        // An empty optional means the typed or chosen type is not recognised, and the click stops
        // before any other box is read.
        const auto type = filterTypeCode(ui_.filter.txtFilterType->currentText());
        if (!type) {
            s_.prompts->MsgBox(
                QStringLiteral("Sensor Type is not recognized") + vbCrLf + vbCrLf +
                    QStringLiteral("Please choose a sensor from the list, or enter the 2 digit sensor #"),
                Buttons::OK);
            return;
        }
        FilterCriteria c;
        c.type = *type;
        c.level = ui_.filter.txtFilterLevel->text().trimmed();
        c.location = ui_.filter.txtFilterLocation->text().trimmed();
        c.notDestroyed = ui_.filter.chkDontShowDestroyed->isChecked();
        const QString format = QStringLiteral("Please enter a date in the format yyyy/mm/dd");
        // An empty date box is allowed. Only a non-empty text that filterDate rejects stops the
        // click and sends the focus to that box.
        if (!ui_.filter.txtStartDate->text().isEmpty() && !filterDate(ui_.filter.txtStartDate->text())) {
            s_.prompts->MsgBox(QStringLiteral("Start date is not a valid date") + vbCrLf + format, Buttons::OK);
            ui_.filter.txtStartDate->setFocus();
            return;
        }
        if (!ui_.filter.txtEndDate->text().isEmpty() && !filterDate(ui_.filter.txtEndDate->text())) {
            s_.prompts->MsgBox(QStringLiteral("End date is not a valid date") + vbCrLf + format, Buttons::OK);
            ui_.filter.txtEndDate->setFocus();
            return;
        }
        c.startDate = ui_.filter.txtStartDate->text();
        c.endDate = ui_.filter.txtEndDate->text();
        // A one-sided range is closed. A start date alone runs to today, so 2020/05/01 with no end
        // becomes 2020/05/01 to today in yyyy/MM/dd. An end date alone starts from 1999/01/01.
        if (!c.startDate.isEmpty() && c.endDate.isEmpty())
            c.endDate = s_.clock->today().toString(QStringLiteral("yyyy/MM/dd"));
        else if (c.startDate.isEmpty() && !c.endDate.isEmpty())
            c.startDate = QStringLiteral("1999/01/01");

        const FilterPlan plan = filterPlan(c);
        // A plan without clauses means no box gave anything to filter on, so the recordset is left
        // as it was.
        if (plan.clauses.empty()) {
            s_.prompts->MsgBox(QStringLiteral("You must enter criteria to filter sensors on"), Buttons::OK,
                               Icon::Information, QStringLiteral("Quellstone's Rockvisor"));
            return;
        }
        AddFilter(plan);
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" imgFilter_Click"));
    }
}

// fillSensorList reads from the current row to the end and leaves the cursor past the last row.
// MoveFirst puts it back, so fillfields shows the first matching sensor. With no rows, fillfields
// clears the record and the box is emptied.
void SensorFilter::refillSensors() {
    Recordset& rs = s_.SensorsRS;
    fillSensorList(s_, ui_.selector.cboSensors);
    if (rs.RecordCount() > 0)
        rs.MoveFirst();
    record_.fillfields();
    ui_.selector.cboSensors->setEditText(rs.RecordCount() > 0 ? rs.Field(QStringLiteral("InstrumentID")).toString()
                                                              : QString());
    ui_.filter.txtSCount->setText(QString::number(rs.RecordCount()));
}

void SensorFilter::AddFilter(const FilterPlan& filter) {
    try {
        Recordset& rs = s_.SensorsRS;
        // The filter is set before the count is checked. With no matching row it is cleared again
        // at once, so the full list comes back and expression_ stays empty.
        rs.SetFilter(filter.clauses);
        if (rs.RecordCount() > 0) {
            expression_ = filter.expression;
            showState(true);
        } else {
            s_.prompts->MsgBox(QStringLiteral("There are no sensors that meet the criteria"), Buttons::OK,
                               Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
            rs.ClearFilter();
            expression_.clear();
            showState(false);
        }
        // This runs in both branches, so the list and the count match whatever filter is left on
        // the recordset.
        refillSensors();
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" G_AddFilter"));
    }
}

void SensorFilter::RemoveFilter() {
    try {
        // The recordset is cleared and the list rebuilt before the criteria boxes are emptied, so
        // an exception in the rebuild leaves the typed criteria on screen.
        s_.SensorsRS.ClearFilter();
        expression_.clear();
        ui_.filter.lblFilter->setVisible(false);
        refillSensors();
        showState(false);
        ui_.filter.chkDontShowDestroyed->setChecked(false);
        // Both the chosen item and any typed text of the type box are cleared.
        ui_.filter.txtFilterType->setCurrentIndex(-1);
        ui_.filter.txtFilterType->setEditText(QString());
        ui_.filter.txtFilterLevel->clear();
        ui_.filter.txtFilterLocation->clear();
        ui_.filter.txtStartDate->clear();
        ui_.filter.txtEndDate->clear();
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" G_RemoveFilter"));
    }
}

// Stays silent while a warning is already up, when the box is empty, or when its text is a valid
// date. Otherwise it warns and gives the box the focus back. checking_ is set around the message
// box, so the focus moving to the box and back cannot raise a second warning from within the
// first.
void SensorFilter::checkDateBox(QLineEdit* box, const QString& message) {
    if (checking_ || box->text().isEmpty() || filterDate(box->text()))
        return;
    checking_ = true;
    s_.prompts->MsgBox(message + vbCrLf + QStringLiteral("Please type a date in the format yyyy/mm/dd"), Buttons::OK,
                       Icon::Exclamation);
    box->setFocus();
    checking_ = false;
}

void SensorFilter::txtStartDate_LostFocus() {
    checkDateBox(ui_.filter.txtStartDate, QStringLiteral("Start Date is not a valid date"));
}

void SensorFilter::txtEndDate_LostFocus() {
    checkDateBox(ui_.filter.txtEndDate, QStringLiteral("End Date is not a valid date"));
}

}  // namespace rv
