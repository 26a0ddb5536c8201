/*
 * Turns the bytes of a logger file into a LoggerTable of sixteen text fields per line, and loads
 * one into the application state. The bytes are first brought to UTF-8: UTF-16 is recognised by
 * its mark, valid UTF-8 is kept, and anything else is read as Latin-1; byte-order marks inside the
 * text are then stripped. readLoggerText splits lines and comma-separated fields and feeds them to
 * the table through addField, addNull and endRow. The table keeps all field text in one string,
 * holding each field as an offset and a length, with length -1 for null. readLoggerFile reads a
 * whole file under a size limit, and OpenSlugData stores the result as SlugData.
 */
#include "logger/LoggerFile.h"

#include "app/AppState.h"
#include "platform/DataFolder.h"
#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace rv {

void LoggerTable::addField(std::string_view text) {
    // Empty text is stored as null, so isNull cannot tell an empty field from a missing one.
    if (text.empty()) {
        addNull();
        return;
    }
    Span s;
    // An offset, unlike a pointer, stays valid when pool_ grows and reallocates; the file size
    // limit keeps it within 32 bits.
    s.offset = static_cast<std::uint32_t>(pool_.size());
    s.length = static_cast<std::int32_t>(text.size());
    pool_.append(text);
    spans_.push_back(s);
    ++fieldsInRow_;
}

void LoggerTable::addNull() {
    spans_.push_back(Span{});
    ++fieldsInRow_;
}

// Pads the row to sixteen spans so that row r always starts at r * 16 in spans_. A row must not be
// given more than sixteen fields; readLoggerText drops the extra ones.
void LoggerTable::endRow() {
    while (fieldsInRow_ < kLoggerColumns)
        addNull();
    fieldsInRow_ = 0;
}

// Each field's text is a slice of the file's bytes, so a pool reserved at the text's size needs no
// further growth.
void LoggerTable::reserve(std::size_t rows, std::size_t textBytes) {
    spans_.reserve(rows * kLoggerColumns);
    pool_.reserve(textBytes);
}

QString LoggerTable::text(int row, int column) const {
    const std::string_view t = utf8(row, column);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            // A continuation byte (0x80 to 0xBF) in lead position, or a lead byte of 0xF8 or
            // above, is invalid.
            return false;
        }
        // The lead byte needs `more` continuation bytes after it, so fewer than more + 1 bytes
        // left means a cut-off sequence.
        if (end - p <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Example: C3 A9 gives cp = 0x03 << 6 | 0x29 = 0xE9, which is at least 0x80 and passes.
        // The overlong C0 80 gives 0, which is below 0x80 and fails.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

// The file's text as UTF-8: the bytes themselves when they already are,
// otherwise a converted copy kept in `owned`.
QByteArrayView asUtf8(QByteArrayView bytes, QByteArray& owned);

// The same without any byte-order mark inside it (two logger files joined
// into one): the mark is no text, so the grid and the append both read the
// line after it as written.
QByteArrayView asPlainUtf8(QByteArrayView raw, QByteArray& owned) {
    const QByteArrayView bytes = asUtf8(raw, owned);
    static const QByteArray mark("\xEF\xBB\xBF");
    // Without an inner mark no copy is made, and the view is returned as it is.
    if (bytes.indexOf(mark) < 0)
        return bytes;
    // bytes may view owned, so plain is copied out before owned is replaced.
    QByteArray plain = bytes.toByteArray();
    plain.replace(mark, QByteArray());
    owned = std::move(plain);
    return owned;
}

// The result views either the caller's bytes or owned, so both must outlive it.
QByteArrayView asUtf8(QByteArrayView bytes, QByteArray& owned) {
    const auto starts = [&](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < static_cast<qsizetype>(mark.size()))
            return false;
        qsizetype i = 0;
        for (const unsigned char m : mark)
            if (static_cast<unsigned char>(bytes[i++]) != m)
                return false;
        return true;
    };
    // Either UTF-16 mark is accepted; the decoder takes the byte order from the mark.
    if (starts({0xFF, 0xFE}) || starts({0xFE, 0xFF})) {
        QStringDecoder utf16(QStringConverter::Utf16);  // reads and drops the byte-order mark
        const QString text = utf16(bytes);
        owned = text.toUtf8();
        return owned;
    }
    // A leading UTF-8 mark is dropped by slicing the view, without a copy.
    if (starts({0xEF, 0xBB, 0xBF}))
        bytes = bytes.sliced(3);
    if (isUtf8(bytes))
        return bytes;
    // Latin-1 maps every byte to one character, so this last case cannot fail; for example, byte
    // E9 becomes the two bytes C3 A9.
    owned = QString::fromLatin1(bytes).toUtf8();
    return owned;
}

}  // namespace

LoggerTable readLoggerText(QByteArrayView raw) {
    QByteArray owned;
    const QByteArrayView bytes = asPlainUtf8(raw, owned);
    const char* data = bytes.data();
    const std::size_t n = static_cast<std::size_t>(bytes.size());

    LoggerTable table;
    // Starts at one to count a last line without '\n'. Lines ended by CR alone are not counted,
    // which only makes the reserve smaller.
    std::size_t lines = 1;
    for (std::size_t i = 0; i < n; ++i)
        lines += data[i] == '\n' ? 1 : 0;
    table.reserve(lines, n);

    std::string quoted;  // a quoted field's text, its doubled quotes undone
    std::size_t i = 0;
    while (i < n) {
        // One line: [i, end).
        std::size_t end = i;
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        std::size_t next = end;
        // Example: "a\r\nb" ends the first line at 1, and the next line starts at 3. In "a\r\rb"
        // each CR is a line end of its own, so the empty line between them is skipped as blank.
        if (next < n && data[next] == '\r')
            ++next;
        // A '\n' is taken only as the line's own end or right after its '\r', so "\n\r" makes two
        // line ends.
        if (next < n && data[next] == '\n' && (next == end || data[end] == '\r'))
            ++next;
        // next equals end only when end has reached n.
        if (next == end)  // the last line, without a line end
            next = n;

        // A line that is empty or holds only blanks and tabs adds no row, so rows follow readings,
        // not file lines.
        bool blank = true;
        for (std::size_t k = i; k < end && blank; ++k)
            blank = isBlank(data[k]);
        if (!blank) {
            int column = 0;
            std::size_t p = i;
            while (true) {
                while (p < end && isBlank(data[p]))
                    ++p;
                std::string_view field;
                // Example: "say ""hi""",2 gives the fields say "hi" and 2. A quote left open takes
                // the rest of the line.
                if (p < end && data[p] == '"') {
                    quoted.clear();
                    ++p;
                    while (p < end) {
                        if (data[p] == '"') {
                            if (p + 1 < end && data[p + 1] == '"') {
                                quoted.push_back('"');
                                p += 2;
                                continue;
                            }
                            ++p;
                            break;
                        }
                        quoted.push_back(data[p++]);
                    }
                    // Anything between the closing quote and the comma belongs to the field.
                    const std::size_t restStart = p;
                    while (p < end && data[p] != ',')
                        ++p;
                    std::size_t restEnd = p;
                    while (restEnd > restStart && isBlank(data[restEnd - 1]))
                        --restEnd;
                    // Example: "a,b" x , gives the field a,b x: the blank after the closing quote
                    // stays, while the trailing ones go.
                    quoted.append(data + restStart, restEnd - restStart);
                    // field views quoted, which stays untouched until addField has copied it into
                    // the pool.
                    field = quoted;
                } else {
                    const std::size_t start = p;
                    while (p < end && data[p] != ',')
                        ++p;
                    std::size_t stop = p;
                    while (stop > start && isBlank(data[stop - 1]))
                        --stop;
                    field = std::string_view(data + start, stop - start);
                }
                // Columns past the sixteenth are still parsed to find the line's end, but are
                // dropped.
                if (column < kLoggerColumns)
                    table.addField(field);
                ++column;
                if (p >= end)
                    break;
                // After a trailing comma, the next pass finds p at end and adds one empty field,
                // which is stored as null.
                ++p;  // the comma
            }
            table.endRow();
        }
        i = next;
    }
    return table;
}

LoggerTable readLoggerFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RvError(err::PermissionDenied,
                      QStringLiteral("The logger file %1 cannot be read: %2").arg(path, file.errorString()));
    // Checked before readAll so an oversized file is never loaded; the limit keeps pool offsets
    // and lengths within their 32 bits.
    if (file.size() > kLoggerFileLimit)
        throw RvError(err::PermissionDenied,
                      QStringLiteral("The logger file %1 is too large to be a logger file").arg(path));
    const QByteArray bytes = file.readAll();
    // A failure during readAll shows only in error(), so it is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        throw RvError(err::PermissionDenied,
                      QStringLiteral("The logger file %1 cannot be read: %2").arg(path, file.errorString()));
    return readLoggerText(bytes);
}

void OpenSlugData(AppState& s, const QString& path) {
    // Cleared first, so a throw from readLoggerFile leaves no rows from an earlier file;
    // NoSlugData has already been set false by then.
    s.SlugData.reset();
    if (!FileExists(path)) {
        s.NoSlugData = true;
        return;
    }
    s.NoSlugData = false;
    s.SlugData = std::make_shared<const LoggerTable>(readLoggerFile(path));
}

}  // namespace rv
