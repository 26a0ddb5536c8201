/*
 * Writes the report of the current sensor as a word-processor document or a PDF. WriteSensorReport
 * first checks that the sensors recordset has a current row and that the logo is a readable JPEG.
 * It then gathers the cover lines from reportFieldLines, reportBoltLines and reportReadingLines
 * and types them into a WordDocument, with the logo in the header and page numbering in the
 * footer. Each chosen chart gets a page of its own, drawn through the caller's ChartPictureFn, and
 * a progress task is advanced between the steps so the user can cancel. Each failure is shown in a
 * message box and logged, and the function then returns an empty path instead of writing a file.
 */
#include "reports/ReportContent.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "calc/AnchorLocations.h"
#include "calc/Overview.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "reports/WordDocument.h"
#include "sensors/SensorRules.h"
#include "store/ReadingTable.h"

#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QLocale>

namespace rv {

namespace {

const QString kTitle = QStringLiteral("Quellstone's Rockvisor");

// The three blanks before a label, in twentieths of a point (12-point Arial).
constexpr int kLabelIndentTw = 200;

// Trims the value and puts the unit after a blank, so " 2.5 " with "m" gives "2.5 m". A blank
// value gives empty text, so a unit never stands alone.
QString withUnit(const QString& value, const QString& unit) {
    const QString v = value.trimmed();
    return v.isEmpty() ? QString() : v + QLatin1Char(' ') + unit;
}

// Always two decimals in the current locale's number format, so 3.14159 with "mm" gives "3.14 mm"
// where the decimal mark is a point.
QString amount(double value, const QString& unit) {
    return QLocale().toString(value, 'f', 2) + QLatin1Char(' ') + unit;
}

// A null field gives empty text, so a missing value leaves only its label on the report line.
QString fieldText(const Recordset& rs, const QString& name) {
    const QVariant v = rs.Field(name);
    return v.isNull() ? QString() : v.toString();
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The message naming a file that could not be written, and its log entry.
void tellNotWritten(AppState& s, const QString& what, const QString& path, const QString& why, int number) {
    // The log entry reads "Err #<number>: <why> imgReport_Click", the same form as the other log
    // entries written in this file.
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
    // saying why it cannot be drawn).
    const QString path = s.dataFile(pictureName);
    // Filled by chartPicture only when it reports NotDrawn. If it is still empty then, a general
    // reason is used below.
    QString whyNot;
    const ChartPictureResult picture = chartPicture(tab, path, &whyNot);

    // The page and its caption are begun before the result is checked. When false is returned the
    // caller drops the whole document, so a half-built page is never saved.
    doc.insertPageBreak();
    doc.typeText(caption);
    doc.typeParagraph();
    if (picture != ChartPictureResult::NotDrawn) {
        // The tab drew the chart but its file could not be written, so the report ends with the
        // permission-denied number.
        if (picture == ChartPictureResult::NotWritten) {
            tellNotWritten(s, QStringLiteral("chart picture"), path, QStringLiteral("Permission denied ") + path,
                           err::PermissionDenied);
            return false;
        }
        // insertPicture reads the file back and throws when it is missing, unreadable or not a
        // JPEG; each of these also ends the report.
        try {
            doc.insertPicture(path);
        } catch (const std::exception& e) {
            tellNotWritten(s, QStringLiteral("chart picture"), path, QString::fromUtf8(e.what()), errorNumber(e));
            return false;
        }
    } else {
        // A chart left from another sensor, or the empty template, must not
        // stand in this sensor's report: the page says why there is none.
        doc.typeText(QStringLiteral("(No chart: ") +
                     (whyNot.isEmpty() ? QStringLiteral("it could not be drawn for this sensor") : whyNot) +
                     QStringLiteral(".)"));
        doc.typeParagraph();
    }
    // Every chart page ends with an empty Notes line, whether it holds the chart or the reason it
    // has none.
    doc.typeText(QStringLiteral("   Notes:"));
    doc.typeParagraph();
    return true;
}

// Label and value go into one run, followed by a new paragraph, so an empty value still leaves its
// label line.
void typeLines(WordDocument& doc, const ReportLines& lines) {
    for (const auto& [label, value] : lines) {
        doc.typeText(label + value);
        doc.typeParagraph();
    }
}

// A group of lines under a bold heading, after an empty line.
void typeGroup(WordDocument& doc, const QString& heading, const ReportLines& lines) {
    doc.typeParagraph();
    // Only the heading is bold. Each run takes the bold setting when it is made, so switching bold
    // off before typeLines keeps the lines plain.
    doc.setBold(true);
    doc.typeText(heading);
    doc.typeParagraph();
    doc.setBold(false);
    typeLines(doc, lines);
}

}  // namespace

// The Sensor Type value joins Family and Model with a blank, so it is a single blank when both are
// null. The install date goes through programDateText before it is shown.
ReportLines reportFieldLines(const Recordset& sensors, const QString& reportDate) {
    auto field = [&](const char* name) { return fieldText(sensors, QLatin1String(name)); };
    return {
        {QStringLiteral("   Report Date: "), reportDate},
        {QStringLiteral("   Sensor Number: "), field("InstrumentID")},
        {QStringLiteral("   Sensor Type: "), field("Family") + QLatin1Char(' ') + field("Model")},
        {QStringLiteral("   Date Installed: "), programDateText(field("InstallDate"))},
        {QStringLiteral("   Installed By: "), field("InstallBy")},
        {QStringLiteral("   Level: "), field("Level")},
        {QStringLiteral("   Location: "), field("Location")},
        {QStringLiteral("   Purpose: "), field("Purpose")},
        {QStringLiteral("   Notes: "), field("Notes")},
    };
}

ReportLines reportBoltLines(const AppState& s) {
    const Recordset& rs = s.SensorsRS;
    auto field = [&](const char* name) { return fieldText(rs, QLatin1String(name)); };
    // The anchors of the current bolt give the channel count and the head option; anchorLocations
    // turns them into the location texts.
    const AnchorInput bolt = currentSensorBolt(s).anchors;
    const AnchorResult places = anchorLocations(bolt);
    QStringList where;
    if (!places.head.isEmpty())
        where << QStringLiteral("Head ") + places.head + QStringLiteral(" m");
    // At most five anchors are listed, and an empty location is skipped. For example, three
    // channels with locations "1.5", "" and "4.0" give "Anchor 1 1.5 m, Anchor 3 4.0 m", after the
    // head if it has a location.
    for (int k = 1; k <= std::min(bolt.channelCount, 5); ++k)
        if (const QString& at = places.anchors[static_cast<std::size_t>(k - 1)]; !at.isEmpty())
            where << QStringLiteral("Anchor %1 ").arg(k) + at + QStringLiteral(" m");
    return {
        {QStringLiteral("   Borehole: "), field("Borehole")},
        {QStringLiteral("   Length of VIREVOZA: "), withUnit(field("LengthofCable"), QStringLiteral("m"))},
        {QStringLiteral("   VIREVOZA Size: "), field("Xarea")},
        {QStringLiteral("   E: "), withUnit(field("Eval"), QStringLiteral("GPa"))},
        {QStringLiteral("   Head Location: "), bolt.headAtCollar
                                                   ? QStringLiteral("Option 1 and 2 - Head at Borehole Collar")
                                                   : QStringLiteral("Option 3 - Head at Toe")},
        {QStringLiteral("   Head Recess inside VIREVOZA: "), withUnit(field("Recess"), QStringLiteral("m"))},
        {QStringLiteral("   Locations from the Welded Ring: "), where.join(QStringLiteral(", "))},
    };
}

ReportLines reportReadingLines(const ReadingSpan& span, const LatestValues& latest, const QString& noLoads) {
    ReportLines lines = {
        {QStringLiteral("   Readings: "), QLocale().toString(span.count)},
        {QStringLiteral("   First Reading: "), programDateTimeText(span.first)},
        {QStringLiteral("   Last Reading: "), programDateTimeText(span.last)},
    };
    // With fewer than two plotted readings there are no latest values. Both latest lines carry the
    // reason, and the function returns before a Latest Plotted Reading line is added.
    if (latest.plotted < 2) {
        const QString none = QStringLiteral("not computed: fewer than 2 readings are marked Plot Temporal");
        lines.push_back({QStringLiteral("   Latest Displacement: "), none});
        lines.push_back({QStringLiteral("   Latest Load: "), none});
        return lines;
    }
    // Used when not one displacement, or not one load, came out as a value.
    const QString unreadable = QStringLiteral("not computed: a channel of this reading or of the first plotted "
                                              "reading is not a number");
    lines.push_back({QStringLiteral("   Latest Plotted Reading: "), programDateTimeText(latest.fullDate)});
    QStringList disp;
    // Only indices 1 to 5 are read, and an absent value is left out, giving for example "Anchor 1
    // 3.14 mm, Anchor 2 0.50 mm".
    for (std::size_t k = 1; k <= 5; ++k)
        if (const auto& d = latest.values.disp[k])
            disp << QStringLiteral("Anchor %1 ").arg(k) + amount(*d, QStringLiteral("mm"));
    if (latest.values.weldedRing)
        disp << QStringLiteral("Welded Ring ") + amount(*latest.values.weldedRing, QStringLiteral("mm"));
    lines.push_back(
        {QStringLiteral("   Latest Displacement: "), disp.isEmpty() ? unreadable : disp.join(QStringLiteral(", "))});
    QStringList loads;
    for (std::size_t k = 1; k <= 5; ++k)
        if (const auto& load = latest.values.load[k])
            loads << QStringLiteral("Segment %1 ").arg(k) + amount(*load, QStringLiteral("kN"));
    // There are three cases. latest.loads false gives the caller's reason noLoads; no load value
    // gives the unreadable text; otherwise the segment list is shown.
    lines.push_back({QStringLiteral("   Latest Load: "), !latest.loads     ? QStringLiteral("not computed: ") + noLoads
                                                         : loads.isEmpty() ? unreadable
                                                                           : loads.join(QStringLiteral(", "))});
    return lines;
}

QString WriteSensorReport(AppState& s, const ReportRequest& request, const ChartPictureFn& chartPicture) {
    Recordset& sensors = s.SensorsRS;
    // A closed recordset, or one at BOF or EOF, has no current row to read. The user is told and
    // nothing is written.
    if (!sensors.IsOpen() || sensors.BOF() || sensors.EOF_()) {
        s.prompts->MsgBox(QStringLiteral("There is no sensor to report on."), Buttons::OK, Icon::Exclamation, kTitle);
        return {};
    }
    // The logo is checked first: without it there is no report at all.
    const QString logo = s.dataFile(kLogoFileName);
    // QImageReader names the format from the file's content, so a missing file or another format
    // gives something other than "jpeg". The check runs before the progress task begins.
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
    struct ChartPage {
        bool chosen;
        int tab;
        QString picture;
        QString caption;
    };
    // The pages keep this order in the document whatever is chosen. Tabs 3 to 6 are the graph tabs
    // that ChartPictureFn draws.
    const ChartPage pages[] = {
        {request.temporal, 3, QStringLiteral("Temporal.jpg"), QStringLiteral("Disp v Time")},
        {request.spatial, 4, QStringLiteral("Spatial.jpg"), QStringLiteral("Disp v Length")},
        {request.loadTime, 5, QStringLiteral("LoadTime.jpg"), QStringLiteral("Load v Time")},
        {request.loadLength, 6, QStringLiteral("LoadLength.jpg"), QStringLiteral("Load v Length")},
    };
    // Six steps: the start, one before each of the four chart slots whether chosen or not, and the
    // end. advance(0) starts the task at zero before the cover is built.
    auto task = beginProgress(s.progress, QStringLiteral("Writing the report of sensor ") + id + QStringLiteral(" …"),
                              2 + static_cast<int>(std::size(pages)));
    task->advance(0);

    // The cover: the sensor, its bolt and its readings.
    const ReportLines lines = reportFieldLines(sensors, s.clock->today().toString(QStringLiteral("yyyy/MM/dd")));
    const ReportLines boltLines = reportBoltLines(s);
    ReportLines readingLines;
    QString noLoads;
    bool eAssumed = false;
    // Also gives why there are no loads and whether E was assumed; both feed the Latest Load line.
    const SensorBolt bolt = currentSensorBolt(s, &noLoads, &eAssumed);
    try {
        const ReadingSpan span = readReadingSpan(*s.DBConnection, id);
        readingLines = reportReadingLines(span, latestPlottedValues(*s.DBConnection, id, bolt), noLoads);
        // The Latest Load line is always the last of readingLines. It contains " kN" only when
        // loads were listed, so the assumed-E note never follows a "not computed" reason.
        if (eAssumed && readingLines.back().second.contains(QStringLiteral(" kN")))
            readingLines.back().second += QStringLiteral(" (E of 205 GPa assumed)");
    } catch (const std::exception& e) {
        // A failing database read still gives a report, with a single line in place of the
        // readings.
        LogError(s, e, QStringLiteral(" imgReport_Click"));
        readingLines = {{QStringLiteral("   Readings: "), QStringLiteral("the readings could not be read")}};
    }

    WordDocument doc;
    doc.setTitle(QStringLiteral("Report for sensor ") + id);
    try {
        // The logo, centred in the primary page header.
        doc.setBold(true);
        doc.typeParagraph();
        // enterHeader sends the following calls to the header story until leaveHeader. The
        // centring and the logo therefore land in the header, not in the body.
        doc.enterHeader();
        doc.centreParagraph();
        doc.insertPicture(logo);
        doc.leaveHeader();
        // The sensor and the page in the footer.
        doc.setBold(false);
        // The size and bold in force when a run is typed are stored with that run. So 9 points
        // applies to the footer text and fields, until the size changes for the title.
        doc.setFontSize(9);
        doc.enterFooter();
        doc.centreParagraph();
        doc.typeText(QStringLiteral("Report for sensor ") + id + QStringLiteral(" — Page "));
        doc.insertPageNumber();
        doc.typeText(QStringLiteral(" of "));
        doc.insertPageCount();
        doc.leaveFooter();
        // The title.
        doc.setFontSize(16);
        doc.setBold(true);
        doc.typeParagraph();
        doc.typeText(QStringLiteral("REPORT FOR SENSOR ") + id);
        doc.typeParagraph();
        // The identification and installation lines, the bolt and the readings.
        doc.setBold(false);
        doc.setFontSize(12);
        doc.typeParagraph();
        // A line too long for the page goes on under its label.
        doc.setWrapIndent(kLabelIndentTw);
        typeLines(doc, lines);
        typeGroup(doc, QStringLiteral("Bolt"), boltLines);
        typeGroup(doc, QStringLiteral("Readings"), readingLines);
        doc.setWrapIndent(0);
    } catch (const std::exception& e) {
        // The logo vanished or changed since it was checked.
        s.prompts->MsgBox(QStringLiteral("The logo picture ") + native(logo) +
                              QStringLiteral(" cannot be read, so there is no report."),
                          Buttons::OK, Icon::Exclamation, kTitle);
        LogError(s, e, QStringLiteral(" imgReport_Click"));
        return {};
    }

    // The charts, each drawn afresh.
    int step = 1;
    for (const ChartPage& page : pages) {
        // Every one of the four slots advances the task, even an unchosen one. A false return
        // means the task was cancelled, and no file is written or opened.
        if (!task->advance(step++))
            return {};
        if (page.chosen && !addChartPage(s, doc, chartPicture, page.tab, page.picture, page.caption))
            return {};
    }
    if (!task->advance(step))
        return {};

    // The document, for the user's word processor or PDF reader.
    const QString path =
        !request.path.isEmpty() ? request.path : s.dataFile(request.pdf ? kReportPdfName : kReportFileName);
    // save writes a .partial file first and then replaces the target. Either kind of failure gives
    // the same message, with the hint for the matching program.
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
