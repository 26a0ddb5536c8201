#pragma once
// The report of the current sensor, without a window: the logo in the page
// header, the page number in the footer, the title, the identification and
// installation lines, the bolt and a summary of the readings and, as chosen,
// the displacement and load charts on pages of their own; written as the
// word-processor document or as a PDF of the same content. The report
// command of the readings panel and the command line both write it so.

#include "graphs/ChartPicture.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace rv {

struct AppState;
struct LatestValues;
struct ReadingSpan;
class Recordset;

// The document written for the user, in the data folder; each report replaces it.
inline const QString kReportFileName = QStringLiteral("SensorReport.docx");
inline const QString kReportPdfName = QStringLiteral("SensorReport.pdf");
// The logo of the page header, delivered into the data folder.
inline const QString kLogoFileName = QStringLiteral("qslogo.jpg");

using ReportLines = std::vector<std::pair<QString, QString>>;

// The nine lines under the title: label (three leading blanks) and value,
// from the current row of the sensors and the report date as text.
ReportLines reportFieldLines(const Recordset& sensors, const QString& reportDate);
// The bolt's lines: borehole, length, size, E, head option, recess, and the
// head and anchor locations from the welded ring.
ReportLines reportBoltLines(const AppState& s);
// The readings' lines: how many, the first and the last, and the
// displacements and loads of the latest reading plotted on the time graphs.
// `noLoads` says why there are no loads when the bolt gives none.
ReportLines reportReadingLines(const ReadingSpan& span, const LatestValues& latest, const QString& noLoads);

// Draws the chart of graph tab 3 (Disp v Time), 4 (Disp v Length), 5 (Load v
// Time) or 6 (Load v Length) for the current sensor, its preparation pass
// first, and writes it as the JPEG `path`; when it is not drawn, `whyNotDrawn`
// says why in a few words.
using ChartPictureFn = std::function<ChartPictureResult(int tab, const QString& path, QString* whyNotDrawn)>;

struct ReportRequest {
    bool cover = true;        // recorded with the choice; the lines are part of every report
    bool temporal = true;     // the Disp v Time page
    bool spatial = true;      // the Disp v Length page
    bool loadTime = false;    // the Load v Time page
    bool loadLength = false;  // the Load v Length page
    bool pdf = false;         // a PDF instead of the word-processor document
    QString path;             // where to write it; empty: the data folder's SensorReport.docx / .pdf
};

// Writes the report of the current sensor of s.SensorsRS. Returns the file
// written, or an empty text when there is no report (the user has been told
// why and the error log has it, or the user cancelled).
QString WriteSensorReport(AppState& s, const ReportRequest& request, const ChartPictureFn& chartPicture);

}  // namespace rv
