/*
 * Implements the datasheet rules declared in the header. Header texts come from a fixed table
 * indexed by column, and columnTwips derives its widths from those texts. applyKey edits a cell's
 * text one keystroke at a time and uses isChannelColumn to refuse the other columns.
 * isStorableChannelText then judges the text that is left when the grid is written back. The
 * functions keep no state, so they can be called in any order.
 */
#include "readings/DatasheetRules.h"

#include "platform/Prompts.h"

#include <array>

namespace rv::datasheet {

namespace {

// One entry per grid column, in the table's column order; the std::array size ties the count to
// kColumns.
const std::array<const char*, kColumns> kHeaders = {
    "DateTime Key", "ReadingDate", "R. Time",  "ChannelT",     "Channel1",    "Channel2",
    "Channel3",     "Channel4",    "Channel5", "PlotTemporal", "PlotSpatial",
};

}  // namespace

QString headerText(int column) {
    // Out-of-range columns give an empty text rather than indexing past the table.
    if (column < 0 || column >= kColumns)
        return {};
    return QString::fromLatin1(kHeaders[static_cast<std::size_t>(column)]);
}

QString columnUnit(int column) {
    if (column == kFirstChannelColumn)
        return QStringLiteral("°C");
    if (column > kFirstChannelColumn && column <= kLastChannelColumn)
        return QStringLiteral("mm");
    return {};
}

std::optional<int> columnTwips(int column) {
    if (column == 0)
        return 2600;
    // For example, "ReadingDate" has 11 characters, giving 1320 twips, and "PlotTemporal" has 12,
    // giving 1440. Column 10 falls through to nullopt.
    if (column > 0 && column <= kTemporalColumn)
        return 120 * static_cast<int>(headerText(column).trimmed().size());
    return std::nullopt;
}

// Adding 720, half of 1440, rounds to the nearest pixel. For example, 2600 twips at 120 dpi gives
// 312720 / 1440 = 217, where plain truncation would give 216.
int twipsToPixels(int twips, int dotsPerInch) { return (twips * dotsPerInch + 720) / 1440; }

bool isChannelColumn(int column) { return column >= kFirstChannelColumn && column <= kLastChannelColumn; }

bool isFlagColumn(int column) { return column == kTemporalColumn || column == kSpatialColumn; }

KeyAction applyKey(int keyAscii, int column, QString& text, bool replacing) {
    // Tab is handled before any column check, so it moves on from every column, flags included.
    if (keyAscii == 9)
        return KeyAction::NextCell;
    // The flags are switched by clicking their pictures; typed text there
    // would show but never be stored.
    if (!isChannelColumn(column))
        return keyAscii == 8 ? KeyAction::None : KeyAction::NotChannel;
    // Backspace on an empty channel cell still reports Edited while leaving the text empty.
    if (keyAscii == 8) {
        if (!text.isEmpty())
            text.chop(1);
        return KeyAction::Edited;
    }
    const bool digitOrPoint = (keyAscii >= '0' && keyAscii <= '9') || keyAscii == '.';
    // A minus sign is refused unless it starts a value. With "12" and replacing false, '-' gives
    // NotNumber. With replacing true, the text is cleared and becomes "-".
    if (keyAscii == '-' && !(replacing || text.isEmpty()))
        return KeyAction::NotNumber;
    // Points are appended without counting them, so "1.2.3" can be typed here. Only
    // isStorableChannelText rejects it.
    if (digitOrPoint || keyAscii == '-') {
        if (replacing)
            text.clear();
        text.append(QChar(keyAscii));
        return KeyAction::Edited;
    }
    return KeyAction::NotNumber;
}

QString notChannelMessage() {
    return QStringLiteral("Only Channel Data is editable in this datasheet") + vbCrLf +
           QStringLiteral("Please use the main form to change dates and times");
}

QString notNumberMessage() {
    return QStringLiteral("Channel Data must be a numeric value") + vbCrLf +
           QStringLiteral("Use the backspace key to delete, field accepts numeric values only");
}

Cell nextCell(Cell from, int rowCount, int columnCount) {
    if (from.column + 1 < columnCount)
        return {from.row, from.column + 1};
    if (from.row + 1 < rowCount)
        return {from.row + 1, 0};
    // Wraps to the first cell. With 3 rows and 11 columns, {2, 10} gives {0, 0}.
    return {0, 0};
}

bool flagShown(const QVariant& stored) {
    if (!stored.isValid() || stored.isNull())
        return true;
    bool ok = false;
    // Numbers, and bools read as numbers, count as shown when non-zero. Only other texts reach the
    // "False" comparison, so "false" hides the picture and "abc" shows it.
    const qlonglong n = stored.toLongLong(&ok);
    if (ok)
        return n != 0;
    const QString text = stored.toString().trimmed();
    return text.compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0;
}

QString flagText(bool shown) { return shown ? QStringLiteral("True") : QStringLiteral("False"); }

bool isStorableChannelText(const QString& text) {
    if (text.isEmpty())
        return true;
    // One leading minus is skipped. After it, only digits and a single point are allowed, and at
    // least one digit is required. So "-" and "." fail, "-.5" passes and "1.2.3" fails.
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

}  // namespace rv::datasheet
