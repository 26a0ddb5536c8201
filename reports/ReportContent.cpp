#include "reports/ReportContent.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "reports/WordDocument.h"

#include <QDir>
#include <QImageReader>
#include <QLocale>

namespace rv {

namespace {

const QString kTitle = QStringLiteral("Quellstone's Rockvisor");
constexpr int kDispTimeTab = 3;
constexpr int kDispLengthTab = 4;

QString fieldText(const Recordset& rs, const QString& name) {
    const QVariant v = rs.Field(name);
    return v.isNull() ? QString() : v.toString();
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The message naming a file that could not be written, and its log entry.
void tellNotWritten(AppState& s, const QString& what, const QString& path, const QString& why, int number) {
    s.prompts->MsgBox(QStringLiteral("The ") + what + QLatin1Char(' ') + native(path) +
                          QStringLiteral(" could not be written, so there is no report.") + vbCrLf +
                          QStringLiteral("If it is open in another program, close it there and make the report "
                                         "again."),
                      Buttons::OK, Icon::Exclamation, kTitle);
    WriteLog(s, QStringLiteral("Err #") + QString::number(number) + QStringLiteral(": ") + why +
                    QStringLiteral(" imgReport_Click"));
}

// Has the chart of the graph tab drawn and adds its page; false when its
// picture cannot be written.
bool addChartPage(AppState& s, WordDocument& doc, const ChartPictureFn& chartPicture, int tab,
                  const QString& pictureName, const QString& caption) {
    // The chart as the tab draws it (the pass and the drawing, or the message
    // that too few readings are plotted).
    const QString path = s.dataFile(pictureName);
    const ChartPictureResult picture = chartPicture(tab, path);

    doc.insertPageBreak();
    doc.typeText(caption);
    doc.typeParagraph();
    if (picture != ChartPictureResult::NotDrawn) {
        if (picture == ChartPictureResult::NotWritten) {
            tellNotWritten(s, QStringLiteral("chart picture"), path, QStringLiteral("Permission denied ") + path,
                           err::PermissionDenied);
            return false;
        }
        try {
            doc.insertPicture(path);
        } catch (const std::exception& e) {
            tellNotWritten(s, QStringLiteral("chart picture"), path, QString::fromUtf8(e.what()), errorNumber(e));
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

QString WriteSensorReport(AppState& s, const ReportRequest& request, const ChartPictureFn& chartPicture) {
    Recordset& sensors = s.SensorsRS;
    if (!sensors.IsOpen() || sensors.BOF() || sensors.EOF_()) {
        s.prompts->MsgBox(QStringLiteral("There is no sensor to report on."), Buttons::OK, Icon::Exclamation, kTitle);
        return {};
    }
    // The logo is checked first: without it there is no report at all.
    const QString logo = s.dataFile(kLogoFileName);
    if (QImageReader(logo).format() != "jpeg") {
        s.prompts->MsgBox(QStringLiteral("The logo picture ") + native(logo) +
                              QStringLiteral(" is missing or is not a JPEG picture, so there is no report.") + vbCrLf +
                              QStringLiteral("\"rockvisor-tool init\" puts the delivered logo back into the data "
                                             "folder."),
                          Buttons::OK, Icon::Exclamation, kTitle);
        WriteLog(s, QStringLiteral("Err #") + QString::number(err::FileNotFound) + QStringLiteral(": File not found ") +
                        logo + QStringLiteral(" imgReport_Click"));
        return {};
    }

    const QString id = fieldText(sensors, QStringLiteral("InstrumentID"));
    // Drawing the charts over years of readings takes a while: the user sees
    // it and may cancel, in which case no document is written.
    auto task =
        beginProgress(s.progress, QStringLiteral("Writing the report of sensor ") + id + QStringLiteral(" …"), 4);
    task->advance(0);
    const auto lines = reportFieldLines(sensors, QLocale().toString(s.clock->today(), QLocale::ShortFormat));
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
        s.prompts->MsgBox(QStringLiteral("The logo picture ") + native(logo) +
                              QStringLiteral(" cannot be read, so there is no report."),
                          Buttons::OK, Icon::Exclamation, kTitle);
        LogError(s, e, QStringLiteral(" imgReport_Click"));
        return {};
    }

    // The charts, each drawn afresh.
    if (!task->advance(1))
        return {};
    if (request.temporal && !addChartPage(s, doc, chartPicture, kDispTimeTab, QStringLiteral("Temporal.jpg"),
                                          QStringLiteral("Disp v Time")))
        return {};
    if (!task->advance(2))
        return {};
    if (request.spatial && !addChartPage(s, doc, chartPicture, kDispLengthTab, QStringLiteral("Spatial.jpg"),
                                         QStringLiteral("Disp v Length")))
        return {};
    if (!task->advance(3))
        return {};

    // The document, for the user's word processor or PDF reader.
    const QString path =
        !request.path.isEmpty() ? request.path : s.dataFile(request.pdf ? kReportPdfName : kReportFileName);
    try {
        if (request.pdf)
            doc.savePdf(path);
        else
            doc.save(path);
    } catch (const std::exception& e) {
        s.prompts->MsgBox(QStringLiteral("The report ") + native(path) + QStringLiteral(" could not be written.") +
                              vbCrLf +
                              (request.pdf ? QStringLiteral("If it is open in the PDF reader, close it there and "
                                                            "make the report again.")
                                           : QStringLiteral("If it is open in the word processor, close it there and "
                                                            "make the report again.")),
                          Buttons::OK, Icon::Exclamation, kTitle);
        LogError(s, e, QStringLiteral(" imgReport_Click"));
        return {};
    }
    return path;
}

}  // namespace rv
