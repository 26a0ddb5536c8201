// The reading datasheet (its grid, typing, flags, writing back and the return
// to the readings panel) and the spreadsheet export of a grid, read back from
// the written workbook.

#include "readings/DatasheetModel.h"
#include "readings/DatasheetRules.h"
#include "readings/ReadingRules.h"
#include "readings/ReadingsPanel.h"
#include "readings/frmDatasheet.h"
#include "reports/GridExport.h"
#include "store/SqlStatement.h"
#include "support/TestEnv.h"
#include "support/WindowTest.h"
#include "ui_frmDatasheet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <zip.h>

#include <clocale>
#include <functional>
#include <map>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace rv;
using namespace rv::datasheet;
using rv::test::WindowTest;

namespace {

// The sensor id used throughout: it names the reading table, the sheet of each workbook exported
// from the datasheet and the first part of every reading key.
const QString kId = QStringLiteral("150361001");

// ---------------------------------------------------------------------------
// Reading the written workbook back.

QByteArray zipEntry(const QString& path, const char* name) {
    // Returns the bytes of one archive entry, or an empty array when the archive cannot be opened,
    // the entry is absent or it cannot be read; readWorkbook treats empty as unreadable.
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0) {
        if (zip_file_t* file = zip_fopen(archive, name, 0)) {
            // The buffer is sized from the entry's stated uncompressed size and then cut to what
            // zip_fread delivered, so a negative result from a read error leaves it empty rather
            // than holding unread bytes.
            bytes.resize(static_cast<qsizetype>(st.size));
            const zip_int64_t got = zip_fread(file, bytes.data(), st.size);
            bytes.resize(got < 0 ? 0 : static_cast<qsizetype>(got));
            zip_fclose(file);
        }
    }
    // Reached on every path after a successful open, including when the entry is missing or
    // zip_fopen fails, so the archive is always closed.
    zip_close(archive);
    return bytes;
}

// One c element of the first sheet as read back.
struct XlsxCell {
    // True when the c element carries no t attribute: text cells are typed with t, plain numbers
    // are not.
    bool number = false;
    QString text;  // the inline text, or the number as written
    // Index into Workbook::styles, taken from the s attribute; a missing attribute reads as 0, the
    // first cell format.
    int style = 0;
};

// The parts of a written workbook that the tests check; readable is false when workbook.xml or the
// first sheet could not be taken from the archive, and every other member then stays empty.
struct Workbook {
    QString sheetName;
    std::map<QString, XlsxCell> cells;  // "A1" → cell
    std::map<int, QString> widths;      // 1-based column → width as written
    bool readable = false;
    // The cell formats (styles.xml): number format code and boldness by style index.
    std::vector<std::pair<QString, bool>> styles;
    // The sheet's view and print settings, as attributes of their elements.
    QXmlStreamAttributes pane, pageSetup, pageSetUpPr;
    QString printTitles;  // the rows repeated on every printed page

    // Number format code of the cell's style: a cell that was not written is looked up with style
    // 0, and a style index past the parsed formats gives "?".
    QString format(const QString& ref) const {
        const auto it = cells.find(ref);
        const int style = it == cells.end() ? 0 : it->second.style;
        return style < static_cast<int>(styles.size()) ? styles[static_cast<std::size_t>(style)].first
                                                       : QStringLiteral("?");
    }
    // False for a cell that was not written and for a style index past the parsed formats.
    bool bold(const QString& ref) const {
        const auto it = cells.find(ref);
        return it != cells.end() && it->second.style < static_cast<int>(styles.size()) &&
               styles[static_cast<std::size_t>(it->second.style)].second;
    }

    // An empty cell and a cell that was never written both give an empty string.
    QString text(const QString& ref) const {
        const auto it = cells.find(ref);
        return it == cells.end() ? QString() : it->second.text;
    }
    bool isNumber(const QString& ref) const {
        const auto it = cells.find(ref);
        return it != cells.end() && it->second.number;
    }
    // 0.0 means that no col element covered the column; exported columns are checked for a width
    // greater than that.
    double width(int column) const {
        const auto it = widths.find(column);
        return it == widths.end() ? 0.0 : it->second.toDouble();
    }
    // Highest row number among the written cells, read from the digits after each reference's
    // first character, so it holds for single-letter columns A to Z, the only ones these sheets
    // reach; "K4" gives 4.
    int rows() const {
        int last = 0;
        for (const auto& [ref, cell] : cells)
            last = std::max(last, QStringView(ref).mid(1).toInt());
        return last;
    }
};

// Reads three entries: workbook.xml for the sheet name and print titles, styles.xml for the cell
// formats, and sheet1.xml for column widths, cells and view and print settings; any further sheet
// is ignored.
Workbook readWorkbook(const QString& path) {
    Workbook book;
    const QByteArray workbookXml = zipEntry(path, "xl/workbook.xml");
    const QByteArray sheetXml = zipEntry(path, "xl/worksheets/sheet1.xml");
    if (workbookXml.isEmpty() || sheetXml.isEmpty())
        return book;
    // Set before any parsing, so it only says that both entries were found, not that their XML is
    // well formed.
    book.readable = true;
    QXmlStreamReader wb(workbookXml);
    while (!wb.atEnd()) {
        wb.readNext();
        // With several sheet elements the last name read is kept; the exports here write a single
        // sheet.
        if (wb.isStartElement() && wb.name() == QStringLiteral("sheet"))
            book.sheetName = wb.attributes().value(QStringLiteral("name")).toString();
        if (wb.isStartElement() && wb.name() == QStringLiteral("definedName") &&
            wb.attributes().value(QStringLiteral("name")) == QStringLiteral("_xlnm.Print_Titles"))
            book.printTitles = wb.readElementText();
    }
    // Number formats by id (0 is the general one), fonts in order, then the
    // cell formats that combine them.
    std::map<int, QString> numberFormats{{0, QStringLiteral("General")}};
    // One entry per font element in document order, so a cell format's fontId indexes it directly.
    std::vector<bool> boldFonts;
    QXmlStreamReader st(zipEntry(path, "xl/styles.xml"));
    // True only between the start and end tags of cellXfs, so xf elements elsewhere in styles.xml
    // are skipped and styles lines up with the s indexes used by cells.
    bool inCellFormats = false;
    while (!st.atEnd()) {
        st.readNext();
        if (st.isStartElement() && st.name() == QStringLiteral("numFmt"))
            numberFormats[st.attributes().value(QStringLiteral("numFmtId")).toInt()] =
                st.attributes().value(QStringLiteral("formatCode")).toString();
        else if (st.isStartElement() && st.name() == QStringLiteral("font"))
            boldFonts.push_back(false);
        else if (st.isStartElement() && st.name() == QStringLiteral("b") && !boldFonts.empty())
            boldFonts.back() = true;
        else if (st.name() == QStringLiteral("cellXfs"))
            inCellFormats = st.isStartElement();
        else if (inCellFormats && st.isStartElement() && st.name() == QStringLiteral("xf")) {
            // A numFmtId missing from the map, such as a built-in id other than 0, reads as "?".
            const int font = st.attributes().value(QStringLiteral("fontId")).toInt();
            const auto code = numberFormats.find(st.attributes().value(QStringLiteral("numFmtId")).toInt());
            // One entry per cell format, in order: an xf whose numFmtId maps to "0.00" and whose
            // fontId names a font holding a b element gives {"0.00", true} at that xf's position.
            book.styles.emplace_back(code == numberFormats.end() ? QStringLiteral("?") : code->second,
                                     font < static_cast<int>(boldFonts.size()) &&
                                         boldFonts[static_cast<std::size_t>(font)]);
        }
    }
    QXmlStreamReader xml(sheetXml);
    // ref and cell carry one c element from its start tag to its end tag, where the cell is
    // stored.
    QString ref;
    XlsxCell cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            // A col element covers columns min through max; each gets the width string as written,
            // so the locale test can search it for a comma.
            if (name == QStringLiteral("col")) {
                const int min = xml.attributes().value(QStringLiteral("min")).toInt();
                const int max = xml.attributes().value(QStringLiteral("max")).toInt();
                for (int c = min; c <= max; ++c)
                    book.widths[c] = xml.attributes().value(QStringLiteral("width")).toString();
            } else if (name == QStringLiteral("c")) {
                ref = xml.attributes().value(QStringLiteral("r")).toString();
                // Reset at every cell so a cell without a value does not keep the previous cell's
                // text.
                cell = {};
                cell.number = !xml.attributes().hasAttribute(QStringLiteral("t"));
                cell.style = xml.attributes().value(QStringLiteral("s")).toInt();
            } else if (name == QStringLiteral("pane")) {
                book.pane = xml.attributes();
            } else if (name == QStringLiteral("pageSetup")) {
                book.pageSetup = xml.attributes();
            } else if (name == QStringLiteral("pageSetUpPr")) {
                book.pageSetUpPr = xml.attributes();
            } else if (name == QStringLiteral("v") || name == QStringLiteral("t")) {
                // Both the v of a number and the t of an inline string end up in text;
                // readElementText consumes the element through its end tag.
                cell.text = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("c")) {
            // Stored at the end tag, so a later cell with the same reference replaces an earlier
            // one.
            book.cells[ref] = cell;
        }
    }
    return book;
}

// A grid made of header texts and rows of cell texts.
std::unique_ptr<QStandardItemModel> gridOf(const QStringList& headers, const std::vector<QStringList>& rows) {
    // A row shorter than the header list leaves its trailing items null; the caller owns the
    // returned model.
    auto grid = std::make_unique<QStandardItemModel>(static_cast<int>(rows.size()), static_cast<int>(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c)
            grid->setItem(r, c, new QStandardItem(rows[static_cast<std::size_t>(r)].at(c)));
    return grid;
}

// The datasheet's header texts for columns 0 to kColumns - 1, so the export can be tested on a
// grid without a window.
QStringList datasheetHeaders() {
    QStringList h;
    for (int c = 0; c < kColumns; ++c)
        h << headerText(c);
    return h;
}

// ---------------------------------------------------------------------------
// Rules without a window.

TEST(GridExport, CellRules) {
    // Each text with the value the export writes for it, or nullopt when it stays text: only a
    // plain decimal with optional sign, point and exponent becomes a number; commas, spaces, hex,
    // inf, nan, a bare point or sign, an overflowing exponent and date or time forms do not. A
    // 16-digit integer stays text while a 15-digit one becomes a number.
    const std::pair<const char*, std::optional<double>> numbers[] = {
        {"12.50", 12.5},
        {"-3", -3.0},
        {"0.5", 0.5},
        {"20", 20.0},
        {"1.5E-3", 0.0015},
        {".5", 0.5},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"12.5.1", std::nullopt},
        {"1,5", std::nullopt},
        {" 12", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x1A", std::nullopt},
        {"1e", std::nullopt},
        {"1e999", std::nullopt},
        {"", std::nullopt},
        {"14:02:11", std::nullopt},
        {"2015/06/30", std::nullopt},
        {"150361001 2015/06/30 14:02:11", std::nullopt},
        {"1234567890123456", std::nullopt},
        {"123456789012345", 123456789012345.0},
    };
    // The text is streamed with each check so that a failure names its case.
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(numberCellValue(QString::fromLatin1(text)), value) << text;

    // Year-month-day dates with slashes or dashes come back as yyyy/MM/dd ("2015-6-3" gives
    // "2015/06/03"); an impossible day such as 30 February, mixed separators, another order and
    // any other text come back unchanged.
    const std::pair<const char*, const char*> dates[] = {
        {"2015/06/30", "2015/06/30"}, {"2015-6-3", "2015/06/03"},
        {"2015/6/30", "2015/06/30"},  {"ReadingDate", "ReadingDate"},
        {"2015/02/30", "2015/02/30"}, {"30.06.2015", "30.06.2015"},
        {"2015/06-30", "2015/06-30"}, {"", ""},
    };
    for (const auto& [text, expected] : dates)
        EXPECT_EQ(dateCellText(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;

    // What becomes a date or time value: the program's forms only.
    struct When {
        const char* text;
        const char* date;  // yyyy/MM/dd, "" for none
        const char* time;  // HH:mm:ss, "" for none
    };
    for (const When w :
         {When{"2015/06/30", "2015/06/30", ""}, When{"2015-6-3", "2015/06/03", ""}, When{"14:02:11", "", "14:02:11"},
          When{"08:30", "", "08:30:00"}, When{"2015/06/30 14:02:11", "2015/06/30", "14:02:11"}}) {
        // A time alone yields a null date, which formats as an empty string, and "08:30" gains
        // zero seconds.
        const auto value = dateTimeCellValue(QLatin1String(w.text));
        ASSERT_TRUE(value) << w.text;
        EXPECT_EQ(value->date.toString(QStringLiteral("yyyy/MM/dd")), QLatin1String(w.date)) << w.text;
        EXPECT_EQ(value->time.toString(QStringLiteral("HH:mm:ss")), QLatin1String(w.time)) << w.text;
    }
    // Rejected: a key with its prefix, an impossible day, hour 25, a one-digit second, a missing
    // separator, trailing text, and anything that is neither a date nor a time.
    for (const char* text : {"150361001 2015/06/30 14:02:11", "2015/02/30", "25:00:00", "14:02:1", "1402:11",
                             "ReadingDate", "30.06.2015", "12.50", "", "2015/06/30 14:02:11 x"})
        EXPECT_FALSE(dateTimeCellValue(QLatin1String(text))) << text;
    // Decimals are the digits after the point as written ("12.00" gives 2, "-3" gives 0, ".5"
    // gives 1); exponent notation and non-numbers give nullopt.
    const std::pair<const char*, std::optional<int>> decimals[] = {
        {"12.00", 2}, {"-3", 0}, {".5", 1}, {"20.0", 1}, {"1.5E-3", std::nullopt}, {"abc", std::nullopt}};
    for (const auto& [text, expected] : decimals)
        EXPECT_EQ(shownDecimals(QLatin1String(text)), expected) << text;

    // The width grows with the text: the 29-character key needs more than the 12-character header.
    EXPECT_GT(fittedWidth(QStringLiteral("150361001 2015/06/30 14:02:11")),
              fittedWidth(QStringLiteral("DateTime Key")));
    EXPECT_GT(fittedWidth(QStringLiteral("12.50")), 0.0);
}

// ---------------------------------------------------------------------------
// The export command on a grid of its own.

class Export : public ::testing::Test {
protected:
    // Every export writes this one file name in the data folder, so a second export in a test
    // replaces the first.
    QString workbookPath() const { return env.dataFolder() + QStringLiteral("/Datasheet.xlsx"); }
    rv::test::TestEnv env;
};

TEST_F(Export, AHeaderOnlyGridGivesOneRowOfHeadersWithFittedColumns) {
    // A grid of headers only; the export is given 1 row and kColumns columns here, and the checks
    // below show that columns A to J are written and the last grid column is not.
    const auto grid = gridOf(datasheetHeaders(), {});
    FlexGridToExcel(*env.state, *grid, 1, kColumns, 1, kId);
    // A successful export hands the file to the shell to open, once, and raises no prompt.
    ASSERT_EQ(env.shell.opened, QStringList{workbookPath()});
    EXPECT_TRUE(env.prompts.calls().empty());
    const Workbook book = readWorkbook(workbookPath());
    ASSERT_TRUE(book.readable);
    EXPECT_EQ(book.sheetName, kId);
    // An empty grid gives the header row and no data rows.
    EXPECT_EQ(book.rows(), 1);
    const QString columns = QStringLiteral("ABCDEFGHIJ");
    // Columns A to J, ten in all, each holding its header as text with a positive width.
    for (int c = 0; c < 10; ++c) {
        const QString ref = columns.at(c) + QStringLiteral("1");
        EXPECT_EQ(book.text(ref), headerText(c)) << qPrintable(ref);
        EXPECT_FALSE(book.isNumber(ref));
        EXPECT_GT(book.width(c + 1), 0.0) << c;
    }
    EXPECT_TRUE(book.text(QStringLiteral("K1")).isEmpty());  // the last grid column is not copied
    EXPECT_EQ(book.width(11), 0.0);
    // Each column fits its own header.
    EXPECT_GT(book.width(10), book.width(3));  // "PlotTemporal" against "R. Time"
    EXPECT_GT(book.width(1), book.width(4));   // "DateTime Key" against "ChannelT"
}

// Both exports write the same file: the second has two headers and no rows, so finding "x" in A1
// and a single row shows that the first workbook was replaced rather than added to.
TEST_F(Export, AnEmptySheetNameKeepsTheDefaultAndTheFileIsReplacedEachTime) {
    const auto first = gridOf({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                              {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}});
    FlexGridToExcel(*env.state, *first, 2, 3, 1, QString());
    const auto second = gridOf({QStringLiteral("x"), QStringLiteral("y")}, {});
    // A name containing a slash, like the empty name before it, leaves the sheet named Sheet1.
    FlexGridToExcel(*env.state, *second, 1, 2, 1, QStringLiteral("bad/name"));
    const Workbook book = readWorkbook(workbookPath());
    ASSERT_TRUE(book.readable);
    EXPECT_EQ(book.sheetName, QStringLiteral("Sheet1"));
    EXPECT_EQ(book.text(QStringLiteral("A1")), QStringLiteral("x"));
    EXPECT_EQ(book.rows(), 1);
    // Only the workbook itself is left in the data folder.
    EXPECT_TRUE(QDir(env.dataFolder()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

// Restores the process's numeric locale when a test ends.
struct NumericLocaleKeeper {
    // setlocale returns a pointer that later calls may overwrite, so the current name is copied
    // into a string at once.
    NumericLocaleKeeper() : saved(std::setlocale(LC_NUMERIC, nullptr)) {}
    // Runs even when an assertion ends the test early, since the keeper lives on the test's stack.
    ~NumericLocaleKeeper() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    std::string saved;
};

TEST_F(Export, NumbersAreWrittenWithAPointUnderACommaLocaleWhichIsThenRestored) {
    const NumericLocaleKeeper keeper;
    // A locale whose decimal separator is a comma: locale-dependent number formatting would write
    // "12,5" under it.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    const auto grid = gridOf({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Value"),
                              QStringLiteral("Small"), QStringLiteral("Last")},
                             {{QStringLiteral("a"), QStringLiteral("2015/06/30"), QStringLiteral("12.50"),
                               QStringLiteral("-0.25"), QStringLiteral("9.5")}});
    // 2 rows counting the header and 5 columns; the fifth, "Last", is not written, so E2 stays
    // empty.
    FlexGridToExcel(*env.state, *grid, 2, 5, 1, kId);
    // The export must leave the process's numeric locale as it found it.
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "de_DE.UTF-8");

    const Workbook book = readWorkbook(workbookPath());
    ASSERT_TRUE(book.readable);
    EXPECT_TRUE(book.isNumber(QStringLiteral("C2")));
    // "12.50" becomes the number 12.5 with format "0.00", the two decimals taken from the grid
    // text, so the sheet still shows 12.50.
    EXPECT_EQ(book.text(QStringLiteral("C2")), QStringLiteral("12.5"));
    EXPECT_EQ(book.format(QStringLiteral("C2")), QStringLiteral("0.00"));
    EXPECT_EQ(book.text(QStringLiteral("D2")), QStringLiteral("-0.25"));
    // A date is a date value (days since 1899/12/30), shown in the program's form.
    EXPECT_TRUE(book.isNumber(QStringLiteral("B2")));
    // 2015/06/30 is day 42185 counted from 1899/12/30, written as a plain number and shown through
    // a date format.
    EXPECT_EQ(book.text(QStringLiteral("B2")), QStringLiteral("42185"));
    EXPECT_EQ(book.format(QStringLiteral("B2")), QStringLiteral("yyyy/mm/dd"));
    EXPECT_TRUE(book.text(QStringLiteral("E2")).isEmpty());  // last column
    // Widths are fractional numbers too, and must also be written with a point.
    for (const auto& [column, width] : book.widths)
        EXPECT_FALSE(width.contains(QLatin1Char(','))) << column << " " << qPrintable(width);
    EXPECT_FALSE(QString::fromUtf8(zipEntry(workbookPath(), "xl/worksheets/sheet1.xml"))
                     .contains(QStringLiteral("<v>12,5</v>")));
}

TEST_F(Export, TheWorkbookIsAnOrdinaryFileOfTheUserAndIsNamedWhenNoProgramOpensIt) {
#ifdef Q_OS_UNIX
    // A mask of 022 removes write access for group and others, so a file created with the usual
    // 0666 ends up 0644; the previous mask is put back right after the export.
    const mode_t previous = ::umask(022);
    const auto grid = gridOf(datasheetHeaders(), {});
    // The shell reports that no program opens the file; the export then names the workbook's
    // native path in a single prompt.
    env.shell.noProgram = true;
    FlexGridToExcel(*env.state, *grid, 1, kColumns, 1, kId);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(workbookPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644U);  // as every other file the user writes
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.contains(QDir::toNativeSeparators(workbookPath())));
#else
    GTEST_SKIP() << "file modes are a POSIX matter";
#endif
}

TEST_F(Export, ACancelledExportLeavesNoFileBehind) {
    const auto grid = gridOf(datasheetHeaders(), {});
    // Cancelled at the first progress step: one progress run began, and neither the workbook nor a
    // .part file is left, nothing is opened and nothing is asked.
    env.progress.cancelAt(0);
    FlexGridToExcel(*env.state, *grid, 1, kColumns, 1, kId);
    EXPECT_EQ(env.progress.begun.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(workbookPath()));
    EXPECT_TRUE(QDir(env.dataFolder()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    EXPECT_TRUE(env.shell.opened.isEmpty());
    EXPECT_TRUE(env.prompts.calls().empty());
}

TEST_F(Export, AFileThatCannotBeWrittenIsNamedAndLoggedAndNothingElseHappens) {
    // A folder where the workbook should be: the file cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(workbookPath()));
    const auto grid = gridOf(datasheetHeaders(), {});
    FlexGridToExcel(*env.state, *grid, 1, kColumns, 1, kId);
    // One exclamation prompt naming the path, and a log line naming the routine, report the
    // failure; the folder is left as it was and no .part file remains.
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    const auto& message = env.prompts.calls()[0];
    EXPECT_TRUE(message.text.contains(QDir::toNativeSeparators(workbookPath()))) << qPrintable(message.text);
    EXPECT_EQ(message.icon, Icon::Exclamation);
    EXPECT_EQ(message.title, QStringLiteral("Quellstone's Rockvisor"));
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" Module1_FlexGridToExcel"))) << qPrintable(env.readLog());
    EXPECT_TRUE(env.shell.opened.isEmpty());
    EXPECT_TRUE(QFileInfo(workbookPath()).isDir());
    EXPECT_EQ(QDir(env.dataFolder()).entryList({QStringLiteral("*.part")}, QDir::Files).size(), 0);
}

// ---------------------------------------------------------------------------
// The datasheet through the main window.

struct Reading {
    // A stored reading: the time from which key, date, time and full date texts are built, and the
    // values of ChannelT, Channel1, Channel2, Plottemporal and PlotSpatial, where a null QVariant
    // leaves the column null.
    QDateTime at;
    QVariant channelT;
    QVariant channel1;
    QVariant channel2;
    QVariant temporal;
    QVariant spatial;
};

class Datasheet : public WindowTest {
protected:
    // Adds the sensor, then inserts every reading through one prepared statement inside one
    // transaction; reset before each row readies the statement to run again with new values.
    void arrange(const std::vector<Reading>& readings) {
        env.addSensor(kId);
        auto db = env.open();
        SqlStatement ins(*db, "INSERT INTO \"150361001\" (DateTimeKey, ReadingDate, ReadingTime, FullDate, ChannelT, "
                              "Channel1, Channel2, Plottemporal, PlotSpatial) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Transaction tx(*db);
        for (const Reading& r : readings) {
            ins.reset();
            ins.bind(1, readingKey(kId, r.at).toStdString());
            ins.bind(2, readingDateText(r.at.date()).toStdString());
            ins.bind(3, readingTimeText(r.at.time()).toStdString());
            ins.bind(4, fullDateText(r.at).toStdString());
            bindValue(ins, 5, r.channelT);
            bindValue(ins, 6, r.channel1);
            bindValue(ins, 7, r.channel2);
            bindValue(ins, 8, r.temporal);
            bindValue(ins, 9, r.spatial);
            ins.exec();
        }
        // Committed before counting starts, so writes() sees none of these inserts.
        tx.commit();
        // Every write to the reading table is counted.
        env.countUpdates(QStringLiteral("150361001"));
    }
    // Three readings, stored out of time order; the second has no Plottemporal.
    void arrangeThree() {
        // Sorted by time the grid rows are 06/01, 06/02 and 06/03: row 0 holds 20.0, 1.00, no
        // Channel2, temporal 1, spatial 0; row 1 holds 20.5, 2.00, 7.25, a null temporal, spatial
        // 0; row 2 holds 21.0, 3.00, no Channel2 and both flags 1.
        arrange({
            {QDateTime(QDate(2015, 6, 3), QTime(8, 0)), QStringLiteral("21.0"), QStringLiteral("3.00"), QVariant(), 1,
             1},
            {QDateTime(QDate(2015, 6, 1), QTime(8, 0)), QStringLiteral("20.0"), QStringLiteral("1.00"), QVariant(), 1,
             0},
            {QDateTime(QDate(2015, 6, 2), QTime(8, 0)), QStringLiteral("20.5"), QStringLiteral("2.00"),
             QStringLiteral("7.25"), QVariant(), 0},
        });
    }
    void toReadings() {
        // Switches to tab 2, where the datasheet button is; prompts raised on the way are cleared
        // so each test counts only its own.
        ui->SSTab1->setCurrentIndex(2);
        env.prompts.clear();
    }
    // Opens the datasheet from the readings panel, runs \"act\" on it and
    // closes it (a window that refuses to close is a failure).
    void withDatasheet(const std::function<void(frmDatasheet&)>& act) {
        // The click runs the datasheet modally and returns only when it closes, so the body runs
        // from a zero-delay timer that fires inside the modal loop; if no datasheet is the active
        // modal widget then, opened stays false and the assertion below fails.
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<frmDatasheet*>(QApplication::activeModalWidget());
            if (!sheet)
                return;
            opened = true;
            act(*sheet);
            // close goes through the window's closing checks, which may ask whether to store and
            // may keep the window open on Cancel or on a failed store.
            if (sheet->isVisible())
                sheet->close();
            if (sheet->isVisible()) {
                ADD_FAILURE() << "the datasheet refused to close";
                // Ends the modal loop without those checks, so click() returns and the test cannot
                // hang.
                sheet->QDialog::done(0);
            }
        });
        ui->imgDatasheet->click();
        // Lets the timer fire when no modal loop ran it.
        QApplication::processEvents();
        ASSERT_TRUE(opened) << "the datasheet did not open";
    }
    static QTableView* view(frmDatasheet& sheet) { return sheet.ui()->MSFlexGrid1; }
    static void select(frmDatasheet& sheet, int row, int column) {
        // Making a cell current is enough for typed keys to reach it; no click is needed.
        view(sheet)->setCurrentIndex(sheet.grid().index(row, column));
    }
    // A real click at the cell's centre, since the flag columns react to clicks; the cell must be
    // in view, hence the scrollTo before a far row is clicked.
    static void clickCell(frmDatasheet& sheet, int row, int column) {
        QTableView* v = view(sheet);
        const QRect rect = v->visualRect(sheet.grid().index(row, column));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static bool shownFlag(frmDatasheet& sheet, int row, int column) {
        // FlagRole holds the plotted state the picture shows, apart from the cell text.
        return sheet.grid().data(sheet.grid().index(row, column), DatasheetModel::FlagRole).toBool();
    }
    // Reads one column of the reading with that date through a fresh connection; the column name
    // is quoted by the database, and a missing reading returns a marker text so any comparison
    // with it fails visibly.
    QVariant storedReading(const QString& day, const QString& column) const {
        auto db = env.open();
        SqlStatement st(*db, QStringLiteral("SELECT ") + db->quoted(column) +
                                 QStringLiteral(" FROM \"150361001\" WHERE ReadingDate = ?"));
        st.bind(1, day.toStdString());
        if (!st.step())
            return QStringLiteral("<no such reading>");
        return columnValue(st, 0);
    }
    // Rows of the writes table, which counts each write to the reading table once counting has
    // begun; forgetWrites empties it.
    int writes() const { return count(QStringLiteral("SELECT count(*) FROM writes")); }
    void forgetWrites() const { env.open()->exec("DELETE FROM writes"); }
};

TEST_F(Datasheet, ASensorWithoutReadingsShowsNoReadings) {
    env.addSensor(kId);
    start();
    toReadings();
    withDatasheet([&](frmDatasheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Rockvisor DataSheet"));
        EXPECT_EQ(sheet.ui()->lblHeader->text(), QStringLiteral("Data for Sensor 150361001"));
        const DatasheetModel& grid = sheet.grid();
        EXPECT_EQ(grid.rowCount(), 0);
        ASSERT_EQ(grid.columnCount(), 1);
        EXPECT_EQ(grid.headerData(0, Qt::Horizontal).toString(), QStringLiteral("No Readings"));
        // A digit and a sign typed into the single "No Readings" column leave the grid unchanged.
        QTest::keyClicks(view(sheet), QStringLiteral("1-"));
        EXPECT_FALSE(sheet.GridChanged());
    });
    EXPECT_TRUE(env.prompts.calls().empty());
    // Back on the panel the count still reads no readings, and nothing was logged.
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("0 of 0"));
    EXPECT_TRUE(env.readLog().isEmpty()) << qPrintable(env.readLog());
}

TEST_F(Datasheet, ShowsEveryReadingInTimeOrderWithItsFlags) {
    arrangeThree();
    start();
    toReadings();
    withDatasheet([&](frmDatasheet& sheet) {
        const DatasheetModel& grid = sheet.grid();
        ASSERT_EQ(grid.rowCount(), 3);
        ASSERT_EQ(grid.columnCount(), kColumns);
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(grid.headerData(c, Qt::Horizontal).toString(), headerText(c));
        auto cell = [&](int r, int c) { return grid.data(grid.index(r, c)).toString(); };
        // Row 0 holds 06/01 although it was stored second: the grid orders its rows by time.
        EXPECT_EQ(cell(0, 0), QStringLiteral("150361001 2015/06/01 08:00:00"));
        EXPECT_EQ(cell(1, 1), QStringLiteral("2015/06/02"));
        EXPECT_EQ(cell(2, 2), QStringLiteral("08:00:00"));
        EXPECT_EQ(cell(0, 3), QStringLiteral("20.0"));
        EXPECT_EQ(cell(2, 4), QStringLiteral("3.00"));
        EXPECT_EQ(cell(1, 5), QStringLiteral("7.25"));
        EXPECT_TRUE(cell(0, 5).isEmpty());  // null
        // PlotTemporal shows only its picture; a null one shows plotted.
        EXPECT_TRUE(cell(1, kTemporalColumn).isEmpty());
        // Row 1's null Plottemporal and row 0's stored 1 both show plotted.
        EXPECT_TRUE(shownFlag(sheet, 1, kTemporalColumn));
        EXPECT_TRUE(shownFlag(sheet, 0, kTemporalColumn));
        EXPECT_FALSE(shownFlag(sheet, 1, kSpatialColumn));
        EXPECT_TRUE(shownFlag(sheet, 2, kSpatialColumn));
        EXPECT_EQ(cell(1, kSpatialColumn), QStringLiteral("False"));
        EXPECT_EQ(cell(2, kSpatialColumn), QStringLiteral("True"));
        // Both pictures exist and differ, so an unplotted reading shows a picture too.
        const QIcon on = grid.data(grid.index(2, kSpatialColumn), Qt::DecorationRole).value<QIcon>();
        const QIcon off = grid.data(grid.index(1, kSpatialColumn), Qt::DecorationRole).value<QIcon>();
        EXPECT_FALSE(on.isNull());
        EXPECT_FALSE(off.isNull());
        EXPECT_NE(on.cacheKey(), off.cacheKey());

        const QHeaderView* header = view(sheet)->horizontalHeader();
        const int dpi = view(sheet)->logicalDpiX();
        // At least as wide as given, and wide enough for the first reading in the window's font.
        const QFontMetrics metrics = view(sheet)->fontMetrics();
        // Widths are given in twips and converted at the view's DPI: at least 2600 for the key and
        // 11 * 120 for the date, and each of the first three columns must also exceed the width of
        // its first reading's text.
        EXPECT_GE(header->sectionSize(0), twipsToPixels(2600, dpi));
        EXPECT_GE(header->sectionSize(1), twipsToPixels(11 * 120, dpi));
        for (int c = 0; c < 3; ++c)
            EXPECT_GT(header->sectionSize(c), metrics.horizontalAdvance(cell(0, c))) << c;
        // Rows keep a fixed height.
        EXPECT_EQ(view(sheet)->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    });
    EXPECT_TRUE(env.prompts.calls().empty());
}

// The table is dropped after the panel loaded it; opening the datasheet tells the user, creates an
// empty table and shows No Readings, and the panel then shows 0 of 0.
TEST_F(Datasheet, AMissingReadingTableIsCreatedAndShowsNoReadings) {
    arrangeThree();
    start();
    toReadings();
    env.open()->exec("DROP TABLE \"150361001\"");
    withDatasheet([&](frmDatasheet& sheet) {
        EXPECT_EQ(sheet.grid().rowCount(), 0);
        EXPECT_EQ(sheet.grid().headerData(0, Qt::Horizontal).toString(), QStringLiteral("No Readings"));
    });
    ASSERT_FALSE(env.prompts.calls().empty());
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(
        QStringLiteral("The data table for Sensor 150361001 could not be found")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\"")), 0);
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("0 of 0"));
}

TEST_F(Datasheet, TypingEditsChannelCellsOnly) {
    arrangeThree();
    start();
    toReadings();
    withDatasheet([&](frmDatasheet& sheet) {
        forgetWrites();  // opening stored the panel's reading
        QTableView* v = view(sheet);
        const DatasheetModel& grid = sheet.grid();
        select(sheet, 0, 5);  // Channel2 of the first reading, empty
        QTest::keyClicks(v, QStringLiteral("12.5"));
        EXPECT_EQ(grid.text(0, 5), QStringLiteral("12.5"));
        // Two backspaces take "12.5" to "12." and then to "12".
        QTest::keyClick(v, Qt::Key_Backspace);
        QTest::keyClick(v, Qt::Key_Backspace);
        EXPECT_EQ(grid.text(0, 5), QStringLiteral("12"));
        EXPECT_TRUE(sheet.GridChanged());

        // A minus after digits is refused with an information prompt, and the cell keeps "12".
        QTest::keyClick(v, Qt::Key_Minus);
        ASSERT_EQ(env.prompts.calls().size(), 1U);
        EXPECT_EQ(env.prompts.calls()[0].text, notNumberMessage());
        EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Quellstone's Rockvisor"));
        EXPECT_EQ(env.prompts.calls()[0].icon, Icon::Information);
        EXPECT_EQ(grid.text(0, 5), QStringLiteral("12"));

        // Key, date and time columns refuse any typing with the channel message and keep their
        // text.
        for (int column = 0; column <= 2; ++column) {
            env.prompts.clear();
            select(sheet, 1, column);
            const QString before = grid.text(1, column);
            QTest::keyClicks(v, QStringLiteral("7"));
            EXPECT_EQ(env.prompts.texts(), QStringList{notChannelMessage()}) << column;
            EXPECT_EQ(grid.text(1, column), before);
        }
        env.prompts.clear();
        // Queued for the question raised when withDatasheet closes the window.
        env.prompts.answer(Answer::Yes);  // store the changes
    });
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].text,
              QStringLiteral("Store the changes made in the datasheet of sensor 150361001?\r\n"
                             "(No leaves the datasheet without storing them.)"));
    // The closing question also offers Cancel, which keeps the window open.
    EXPECT_EQ(env.prompts.calls()[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/01"), QStringLiteral("Channel2")), QVariant(QStringLiteral("12")));
    // Written back: the reading typed into and the one whose null Plottemporal
    // showed plotted; the third is left exactly as it was.
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/02"), QStringLiteral("Channel2")),
              QVariant(QStringLiteral("7.25")));
    // Channel3 of the edited reading is still null after storing.
    EXPECT_TRUE(storedReading(QStringLiteral("2015/06/01"), QStringLiteral("Channel3")).isNull());
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/02"), QStringLiteral("ReadingTime")),
              QVariant(QStringLiteral("08:00:00")));
    // A null Plottemporal showed plotted and is now stored so.
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/02"), QStringLiteral("Plottemporal")), QVariant(1LL));
}

TEST_F(Datasheet, TypingReplacesACellEscGivesItBackAndClosingAsksWhetherToStore) {
    arrangeThree();
    start();
    toReadings();
    // The stored table before any edit, to compare with after leaving without storing.
    const QStringList before = dump(kId);
    // One datasheet session with the same edits each time, giving the closing question the answer
    // passed in.
    auto typeAndClose = [&](Answer closing) {
        env.prompts.clear();
        withDatasheet([&](frmDatasheet& sheet) {
            QTableView* v = view(sheet);
            const DatasheetModel& grid = sheet.grid();
            select(sheet, 0, 4);  // Channel1 "1.00" of 2015/06/01
            QTest::keyClicks(v, QStringLiteral("-2.5"));
            EXPECT_EQ(grid.text(0, 4), QStringLiteral("-2.5"));
            // Ctrl+A selects and types no character, so the cell keeps "-2.5".
            QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);  // selects, types nothing
            EXPECT_EQ(grid.text(0, 4), QStringLiteral("-2.5"));
            select(sheet, 1, 4);  // Channel1 "2.00" of 2015/06/02
            QTest::keyClicks(v, QStringLiteral("7"));
            EXPECT_EQ(grid.text(1, 4), QStringLiteral("7"));
            QTest::keyClick(v, Qt::Key_Escape);  // the cell gets its value back, the window stays
            EXPECT_EQ(grid.text(1, 4), QStringLiteral("2.00"));
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_EQ(env.prompts.texts(), QStringList());
            // Cancel goes back to the datasheet with the change still in it.
            sheet.close();
            // The refused close keeps the window and the first edit, and the answer queued next
            // serves the close in withDatasheet.
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_EQ(grid.text(0, 4), QStringLiteral("-2.5"));
            env.prompts.clear();
            env.prompts.answer(closing);
        });
    };
    typeAndClose(Answer::No);
    // Answered No: the table is exactly as dumped.
    EXPECT_EQ(dump(kId), before);  // left without storing

    // Answered Yes: only 06/01's Channel1 changes, while 06/02, given back with Esc, stays 2.00.
    typeAndClose(Answer::Yes);
    QStringList after = dump(kId);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/01"), QStringLiteral("Channel1")),
              QVariant(QStringLiteral("-2.5")));
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/02"), QStringLiteral("Channel1")),
              QVariant(QStringLiteral("2.00")));
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/03"), QStringLiteral("Channel1")),
              QVariant(QStringLiteral("3.00")));
}

TEST_F(Datasheet, AReadingAnotherEngineerChangedMeanwhileKeepsTheirEditAndTheOthersAreStored) {
    // Runs only on a server database, where a second connection can change the same reading
    // meanwhile.
    if (!env.onServer())
        GTEST_SKIP() << "one engineer at a time works on a database file";
    arrangeThree();
    start();
    toReadings();
    withDatasheet([&](frmDatasheet& sheet) {
        QTableView* v = view(sheet);
        const DatasheetModel& grid = sheet.grid();
        select(sheet, 0, 4);  // Channel1 "1.00" of 2015/06/01
        QTest::keyClicks(v, QStringLiteral("-2.5"));
        select(sheet, 1, 4);  // Channel1 "2.00" of 2015/06/02
        QTest::keyClicks(v, QStringLiteral("7"));
        // Moving to row 2 leaves both edits in the grid, still unstored.
        select(sheet, 2, 4);
        // Ann, on another PC, corrects channel 2 of the first reading shown here.
        {
            // A second connection under another user name changes Channel2, which the datasheet
            // did not edit, on a reading the datasheet did edit.
            auto ann = env.openAs(QStringLiteral("ann"));
            SqlStatement fix(*ann, "UPDATE \"150361001\" SET Channel2 = '9.99' WHERE ReadingDate = '2015/06/01'");
            ASSERT_EQ(fix.exec(), 1);
        }
        env.prompts.clear();
        env.prompts.answer(Answer::Yes);
        // Storing finds row 0 changed since it was shown: its edit is dropped and the reading read
        // again, the edit on row 1 is stored, and the window stays open with a prompt naming the
        // changed column.
        sheet.close();
        ASSERT_TRUE(sheet.isVisible());  // the user sees what is stored now
        EXPECT_EQ(env.prompts.texts().last(),
                  QStringLiteral("The reading 150361001 2015/06/01 08:00:00 was changed by ann since it was shown "
                                 "(Channel2): your changes were not stored.\r\nYour other changes were stored.\r\n"
                                 "The stored values are shown now; type your changes again to store them."));
        // The view moves to the reading that was not stored, which now shows its stored values,
        // including the other user's Channel2.
        EXPECT_EQ(v->currentIndex().row(), 0);
        EXPECT_EQ(grid.text(0, 4), QStringLiteral("1.00"));
        EXPECT_EQ(grid.text(0, 5), QStringLiteral("9.99"));
        EXPECT_EQ(grid.text(1, 4), QStringLiteral("7"));
        // After this partial store the grid counts as unchanged until the next edit.
        EXPECT_FALSE(sheet.GridChanged());
        EXPECT_EQ(storedReading(QStringLiteral("2015/06/02"), QStringLiteral("Channel1")),
                  QVariant(QStringLiteral("7")));

        // Typed again over Ann's reading, the change is stored beside hers.
        select(sheet, 0, 4);
        QTest::keyClicks(v, QStringLiteral("-2.5"));
        // Moving off row 0 ends the typing there before the window closes.
        select(sheet, 1, 4);
        env.prompts.clear();
        env.prompts.answer(Answer::Yes);
    });
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/01"), QStringLiteral("Channel1")),
              QVariant(QStringLiteral("-2.5")));
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/01"), QStringLiteral("Channel2")),
              QVariant(QStringLiteral("9.99")));
    // The retry raises no conflict, since the reading was read again after the other user's
    // change.
    EXPECT_EQ(env.prompts.texts().size(), 1);  // only the question on closing
}

TEST_F(Datasheet, TwoClicksReturnAFlagAndClosingWritesTheReadingsThatChange) {
    arrangeThree();
    start();
    toReadings();
    withDatasheet([&](frmDatasheet& sheet) {
        forgetWrites();  // opening stored the panel's reading
        EXPECT_TRUE(shownFlag(sheet, 0, kTemporalColumn));
        // Each click switches the flag: plotted, then unplotted, then plotted again.
        clickCell(sheet, 0, kTemporalColumn);
        EXPECT_FALSE(shownFlag(sheet, 0, kTemporalColumn));
        clickCell(sheet, 0, kTemporalColumn);
        EXPECT_TRUE(shownFlag(sheet, 0, kTemporalColumn));
        // The grid counts as changed even with the flag back as it was; the reading itself is not
        // written, as the count after closing shows.
        EXPECT_TRUE(sheet.GridChanged());
        // A cell without a picture is left alone.
        clickCell(sheet, 0, 4);
        EXPECT_EQ(sheet.grid().text(0, 4), QStringLiteral("1.00"));
        // PlotSpatial switched once, its text follows the picture.
        clickCell(sheet, 2, kSpatialColumn);
        // One click clears PlotSpatial of row 2, and its text turns to "False" with it.
        EXPECT_FALSE(shownFlag(sheet, 2, kSpatialColumn));
        EXPECT_EQ(sheet.grid().data(sheet.grid().index(2, kSpatialColumn)).toString(), QStringLiteral("False"));
        env.prompts.answer(Answer::Yes);
    });
    EXPECT_EQ(writes(), 2);  // the flag switched back leaves its reading alone
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/01"), QStringLiteral("Plottemporal")), QVariant(1LL));
    // Row 1's null Plottemporal is written as 1 because the grid was stored.
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/02"), QStringLiteral("Plottemporal")), QVariant(1LL));
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/03"), QStringLiteral("PlotSpatial")), QVariant(0LL));
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/01"), QStringLiteral("Channel1")),
              QVariant(QStringLiteral("1.00")));
}

TEST_F(Datasheet, ClosingWithoutAnEditWritesNothingAndReturnsToTheReadingShown) {
    arrangeThree();
    start();
    toReadings();
    // Moves the panel from the last of three readings to the second.
    window->readings().imgPrevData_Click();
    ASSERT_EQ(ui->txtRcount->text(), QStringLiteral("2 of 3"));
    withDatasheet([&](frmDatasheet& sheet) {
        forgetWrites();
        // Tab walks the cells and wraps from the last one to the first.
        select(sheet, 2, kSpatialColumn);
        // From the last cell of the last row Tab wraps to row 0, column 0, and the next Tab goes
        // to column 1.
        QTest::keyClick(view(sheet), Qt::Key_Tab);
        EXPECT_EQ(view(sheet)->currentIndex(), sheet.grid().index(0, 0));
        QTest::keyClick(view(sheet), Qt::Key_Tab);
        EXPECT_EQ(view(sheet)->currentIndex(), sheet.grid().index(0, 1));
        EXPECT_FALSE(sheet.GridChanged());
    });
    // With no edit nothing is stored, not even row 1's null Plottemporal, and the panel returns to
    // 06/02 without a prompt.
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("2 of 3"));
    EXPECT_EQ(ui->txtReadingID->text(), QStringLiteral("150361001 2015/06/02 08:00:00"));
    EXPECT_TRUE(env.prompts.calls().empty());
}

TEST_F(Datasheet, ATypedValueThatIsNotANumberKeepsTheWindowOpen) {
    arrangeThree();
    start();
    toReadings();
    withDatasheet([&](frmDatasheet& sheet) {
        forgetWrites();       // opening stored the panel's reading
        select(sheet, 1, 4);  // Channel1 "2.00" of 2015/06/02
        // Typing accepts a second point; the check comes only when the grid is stored.
        QTest::keyClicks(view(sheet), QStringLiteral("2.00.5"));
        EXPECT_EQ(sheet.grid().text(1, 4), QStringLiteral("2.00.5"));
        select(sheet, 0, 0);
        env.prompts.answer(Answer::Yes);
        // The store refuses: a second prompt names the value, column and reading, the offending
        // cell becomes current, and nothing is written.
        sheet.close();
        ASSERT_TRUE(sheet.isVisible());
        ASSERT_EQ(env.prompts.calls().size(), 2U);
        EXPECT_TRUE(env.prompts.calls()[1].text.startsWith(QStringLiteral(
            "The value \"2.00.5\" of Channel1 in reading 150361001 2015/06/02 08:00:00 is not a number.")))
            << qPrintable(env.prompts.calls()[1].text);
        EXPECT_EQ(view(sheet)->currentIndex(), sheet.grid().index(1, 4));
        EXPECT_EQ(writes(), 0);
        // "2.00.5" goes to "2.00." and then to "2.00", the stored text again.
        QTest::keyClick(view(sheet), Qt::Key_Backspace);
        QTest::keyClick(view(sheet), Qt::Key_Backspace);
        env.prompts.clear();
        env.prompts.answer(Answer::Yes);
    });
    EXPECT_EQ(env.prompts.calls().size(), 1U);  // the question only
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/02"), QStringLiteral("Channel1")),
              QVariant(QStringLiteral("2.00")));
    EXPECT_EQ(writes(), 1);  // the typing was undone: only the null Plottemporal is written
}

TEST_F(Datasheet, AFailedWriteStoresNothingAndLetsTheUserTryAgain) {
    // Each UPDATE of the 06/02 reading is refused with "the reading is locked"; that reading must
    // be written on every store, since its null Plottemporal shows plotted.
    arrangeThree();
    {
        // The second reading cannot be written.
        env.refuse(QStringLiteral("150361001"), QStringLiteral("UPDATE"),
                   QStringLiteral("OLD.ReadingDate = '2015/06/02'"), QStringLiteral("the reading is locked"));
    }
    start();
    toReadings();
    // Store the changes; keep the window open once after the failure; store again.
    for (const Answer a : {Answer::Yes, Answer::Yes, Answer::Yes})
        env.prompts.answer(a);
    withDatasheet([&](frmDatasheet& sheet) {
        forgetWrites();  // opening stored the panel's reading
        select(sheet, 0, 3);
        // "20.0" becomes "20.", which passes as a number, so the grid changes without any check
        // failing.
        QTest::keyClick(view(sheet), Qt::Key_Backspace);
        EXPECT_EQ(sheet.grid().text(0, 3), QStringLiteral("20."));
        // Yes stores; the write of 06/02 fails and the YesNo prompt carrying the error is answered
        // Yes, keeping the window open with the edit.
        sheet.close();
        EXPECT_TRUE(sheet.isVisible());
        ASSERT_EQ(env.prompts.calls().size(), 2U);
        EXPECT_TRUE(env.prompts.calls()[1].text.contains(QStringLiteral("the reading is locked")));
        EXPECT_EQ(env.prompts.calls()[1].buttons, Buttons::YesNo);
        EXPECT_EQ(sheet.grid().text(0, 3), QStringLiteral("20."));  // the change is still there
        // The second time the user gives up (the scripted answer is No).
    });
    // The close in withDatasheet asks again, takes the third Yes, fails again, and the fourth
    // prompt, with no answer left, lets the window close unstored.
    EXPECT_EQ(env.prompts.calls().size(), 4U);
    // The transaction was rolled back: not even the readings before the failing one changed.
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/01"), QStringLiteral("ChannelT")),
              QVariant(QStringLiteral("20.0")));
    EXPECT_TRUE(storedReading(QStringLiteral("2015/06/02"), QStringLiteral("Plottemporal")).isNull());
    // The failure is logged under the grid-reading routine.
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" frmDatasheet.G_ReadValuesFromGrid")));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("3 of 3"));  // the panel is back on its reading
}

// Many readings, half of them stored out of time order: the grid reads
// its rows a page at a time (pages forgotten and read again as the user goes
// back and forth), every row in its place, and storing writes only the
// readings changed.
TEST_F(Datasheet, AGridOfManyReadingsShowsEachInItsPlaceAndStoresOnlyWhatChanged) {
    // 20000 readings: the first half one minute apart in order, the second half stored in a
    // scrambled order.
    constexpr int kReadings = 20000;
    const QDateTime first(QDate(2015, 1, 1), QTime(0, 0));
    std::vector<Reading> readings;
    for (int i = 0; i < kReadings; ++i) {
        const int half = kReadings / 2;
        // For i of half or more, (i - half) * 7919 % half reaches each of 0 to 9999 once, since
        // 7919 shares no factor with 10000; i = 10001 gives minute 17919, and the largest product,
        // 9999 * 7919, fits an int. ChannelT is the minute, so sorted row r must show r.
        const int minutes = i < half ? i : half + (i - half) * 7919 % half;
        readings.push_back(
            {first.addSecs(60LL * minutes), QString::number(minutes), QStringLiteral("1.00"), QVariant(), 1, 0});
    }
    arrange(readings);
    start();
    toReadings();
    withDatasheet([&](frmDatasheet& sheet) {
        forgetWrites();  // opening stored the panel's reading
        const DatasheetModel& grid = sheet.grid();
        ASSERT_EQ(grid.rowCount(), kReadings);
        // Back and forth, far apart, then every row.
        for (const int r : {kReadings - 1, 0, kReadings / 2, 17, kReadings - 300, 5000, kReadings - 1})
            EXPECT_EQ(grid.text(r, 3), QString::number(r)) << r;
        int wrong = 0;
        // Walking backwards reads the pages in reverse order.
        for (int r = kReadings - 1; r >= 0; --r)
            wrong += grid.text(r, 3) != QString::number(r) ||
                     grid.text(r, 1) != readingDateText(first.addSecs(60LL * r).date());
        EXPECT_EQ(wrong, 0);

        // Ctrl+End reaches the last row.
        QTest::keyClick(view(sheet), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(view(sheet)->currentIndex().row(), kReadings - 1);
        select(sheet, kReadings - 1, 4);
        QTest::keyClicks(view(sheet), QStringLiteral("9.5"));
        // Scrolled first so that the click lands on row 12345.
        view(sheet)->scrollTo(grid.index(12345, kTemporalColumn));
        clickCell(sheet, 12345, kTemporalColumn);
        EXPECT_FALSE(shownFlag(sheet, 12345, kTemporalColumn));
        env.prompts.answer(Answer::Yes);
    });
    // Only the two changed readings are written, and they are the only ones with IsDirty set; as
    // text, '12345' sorts before '19999'.
    EXPECT_EQ(writes(), 2);
    auto db = env.open();
    SqlStatement st(*db, "SELECT ChannelT, Channel1, Plottemporal, IsDirty FROM \"150361001\" "
                         "WHERE ChannelT IN ('19999', '12345') ORDER BY ChannelT");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.string(0).toStdString(), "12345");
    // The clicked reading's Plottemporal is now 0.
    EXPECT_EQ(st.integer(2), 0);
    EXPECT_EQ(st.integer(3), 1);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.string(1).toStdString(), "9.5");
    EXPECT_EQ(st.integer(3), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\" WHERE IsDirty = 1")), 2);
}

TEST_F(Datasheet, AValueOnThePanelThatIsNotANumberKeepsTheDatasheetClosed) {
    arrangeThree();
    start();
    toReadings();
    // The panel checks its own fields before opening the datasheet: a value that is not a number
    // keeps the window shut, and the panel stays at 3 of 3.
    ui->txtChannel_2->setText(QStringLiteral("1.2.3"));
    EXPECT_FALSE(opensWindow(ui->imgDatasheet));
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(QStringLiteral("The value \"1.2.3\" of channel 2")));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("3 of 3"));
}

TEST_F(Datasheet, TheExportCopiesTheGridAsShown) {
    arrangeThree();
    start();
    toReadings();
    const QString path = env.dataFolder() + QStringLiteral("/Datasheet.xlsx");
    withDatasheet([&](frmDatasheet& sheet) {
        // Row 2 is 06/03, whose Channel2 is empty.
        select(sheet, 2, 5);
        QTest::keyClicks(view(sheet), QStringLiteral("4.5"));  // typed, not yet stored
        // Image1 exports while the window stays open, taking the typed, unstored value.
        sheet.ui()->Image1->click();
        EXPECT_EQ(env.shell.opened, QStringList{path});
        env.prompts.answer(Answer::No);  // leave without storing it
    });
    // Answered No: the typed value was exported but never stored.
    EXPECT_TRUE(storedReading(QStringLiteral("2015/06/03"), QStringLiteral("Channel2")).isNull());
    const Workbook book = readWorkbook(path);
    ASSERT_TRUE(book.readable);
    EXPECT_EQ(book.sheetName, kId);
    // The header and three readings.
    EXPECT_EQ(book.rows(), 4);
    // The header, bold, with the units of the values.
    const std::pair<const char*, const char*> headers[] = {
        {"A1", "DateTime Key"},  {"B1", "ReadingDate"},   {"C1", "R. Time"},      {"D1", "ChannelT (°C)"},
        {"E1", "Channel1 (mm)"}, {"I1", "Channel5 (mm)"}, {"J1", "PlotTemporal"}, {"K1", "PlotSpatial"},
    };
    for (const auto& [ref, text] : headers) {
        EXPECT_EQ(book.text(QLatin1String(ref)), QString::fromUtf8(text)) << ref;
        EXPECT_TRUE(book.bold(QLatin1String(ref))) << ref;
    }
    EXPECT_FALSE(book.bold(QStringLiteral("D2")));
    // Each cell as the grid shows it: numbers with their decimals, dates and
    // times as values in the program's form, the key as text, the plot flags
    // as Yes and No (06/02 has no Plot Temporal stored: shown plotted).
    struct Cell {
        const char* ref;
        const char* value;
        bool number;
        const char* format;
    };
    for (const Cell c : {
             // B2 42156 is 2015/06/01, 29 days before the 42185 of 06/30; C4 is 08:00 as a third
             // of a day; F4 "4.5" gets "0.0" from its one typed decimal while F3 "7.25" gets
             // "0.00".
             Cell{"A2", "150361001 2015/06/01 08:00:00", false, "General"},
             Cell{"B2", "42156", true, "yyyy/mm/dd"},
             Cell{"C4", "0.3333333333333333", true, "hh:mm:ss"},
             Cell{"D2", "20", true, "0.0"},
             Cell{"D3", "20.5", true, "0.0"},
             Cell{"E2", "1", true, "0.00"},
             Cell{"F3", "7.25", true, "0.00"},
             Cell{"F4", "4.5", true, "0.0"},
             Cell{"F2", "", false, "?"},
             Cell{"J2", "Yes", false, "General"},
             Cell{"J3", "Yes", false, "General"},
             Cell{"J4", "Yes", false, "General"},
             Cell{"K2", "No", false, "General"},
             Cell{"K3", "No", false, "General"},
             Cell{"K4", "Yes", false, "General"},
         }) {
        EXPECT_EQ(book.text(QLatin1String(c.ref)), QLatin1String(c.value)) << c.ref;
        EXPECT_EQ(book.isNumber(QLatin1String(c.ref)), c.number) << c.ref;
        // A format is checked only for a cell with a value, as an empty one need not be written.
        if (*c.value) {
            EXPECT_EQ(book.format(QLatin1String(c.ref)), QLatin1String(c.format)) << c.ref;
        }
    }
    // Unlike the header-only export, PlotSpatial reaches K here, and nothing lies past it.
    EXPECT_TRUE(book.text(QStringLiteral("L1")).isEmpty());
    EXPECT_GT(book.width(1), book.width(2));  // the key is wider than the date
    EXPECT_GT(book.width(2), 0.0);
    // The header stays in view; the sheet prints on A4 landscape, one page
    // wide, the header repeated on every page.
    EXPECT_EQ(book.pane.value(QStringLiteral("ySplit")), QStringLiteral("1"));
    EXPECT_EQ(book.pane.value(QStringLiteral("state")), QStringLiteral("frozen"));
    EXPECT_EQ(book.pageSetup.value(QStringLiteral("paperSize")), QStringLiteral("9"));
    EXPECT_EQ(book.pageSetup.value(QStringLiteral("orientation")), QStringLiteral("landscape"));
    EXPECT_EQ(book.pageSetup.value(QStringLiteral("fitToHeight")), QStringLiteral("0"));
    EXPECT_EQ(book.pageSetUpPr.value(QStringLiteral("fitToPage")), QStringLiteral("1"));
    EXPECT_EQ(book.printTitles, QStringLiteral("'150361001'!$1:$1"));
}

TEST_F(Datasheet, TheComputedValuesAreExportedFromTheStoredReadingsAfterThePass) {
    arrangeThree();
    start();
    toReadings();
    const QString path = env.dataFolder() + QStringLiteral("/Datasheet.xlsx");
    withDatasheet([&](frmDatasheet& sheet) {
        // A real click, so chkComputed toggles as it does for the user.
        QTest::mouseClick(sheet.ui()->chkComputed, Qt::LeftButton);
        ASSERT_TRUE(sheet.ui()->chkComputed->isChecked());
        select(sheet, 2, 4);
        QTest::keyClicks(view(sheet), QStringLiteral("5"));  // typed, not yet stored
        env.prompts.answer(Answer::Yes);                     // store it, then export
        sheet.ui()->Image1->click();
        ASSERT_GE(env.prompts.calls().size(), 1U);
        EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(
            QStringLiteral("The computed values are worked out from the stored readings.")));
        EXPECT_EQ(env.shell.opened, QStringList{path});
        EXPECT_FALSE(sheet.GridChanged());  // stored: closing asks nothing more
    });
    EXPECT_EQ(storedReading(QStringLiteral("2015/06/03"), QStringLiteral("Channel1")), QVariant(QStringLiteral("5")));
    const Workbook book = readWorkbook(path);
    ASSERT_TRUE(book.readable);
    EXPECT_EQ(book.rows(), 4);
    EXPECT_EQ(book.text(QStringLiteral("J1")), QStringLiteral("PlotTemporal"));
    EXPECT_EQ(book.text(QStringLiteral("K1")), QStringLiteral("PlotSpatial"));
    // With computed values the export adds columns after the flags; L is Zero 1 in mm.
    EXPECT_EQ(book.text(QStringLiteral("L1")), QStringLiteral("Zero 1 (mm)"));
    // Relative to the first reading on the time graphs (storing the grid
    // wrote the flags it shows: every reading is on them now).
    for (const char* ref : {"J2", "J3", "J4"})
        EXPECT_EQ(book.text(QLatin1String(ref)), QStringLiteral("Yes")) << ref;
    // Channel1 minus the first reading's 1.00: 1.00 gives 0, 2.00 gives 1 and the stored 5 gives
    // 4.
    EXPECT_EQ(book.text(QStringLiteral("L2")), QStringLiteral("0"));
    EXPECT_EQ(book.text(QStringLiteral("L3")), QStringLiteral("1"));
    EXPECT_EQ(book.text(QStringLiteral("L4")), QStringLiteral("4"));
    EXPECT_TRUE(book.isNumber(QStringLiteral("L4")));
    // Too wide for one legible page: printed at half size over several pages,
    // the key column and the header on each.
    EXPECT_EQ(book.pageSetup.value(QStringLiteral("scale")), QStringLiteral("50"));
    // No fitToPage, so the scale decides how the sheet prints.
    EXPECT_TRUE(book.pageSetUpPr.isEmpty());
    // Both column A and row 1 repeat on every printed page.
    EXPECT_EQ(book.printTitles, QStringLiteral("'150361001'!$A:$A,'150361001'!$1:$1"));
}

}  // namespace
