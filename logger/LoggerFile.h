#pragma once
// Logger ("slug") files: one reading per line, sixteen comma-separated
// columns, no heading line, everything read as text.
//
//   column 1      date and time of the reading (layout chosen on import)
//   columns 2-4   logger id, type id, sensor number (shown only)
//   column 5      temperature
//   columns 6-15  channel values, "." as decimal point
//   column 16     not used

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

struct AppState;

inline constexpr int kLoggerColumns = 16;

// The lines of a logger file in file order, each as sixteen text fields. A
// field the line does not have, or an empty one, is null. The text of all
// fields is kept in one pool so that a file of 100,000 lines stays small.
class LoggerTable {
public:
    int rowCount() const { return static_cast<int>(spans_.size() / kLoggerColumns); }
    bool isNull(int row, int column) const { return span(row, column).length < 0; }
    // The field as text; empty for a null field.
    QString text(int row, int column) const;
    // The field as UTF-8; empty for a null field.
    std::string_view utf8(int row, int column) const {
        const Span& s = span(row, column);
        return s.length < 0 ? std::string_view() : std::string_view(pool_.data() + s.offset, s.length);
    }

    // Building a table: fields of the row being added, then endRow().
    void addField(std::string_view text);
    void addNull();
    void endRow();  // the fields not given are null
    void reserve(std::size_t rows, std::size_t textBytes);

private:
    struct Span {
        std::uint32_t offset = 0;
        std::int32_t length = -1;  // -1: null
    };
    const Span& span(int row, int column) const {
        return spans_[static_cast<std::size_t>(row) * kLoggerColumns + static_cast<std::size_t>(column)];
    }
    std::string pool_;
    std::vector<Span> spans_;
    int fieldsInRow_ = 0;
};

// Reads the text of a logger file. The text may be UTF-8 (with or without a
// byte-order mark), UTF-16 with its byte-order mark, or else is taken as
// Latin-1. Lines end with CR LF, LF or CR; blank lines hold no reading and
// are passed over. Fields are separated by commas; blanks around a field are
// dropped; a field in double quotes may hold commas, and "" inside it stands
// for one quote (a quote left open ends with its line). Fields after the
// sixteenth are ignored.
LoggerTable readLoggerText(QByteArrayView bytes);

// The largest logger file read (the pool addresses its text with 32 bits).
inline constexpr qint64 kLoggerFileLimit = qint64(1) << 30;

// Reads a logger file; throws RvError when it cannot be read.
LoggerTable readLoggerFile(const QString& path);

// Replaces the logger rows of the state (SlugData) with the lines of `path`.
// NoSlugData is set when the file does not exist; a file that exists but
// cannot be read throws (the rows are then none).
void OpenSlugData(AppState& s, const QString& path);

}  // namespace rv
