#include "reports/SensorReport.h"

#include "app/AppState.h"
#include "platform/UserFiles.h"
#include "reports/frmReport.h"

#include <QAbstractButton>

namespace rv {

SensorReport::SensorReport(AppState& s, QAbstractButton* reportButton, QWidget* owner, Hooks hooks, QObject* parent)
    : QObject(parent), s_(s), owner_(owner), hooks_(std::move(hooks)) {
    connect(reportButton, &QAbstractButton::clicked, this, &SensorReport::imgReport_Click);
}

void SensorReport::imgReport_Click() {
    // What was typed on the readings panel is stored first, as the charts are
    // drawn from the stored readings; when it cannot be, the user has been
    // told why and there is no report.
    if (!hooks_.storeReading())
        return;
    // The contents, chosen in the report window.
    if (!dialog_)
        dialog_ = new frmReport(s_, owner_);
    dialog_->exec();
    if (!s_.ReportOK)
        return;
    ReportRequest request;
    request.cover = s_.ReportCover;
    request.temporal = s_.ReportTemporal;
    request.spatial = s_.ReportSpatial;
    request.loadTime = s_.ReportLoadTime;
    request.loadLength = s_.ReportLoadLength;
    request.pdf = s_.ReportPdf;
    const QString path = WriteSensorReport(s_, request, hooks_.chartPicture);
    // The progress window has closed before the document opens.
    if (!path.isEmpty())
        openWrittenFile(*s_.shell, *s_.prompts, path);
}

}  // namespace rv
