#include "reports/GridExport.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "platform/UserFiles.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace rv {

namespace {

// The spreadsheet library prints numbers (cell values, column widths) with
// the C library, which follows the process locale: under a comma-decimal
// locale it would write "12,5" and the spreadsheet program would reject the
// file. The export runs with "." as the decimal point and puts the user's
// setting back afterwards.
class CNumericLocale {
public:
    CNumericLocale() {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = current ? current : "C";
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    std::string saved_;
};

// Approximate pixel widths of the spreadsheet's standard font (11 points at
// 96 dots per inch), where a digit is 7 pixels wide.
int charPixels(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return 7;
    switch (c) {
    case u' ':
    case u'.':
    case u',':
    case u':':
    case u';':
    case u'\'':
    case u'!':
    case u'|':
    case u'i':
    case u'j':
    case u'l':
        return 3;
    case u'-':
    case u'/':
    case u'\\':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'f':
    case u'r':
    case u't':
    case u'I':
        return 5;
    case u'm':
    case u'w':
    case u'M':
    case u'W':
    case u'%':
    case u'@':
        return 11;
    default:
        break;
    }
    if (c >= u'A' && c <= u'Z')
        return 8;
    if (c >= u'a' && c <= u'z')
        return 7;
    return 8;
}

// Reads an unsigned decimal field of 1 to `maxDigits` digits at text[pos].
bool readField(const QString& text, qsizetype& pos, int maxDigits, int& value) {
    int digits = 0;
    value = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

// The width an A4 landscape page prints, in the spreadsheet's pixels (96 to
// the inch): 297 mm less the default margins of 0.7 inch on either side.
constexpr double kPrintablePixels = (297.0 / 25.4 - 1.4) * 96.0;

RvError notWritten(const QString& reason, const QString& path) {
    return RvError(err::PermissionDenied, reason + QStringLiteral(": ") + QDir::toNativeSeparators(path));
}

}  // namespace

QString gridCellText(const QAbstractItemModel& grid, int row, int column) {
    if (row == 0)
        return grid.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return grid.data(grid.index(row - 1, column), Qt::DisplayRole).toString();
}

QString workbookCellText(const QAbstractItemModel& grid, int row, int column) {
    if (row == 0) {
        const QString header = gridCellText(grid, 0, column);
        const QString unit = grid.headerData(column, Qt::Horizontal, kColumnUnitRole).toString();
        return unit.isEmpty() ? header : header + QStringLiteral(" (") + unit + QLatin1Char(')');
    }
    const QVariant own = grid.data(grid.index(row - 1, column), kWorkbookTextRole);
    return own.isValid() ? own.toString() : gridCellText(grid, row, column);
}

std::optional<DateTimeCell> dateTimeCellValue(const QString& text) {
    DateTimeCell cell;
    QString time = text;
    if (text.size() >= 8 && text[4] != QLatin1Char(':') && text[2] != QLatin1Char(':')) {
        // The date, then a space and the time or nothing.
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        const QString datePart = space < 0 ? text : text.left(space);
        const QString normal = dateCellText(datePart);
        if (normal == datePart && !(datePart.size() == 10 && datePart[4] == QLatin1Char('/')))
            return std::nullopt;
        // "yyyy/MM/dd" read digit by digit (a hundred thousand rows of dates).
        qsizetype pos = 0;
        int y = 0, m = 0, d = 0;
        readField(normal, pos, 4, y);
        pos = 5;
        readField(normal, pos, 2, m);
        pos = 8;
        readField(normal, pos, 2, d);
        cell.date = QDate(y, m, d);
        if (!cell.date.isValid())
            return std::nullopt;
        if (space < 0)
            return cell;
        time = text.mid(space + 1);
    }
    // hh:mm or hh:mm:ss, two digits each.
    const bool withSeconds = time.size() == 8;
    if (time.size() != 5 && !withSeconds)
        return std::nullopt;
    for (qsizetype i = 0; i < time.size(); ++i) {
        const bool colon = i == 2 || i == 5;
        if (colon ? time[i] != QLatin1Char(':') : (time[i] < QLatin1Char('0') || time[i] > QLatin1Char('9')))
            return std::nullopt;
    }
    const auto two = [&](qsizetype at) { return (time[at].unicode() - u'0') * 10 + (time[at + 1].unicode() - u'0'); };
    const int hour = two(0), minute = two(3), second = withSeconds ? two(6) : 0;
    if (!QTime::isValid(hour, minute, second))
        return std::nullopt;
    cell.time = QTime(hour, minute, second);
    if (!cell.time.isValid())
        return std::nullopt;
    cell.seconds = withSeconds;
    return cell;
}

std::optional<int> shownDecimals(const QString& text) {
    if (!numberCellValue(text) || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
}

QString dateCellText(const QString& text) {
    // Year, month and day separated by "/" or "-", nothing before or after.
    qsizetype pos = 0;
    int y = 0, m = 0, d = 0;
    if (text.size() < 8 || text.size() > 10 || !readField(text, pos, 4, y) || pos != 4)
        return text;
    const QChar sep = text[pos];
    if (sep != QLatin1Char('/') && sep != QLatin1Char('-'))
        return text;
    ++pos;
    if (!readField(text, pos, 2, m) || pos >= text.size() || text[pos] != sep)
        return text;
    ++pos;
    if (!readField(text, pos, 2, d) || pos != text.size() || !QDate::isValid(y, m, d))
        return text;
    // Already in the program's form: as it is.
    if (sep == QLatin1Char('/') && text.size() == 10)
        return text;
    return QDate(y, m, d).toString(QStringLiteral("yyyy/MM/dd"));
}

std::optional<double> numberCellValue(const QString& text) {
    // An optional minus sign, digits with at most one ".", an optional exponent.
    const qsizetype n = text.size();
    if (n == 0 || n > 40)
        return std::nullopt;
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(n));
    qsizetype i = 0;
    if (text[0] == QLatin1Char('-')) {
        ascii.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    int significant = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++mantissaDigits;
            if (significant > 0 || c != u'0')
                ++significant;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        ascii.push_back(static_cast<char>(c));
    }
    if (mantissaDigits == 0 || significant > 15)
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ascii.push_back('e');
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ascii.push_back(static_cast<char>(text[i++].unicode()));
        int exponentDigits = 0;
        for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i, ++exponentDigits)
            ascii.push_back(static_cast<char>(text[i].unicode()));
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double fittedWidth(const QString& text) {
    int pixels = 0;
    for (const QChar c : text)
        pixels += charPixels(c.unicode());
    // A column of w units is 7w + 5 pixels wide; a fitted column keeps about a
    // digit's margin. Widths are kept to quarter units.
    const double units = (pixels + 7) / 7.0;
    return std::min(255.0, std::ceil(units * 4.0) / 4.0);
}

QString csvField(QString text) {
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

void writeGridCsv(const QAbstractItemModel& grid, const QString& path, int colCount) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw notWritten(file.errorString(), path);
    const int rows = grid.rowCount() + 1;
    const int columns = colCount < 0 ? grid.columnCount() : std::min(colCount, grid.columnCount());
    for (int r = 0; r < rows; ++r) {
        QStringList fields;
        for (int c = 0; c < columns; ++c)
            fields << csvField(gridCellText(grid, r, c));
        file.write((fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
    }
    if (!file.commit())
        throw notWritten(file.errorString(), path);
    setUsualPermissions(path);
}

void writeGridWorkbook(const QAbstractItemModel& grid, int rowCount, int colCount, const QString& sheetName,
                       const QString& path, ProgressTask* progress) {
    // The workbook is written under a temporary name beside the file and
    // takes its name only when complete.
    const QFileInfo target(path);
    QTemporaryFile part(target.absolutePath() + QLatin1Char('/') + target.completeBaseName() +
                        QStringLiteral("-XXXXXX.part"));
    if (!part.open())
        throw notWritten(part.errorString(), path);
    const QString partName = part.fileName();
    part.close();

    const CNumericLocale cNumbers;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(partName).constData(), &options);
    if (!workbook)
        throw notWritten(QStringLiteral("The workbook cannot be started"), path);

    const QByteArray name = sheetName.toUtf8();
    const bool named = !sheetName.isEmpty() && workbook_validate_sheet_name(workbook, name.constData()) == LXW_NO_ERROR;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, named ? name.constData() : nullptr);
    if (!sheet) {
        workbook_close(workbook);
        throw notWritten(QStringLiteral("The worksheet cannot be added"), path);
    }

    // The formats: the header's, one per number of decimals shown, and the
    // program's forms of dates and times.
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* centred = workbook_add_format(workbook);  // a word for a picture, "Yes" or "No"
    format_set_align(centred, LXW_ALIGN_CENTER);
    std::vector<lxw_format*> decimalFormats;
    const auto decimalFormat = [&](int decimals) {
        decimals = std::min(decimals, 15);
        while (static_cast<int>(decimalFormats.size()) <= decimals) {
            const int d = static_cast<int>(decimalFormats.size());
            lxw_format* f = workbook_add_format(workbook);
            const std::string code = d == 0 ? std::string("0") : "0." + std::string(static_cast<std::size_t>(d), '0');
            format_set_num_format(f, code.c_str());
            decimalFormats.push_back(f);
        }
        return decimalFormats[static_cast<std::size_t>(decimals)];
    };
    const auto formatOf = [&](const char* code) {
        lxw_format* f = workbook_add_format(workbook);
        format_set_num_format(f, code);
        return f;
    };
    lxw_format* dateFormat = formatOf("yyyy/mm/dd");
    lxw_format* timeFormat = formatOf("hh:mm:ss");
    lxw_format* shortTimeFormat = formatOf("hh:mm");
    lxw_format* dateTimeFormat = formatOf("yyyy/mm/dd hh:mm:ss");

    // Rows are written in order (the workbook keeps only the current row in
    // memory); a cell the worksheet cannot hold is skipped.
    const int columns = std::max(0, colCount - 1);
    std::vector<double> widths(static_cast<std::size_t>(columns), 0.0);
    std::string utf8;
    for (int r = 0; r < rowCount; ++r) {
        if (progress && r % 2000 == 0 && !progress->advance(r)) {
            workbook_close(workbook);
            throw Cancelled{};  // the partial file goes with its temporary name
        }
        for (int c = 0; c < columns; ++c) {
            const QVariant own = r == 0 ? QVariant() : grid.data(grid.index(r - 1, c), kWorkbookTextRole);
            QString text = own.isValid() ? own.toString() : workbookCellText(grid, r, c);
            if (c == 1)
                text = dateCellText(text);
            if (text.isEmpty())
                continue;
            // Bold letters are about a tenth wider.
            auto& width = widths[static_cast<std::size_t>(c)];
            width = std::max(width, r == 0 ? std::ceil(fittedWidth(text) * 1.1) : fittedWidth(text));
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            const auto number = r == 0 ? std::nullopt : numberCellValue(text);
            const auto when = r == 0 || number ? std::nullopt : dateTimeCellValue(text);
            if (number) {
                const auto decimals = shownDecimals(text);
                worksheet_write_number(sheet, row, col, *number, decimals ? decimalFormat(*decimals) : nullptr);
            } else if (when) {
                lxw_datetime value{};
                if (when->date.isValid()) {
                    value.year = when->date.year();
                    value.month = when->date.month();
                    value.day = when->date.day();
                }
                if (when->time.isValid()) {
                    value.hour = when->time.hour();
                    value.min = when->time.minute();
                    value.sec = when->time.second();
                }
                lxw_format* shown = !when->time.isValid()  ? dateFormat
                                    : when->date.isValid() ? dateTimeFormat
                                                           : (when->seconds ? timeFormat : shortTimeFormat);
                worksheet_write_datetime(sheet, row, col, &value, shown);
            } else {
                utf8 = text.toStdString();
                worksheet_write_string(sheet, row, col, utf8.c_str(),
                                       r == 0          ? bold
                                       : own.isValid() ? centred
                                                       : nullptr);
            }
        }
    }
    // The header stays in view; printed on A4 landscape (paper 9), as wide as
    // one page, the header on every page.
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, 9);
    // One page wide while the print stays legible (at least half size: the
    // datasheet is, at about 80 %); a sheet wider than that (many computed
    // columns) is printed at half size over several pages, its first column
    // repeated on each.
    double pixels = 0;
    for (const double width : widths)
        pixels += width > 0 ? 7 * width + 5 : 64;
    const bool oneWide = pixels <= 2 * kPrintablePixels;
    if (oneWide)
        worksheet_fit_to_pages(sheet, 1, 0);
    else
        worksheet_set_print_scale(sheet, 50);
    // The rows (and columns) repeated on every page name the sheet in
    // quotes: a name such as "150361001" is not read as a sheet's name
    // without them (the library's own way leaves them off).
    QString quoted = named ? sheetName : QStringLiteral("Sheet1");
    quoted = QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    const QByteArray titles = (quoted + QStringLiteral("!_xlnm.Print_Titles")).toUtf8();
    const QByteArray repeated = (QLatin1Char('=') + (oneWide ? QString() : quoted + QStringLiteral("!$A:$A,")) +
                                 quoted + QStringLiteral("!$1:$1"))
                                    .toUtf8();
    if (workbook_define_name(workbook, titles.constData(), repeated.constData()) != LXW_NO_ERROR)
        worksheet_repeat_rows(sheet, 0, 0);
    for (int c = 0; c < columns; ++c) {
        const double width = widths[static_cast<std::size_t>(c)];
        if (width > 0)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
    }

    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        throw notWritten(QString::fromUtf8(lxw_strerror(closed)), path);

    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(partName).toStdString(), QFile::encodeName(path).toStdString(), ec);
    if (ec)
        throw notWritten(QString::fromStdString(ec.message()), path);
    // The temporary name was the owner's alone; the workbook is an ordinary file.
    setUsualPermissions(path);
}

void FlexGridToExcel(AppState& s, const QAbstractItemModel& grid, int rowCount, int colCount,
                     [[maybe_unused]] int option, const QString& sheetName) {
    const QString path = s.dataFile(kGridWorkbookName);
    try {
        const auto task = beginProgress(s.progress,
                                        QStringLiteral("Exporting ") + QString::number(rowCount) +
                                            QStringLiteral(" rows to ") + kGridWorkbookName + QStringLiteral(" …"),
                                        rowCount);
        writeGridWorkbook(grid, rowCount, colCount, sheetName, path, task.get());
    } catch (const Cancelled&) {
        return;  // nothing was written, as the user asked
    } catch (const std::exception& e) {
        s.prompts->MsgBox(QStringLiteral("The spreadsheet file ") + QDir::toNativeSeparators(path) +
                              QStringLiteral(" could not be written.") + vbCrLf +
                              QStringLiteral("If it is open in another program, close it there and export again."),
                          Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
        LogError(s, e, QStringLiteral(" Module1_FlexGridToExcel"));
        return;
    }
    openWrittenFile(*s.shell, *s.prompts, path);
}

}  // namespace rv
