#pragma once
// The text rules of a logger import: reading a row's date and time in one
// of the three layouts, the preselection of one reading per interval, the
// stored text of a logger number, and the file-name check.

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class LoggerTable;

// The layout of the date in a logger file's first column; the time follows
// the date after a blank as hh:mm:ss.
enum class DateLayout {
    YearMonthDay,  // "YYYY/MM/DD"
    DayMonthYear,  // "DD/MM/YYYY"
    MonthDayYear,  // "MM/DD/YYYY"
};

// What a logger writes instead of the time when its clock was not set.
inline const QString kNoTimeMarker = QStringLiteral("2000/01/01 00:00:80");

// The date and time of a logger reading as the logger wrote it (wall-clock
// time, no time zone: a reading in the hour a clock is put forward is kept).
struct LoggerStamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    QDate date() const { return QDate(year, month, day); }
    QTime time() const { return QTime(hour, minute, second); }
    // Whole hours since a fixed day; the difference of two is the number of
    // hour boundaries between them.
    qint64 hourNumber() const { return date().toJulianDay() * 24 + hour; }
    friend bool operator==(const LoggerStamp&, const LoggerStamp&) = default;
};

// The date and time of a logger row's first column: the date in the given
// layout (a four-digit year, day and month of one or two digits, separated
// by "/", "-" or "."), then optionally blanks and the time as h:mm or
// h:mm:ss (midnight when there is none). Nothing when the text is not such
// a date and time, or names a day or time that does not exist ("2000/01/01
// 00:00:80", the logger's mark of a reading without a valid time, included).
std::optional<LoggerStamp> loggerStamp(std::string_view text, DateLayout layout);
std::optional<LoggerStamp> loggerStamp(const QString& text, DateLayout layout);

// The stored texts of a stamp, written into `out` (replacing its content):
// "yyyy/MM/dd" (ReadingDate), "HH:mm:ss" (ReadingTime), "yyyy-MM-dd HH:mm:ss"
// (FullDate), and the reading key "<sensor> yyyy/MM/dd HH:mm:ss".
void appendDateText(const LoggerStamp& t, std::string& out);
void appendTimeText(const LoggerStamp& t, std::string& out);
void appendFullDateText(const LoggerStamp& t, std::string& out);

// The layout's caption on the import window ("YYYY/MM/DD", …).
QString dateLayoutCaption(DateLayout layout);

// Whether a row's first column is the logger's mark of a reading without a
// valid time.
bool isNoTimeMarker(std::string_view text);

// How many rows' dates cannot be read in a layout (rows the logger marks
// "2000/01/01 00:00:80", without a valid time, are not counted).
int unreadableRows(const LoggerTable& rows, DateLayout layout);

// What the user must know about the chosen layout before appending: how many
// rows it cannot read, and which layout reads them all (or most); or, when
// it reads every row, that another layout does too (day and month cannot be
// told apart). Empty when there is nothing to say.
QString dateLayoutNote(const LoggerTable& rows, DateLayout chosen);

// The interval of the interval list: its leading number, rounded to whole hours.
int intervalHours(const QString& text);

// The rows preselected for appending, one flag per row: the first row whose
// date can be read, then every row at least `interval` hour boundaries after
// the last row marked (each time cut down to the whole hour). Rows whose date
// cannot be read are never marked and do not move the last marked time.
std::vector<char> intervalMarks(const LoggerTable& rows, DateLayout layout, int interval);

// A logger number as stored: the leading number of the field ("." as the
// decimal point, as leadingNumber reads it) rounded half away from zero to
// `decimals` places. Empty when the field is empty or does not begin with a
// number (a logger's "ERR" or "NaN" is no reading of 0).
QString loggerNumberText(const QString& field, int decimals);
// The same, appended to `out` as UTF-8.
void appendLoggerNumber(std::string_view field, int decimals, std::string& out);

// The number of channel columns a logger row brings for a sensor type: the
// type's first digit (6 for "61"), at most 10; 0 when it has none.
int loggerChannelCount(const QString& sensorType);

// Whether a chosen logger file is named for the sensor: exactly "<id>.txt",
// letter case included.
bool loggerFileNameMatches(const QString& path, const QString& instrumentId);

}  // namespace rv
