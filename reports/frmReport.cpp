/*
 * Copies the dialog's choices into the shared application state: OK sets ReportOK, each content
 * flag from its check box and whether the report is a PDF, while every other way out clears
 * ReportOK.
 */
#include "reports/frmReport.h"

#include "app/AppState.h"
#include "ui_frmReport.h"

namespace rv {

frmReport::frmReport(AppState& s, QWidget* parent) : QDialog(parent), s_(s), ui_(std::make_unique<Ui::frmReport>()) {
    ui_->setupUi(this);
    connect(ui_->cmdOK, &QPushButton::clicked, this, &frmReport::cmdOK_Click);
    connect(ui_->cmdCancel, &QPushButton::clicked, this, &frmReport::cmdCancel_Click);
}

frmReport::~frmReport() = default;

void frmReport::cmdOK_Click() {
    // All flags are stored before accept() closes the dialog, so they are in place when it
    // returns.
    s_.ReportOK = true;
    s_.ReportCover = ui_->chkCover->isChecked();
    s_.ReportTemporal = ui_->chkTemp->isChecked();
    s_.ReportSpatial = ui_->chkSpatial->isChecked();
    s_.ReportLoadTime = ui_->chkLoadTime->isChecked();
    s_.ReportLoadLength = ui_->chkLoadLength->isChecked();
    s_.ReportPdf = ui_->optPdf->isChecked();
    accept();
}

void frmReport::cmdCancel_Click() { reject(); }

void frmReport::reject() {
    // However the window is left without OK, no report follows.
    s_.ReportOK = false;
    QDialog::reject();
}

}  // namespace rv
