#pragma once
// Copying a grid into a spreadsheet workbook (.xlsx) for the user's
// spreadsheet program. The export knows nothing of readings: it copies any
// grid cell by cell.
//
// A grid is seen as a table model whose row 0 is its horizontal header and
// whose rows 1, 2, … are the model's rows; a cell's text is its display text
// (a cell that shows only a picture has an empty text).

#include <QDate>
#include <QString>
#include <QTime>
#include <qnamespace.h>

#include <optional>

class QAbstractItemModel;

namespace rv {

class ProgressTask;

struct AppState;

// What a grid may tell the export beyond its display texts, as roles of its
// model: the text a cell has in the workbook where the grid shows a picture
// ("Yes" or "No" for a plot flag), and the unit of a column, which its header
// cell carries in brackets ("Channel1 (mm)").
constexpr int kWorkbookTextRole = Qt::UserRole + 40;
constexpr int kColumnUnitRole = Qt::UserRole + 41;

// The workbook written for the user, in the data folder; each export replaces it.
inline const QString kGridWorkbookName = QStringLiteral("Datasheet.xlsx");

// The text of grid cell (row, column), row 0 being the header.
QString gridCellText(const QAbstractItemModel& grid, int row, int column);

// The text grid cell (row, column) has in the workbook: its workbook text
// when the grid gives one, else its display text; a header with a unit gets
// the unit in brackets.
QString workbookCellText(const QAbstractItemModel& grid, int row, int column);

// A date, a time of day or both, as the program writes them ("2015/06/30",
// "14:02:11", "14:02", "2015/06/30 14:02:11"; a date also with "-" and
// one-digit months and days): what a spreadsheet turns into a date value when
// the text is typed into a cell. Nothing for any other text; the date or the
// time is null when the text has none.
struct DateTimeCell {
    QDate date;
    QTime time;
    bool seconds = false;  // the time was written with its seconds
};
std::optional<DateTimeCell> dateTimeCellValue(const QString& text);

// The number of decimals a number text shows ("12.00" 2, "-3" 0, ".5" 1);
// nothing for a text in exponent form, which keeps the general format.
std::optional<int> shownDecimals(const QString& text);

// A text of the worksheet's second column: a date written year first
// ("2015/6/30", "2015-06-30") becomes "yyyy/MM/dd"; any other text is kept.
QString dateCellText(const QString& text);

// The number a cell text stands for when it is written with "." as decimal
// point ("12.50", "-3", "1.5E-3"); nothing for any other text. Texts with
// more digits than a spreadsheet keeps (15) stay texts.
std::optional<double> numberCellValue(const QString& text);

// The width of a text in the spreadsheet's column units (the width of one
// digit of its standard font), including the margin a fitted column keeps.
double fittedWidth(const QString& text);

// Writes grid rows 0 … rowCount−1 and columns 0 … colCount−2 (the last grid
// column is not copied) into a new workbook at `path` with one worksheet named
// sheetName (empty or not a valid sheet name: the default name). Numbers are
// written as numbers shown with the decimals of their text (12.00 stays
// 12.00), dates and times as date values shown in the program's form
// (yyyy/mm/dd, hh:mm:ss), everything else as text; each column is as wide as
// its longest text. The header row is bold and stays in view when the sheet
// scrolls; the sheet prints on A4 landscape, as wide as the page, the header
// repeated on every page (a sheet too wide to stay legible so, at half size
// over several pages, its first column repeated too). The file appears whole or not at all: an existing file is
// replaced only once the new one is complete. Throws when it cannot be written,
// and Cancelled when `progress` (told the rows written) is cancelled; in both
// cases nothing is left behind.
void writeGridWorkbook(const QAbstractItemModel& grid, int rowCount, int colCount, const QString& sheetName,
                       const QString& path, ProgressTask* progress = nullptr);

// A field of comma-separated text: quoted (its quotes doubled) when it holds
// a comma, a quote or a line break.
QString csvField(QString text);

// Writes every row and the first colCount columns (every column when
// negative) of `grid`, the header first, as comma-separated text in UTF-8 at
// `path`: a field holding a comma, a quote or a line break is quoted. The file
// appears whole or not at all; throws when it cannot be written.
void writeGridCsv(const QAbstractItemModel& grid, const QString& path, int colCount = -1);

// The export command: writes Datasheet.xlsx in the data folder and opens it
// with the user's spreadsheet program. A file that cannot be written is
// reported by a message naming it and a log entry; nothing else happens.
// `option` has no effect.
void FlexGridToExcel(AppState& s, const QAbstractItemModel& grid, int rowCount, int colCount, int option,
                     const QString& sheetName);

}  // namespace rv
