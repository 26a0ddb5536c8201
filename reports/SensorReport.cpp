#include "reports/SensorReport.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "platform/UserFiles.h"
#include "reports/WordDocument.h"
#include "reports/frmReport.h"

#include <QAbstractButton>
#include <QDir>
#include <QImageReader>
#include <QLocale>

namespace rv {

namespace {

constexpr int kDispTimeTab = 3;
constexpr int kDispLengthTab = 4;
const QString kTitle = QStringLiteral("Quellstone's Rockvisor");

QString fieldText(const Recordset& rs, const QString& name) {
    const QVariant v = rs.Field(name);
    return v.isNull() ? QString() : v.toString();
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

std::vector<std::pair<QString, QString>> reportFieldLines(const Recordset& sensors, const QString& reportDate) {
    auto field = [&](const char* name) { return fieldText(sensors, QLatin1String(name)); };
    return {
        {QStringLiteral("   Report Date: "), reportDate},
        {QStringLiteral("   Sensor Number: "), field("InstrumentID")},
        {QStringLiteral("   Sensor Type: "), field("Family") + QLatin1Char(' ') + field("Model")},
        {QStringLiteral("   Date Installed: "), field("InstallDate")},
        {QStringLiteral("   Installed By: "), field("InstallBy")},
        {QStringLiteral("   Level: "), field("Level")},
        {QStringLiteral("   Location: "), field("Location")},
        {QStringLiteral("   Purpose: "), field("Purpose")},
        {QStringLiteral("   Notes: "), field("Notes")},
    };
}

SensorReport::SensorReport(AppState& s, QAbstractButton* reportButton, QWidget* owner, Hooks hooks, QObject* parent)
    : QObject(parent), s_(s), owner_(owner), hooks_(std::move(hooks)) {
    connect(reportButton, &QAbstractButton::clicked, this, &SensorReport::imgReport_Click);
}

void SensorReport::tellNotWritten(const QString& what, const QString& path, const QString& why, int number) {
    s_.prompts->MsgBox(QStringLiteral("The ") + what + QLatin1Char(' ') + native(path) +
                           QStringLiteral(" could not be written, so there is no report.") + vbCrLf +
                           QStringLiteral("If it is open in another program, close it there and make the report "
                                          "again."),
                       Buttons::OK, Icon::Exclamation, kTitle);
    WriteLog(s_, QStringLiteral("Err #") + QString::number(number) + QStringLiteral(": ") + why +
                     QStringLiteral(" imgReport_Click"));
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

    Recordset& sensors = s_.SensorsRS;
    if (!sensors.IsOpen() || sensors.BOF() || sensors.EOF_()) {
        s_.prompts->MsgBox(QStringLiteral("There is no sensor to report on."), Buttons::OK, Icon::Exclamation, kTitle);
        return;
    }
    // The logo is checked first: without it there is no report at all.
    const QString logo = s_.dataFile(kLogoFileName);
    if (QImageReader(logo).format() != "jpeg") {
        s_.prompts->MsgBox(QStringLiteral("The logo picture ") + native(logo) +
                               QStringLiteral(" is missing or is not a JPEG picture, so there is no report.") + vbCrLf +
                               QStringLiteral("\"rockvisor-tool init\" puts the delivered logo back into the data "
                                              "folder."),
                           Buttons::OK, Icon::Exclamation, kTitle);
        WriteLog(s_, QStringLiteral("Err #") + QString::number(err::FileNotFound) +
                         QStringLiteral(": File not found ") + logo + QStringLiteral(" imgReport_Click"));
        return;
    }

    const QString id = fieldText(sensors, QStringLiteral("InstrumentID"));
    // Drawing the charts over years of readings takes a while: the user sees
    // it and may cancel, in which case no document is written.
    auto task =
        beginProgress(s_.progress, QStringLiteral("Writing the report of sensor ") + id + QStringLiteral(" …"), 4);
    task->advance(0);
    const auto lines = reportFieldLines(sensors, QLocale().toString(s_.clock->today(), QLocale::ShortFormat));
    WordDocument doc;
    doc.setTitle(QStringLiteral("Report for sensor ") + id);
    try {
        // The logo, centred in the primary page header.
        doc.setBold(true);
        doc.typeParagraph();
        doc.enterHeader();
        doc.centreParagraph();
        doc.insertPicture(logo);
        doc.leaveHeader();
        // The title.
        doc.setFontSize(16);
        doc.setBold(true);
        doc.typeParagraph();
        doc.typeText(QStringLiteral("REPORT FOR SENSOR ") + id);
        doc.typeParagraph();
        // The identification and installation lines.
        doc.setBold(false);
        doc.setFontSize(12);
        doc.typeParagraph();
        for (const auto& [label, value] : lines) {
            doc.typeText(label + value);
            doc.typeParagraph();
        }
    } catch (const std::exception& e) {
        // The logo vanished or changed since it was checked.
        s_.prompts->MsgBox(QStringLiteral("The logo picture ") + native(logo) +
                               QStringLiteral(" cannot be read, so there is no report."),
                           Buttons::OK, Icon::Exclamation, kTitle);
        LogError(s_, e, QStringLiteral(" imgReport_Click"));
        return;
    }

    // The charts, each drawn afresh by selecting its tab.
    if (!task->advance(1))
        return;
    if (s_.ReportTemporal &&
        !addChartPage(doc, kDispTimeTab, QStringLiteral("Temporal.jpg"), QStringLiteral("Disp v Time")))
        return;
    if (!task->advance(2))
        return;
    if (s_.ReportSpatial &&
        !addChartPage(doc, kDispLengthTab, QStringLiteral("Spatial.jpg"), QStringLiteral("Disp v Length")))
        return;
    if (!task->advance(3))
        return;

    // The document, for the user's word processor.
    const QString path = s_.dataFile(kReportFileName);
    try {
        doc.save(path);
    } catch (const std::exception& e) {
        s_.prompts->MsgBox(QStringLiteral("The report ") + native(path) + QStringLiteral(" could not be written.") +
                               vbCrLf +
                               QStringLiteral("If it is open in the word processor, close it there and make the "
                                              "report again."),
                           Buttons::OK, Icon::Exclamation, kTitle);
        LogError(s_, e, QStringLiteral(" imgReport_Click"));
        return;
    }
    task.reset();  // the progress window closes before the document opens
    openWrittenFile(*s_.shell, *s_.prompts, path);
}

bool SensorReport::addChartPage(WordDocument& doc, int tab, const QString& pictureName, const QString& caption) {
    // The graphs draw the chart as the tab does (the pass and the drawing, or
    // the message that too few readings are plotted), off screen.
    const QString path = s_.dataFile(pictureName);
    const Hooks::Picture picture = hooks_.chartPicture(tab, path);

    doc.insertPageBreak();
    doc.typeText(caption);
    doc.typeParagraph();
    if (picture != Hooks::Picture::NotDrawn) {
        if (picture == Hooks::Picture::NotWritten) {
            tellNotWritten(QStringLiteral("chart picture"), path, QStringLiteral("Permission denied ") + path,
                           err::PermissionDenied);
            return false;
        }
        try {
            doc.insertPicture(path);
        } catch (const std::exception& e) {
            tellNotWritten(QStringLiteral("chart picture"), path, QString::fromUtf8(e.what()), errorNumber(e));
            return false;
        }
    } else {
        // A chart left from another sensor, or the empty template, must not
        // stand in this sensor's report.
        doc.typeText(QStringLiteral("(No chart: it could not be drawn for this sensor.)"));
        doc.typeParagraph();
    }
    doc.typeText(QStringLiteral("   Notes:"));
    doc.typeParagraph();
    return true;
}

}  // namespace rv
