/*
 * Records the user's deletion choice in AppState: one reading, a date range, or all readings. Each
 * choice button sets its own flag and accepts the dialog; cancel rejects it with all three flags
 * still false.
 */
#include "readings/frmBatchDel.h"

#include "app/AppState.h"
#include "ui_frmBatchDel.h"

namespace rv {

frmBatchDel::frmBatchDel(AppState& s, QWidget* parent)
    : QDialog(parent), s_(s), ui_(std::make_unique<Ui::frmBatchDel>()) {
    ui_->setupUi(this);
    connect(ui_->cmdSingleDel, &QPushButton::clicked, this, &frmBatchDel::cmdSingleDel_Click);
    connect(ui_->OKButton, &QPushButton::clicked, this, &frmBatchDel::OKButton_Click);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmBatchDel::Command1_Click);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &frmBatchDel::CancelButton_Click);
    Form_Load();
}

frmBatchDel::~frmBatchDel() = default;

// Clears all three flags, so a choice left from an earlier opening never carries over; both
// pickers start at today.
void frmBatchDel::Form_Load() {
    s_.SingleDelete = false;
    s_.BatchDelete = false;
    s_.DeleteAll = false;
    ui_->DelStart->setSelectedDate(s_.clock->today());
    ui_->DelEnd->setSelectedDate(s_.clock->today());
}

void frmBatchDel::cmdSingleDel_Click() {
    s_.SingleDelete = true;
    accept();
}

void frmBatchDel::OKButton_Click() {
    s_.BatchDelete = true;
    // Only this choice stores dates; the other buttons leave BatchStartDate and BatchEndDate as
    // they were.
    s_.BatchStartDate = ui_->DelStart->selectedDate();
    s_.BatchEndDate = ui_->DelEnd->selectedDate();
    accept();
}

void frmBatchDel::Command1_Click() {
    s_.DeleteAll = true;
    accept();
}

void frmBatchDel::CancelButton_Click() { reject(); }

}  // namespace rv
