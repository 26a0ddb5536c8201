#pragma once
// The report of the current sensor, without a window: the logo in the page
// header, the title, the identification and installation lines and, as
// chosen, the two displacement charts on pages of their own; written as the
// word-processor document or as a PDF of the same content. The report
// command of the readings panel and the command line both write it so.

#include "graphs/ChartPicture.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace rv {

struct AppState;
class Recordset;

// The document written for the user, in the data folder; each report replaces it.
inline const QString kReportFileName = QStringLiteral("SensorReport.docx");
inline const QString kReportPdfName = QStringLiteral("SensorReport.pdf");
// The logo of the page header, delivered into the data folder.
inline const QString kLogoFileName = QStringLiteral("qslogo.jpg");

// The nine lines under the title: label (three leading blanks) and value,
// from the current row of the sensors and the report date as text.
std::vector<std::pair<QString, QString>> reportFieldLines(const Recordset& sensors, const QString& reportDate);

// Draws the chart of graph tab 3 (Disp v Time) or 4 (Disp v Length) for the
// current sensor, its preparation pass first, and writes it as the JPEG `path`.
using ChartPictureFn = std::function<ChartPictureResult(int tab, const QString& path)>;

struct ReportRequest {
    bool cover = true;     // recorded with the choice; the lines are part of every report
    bool temporal = true;  // the Disp v Time page
    bool spatial = true;   // the Disp v Length page
    bool pdf = false;      // a PDF instead of the word-processor document
    QString path;          // where to write it; empty: the data folder's SensorReport.docx / .pdf
};

// Writes the report of the current sensor of s.SensorsRS. Returns the file
// written, or an empty text when there is no report (the user has been told
// why and the error log has it, or the user cancelled).
QString WriteSensorReport(AppState& s, const ReportRequest& request, const ChartPictureFn& chartPicture);

}  // namespace rv
