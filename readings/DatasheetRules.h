#pragma once
// The rules of the reading datasheet that need no window: its columns, their
// header texts and widths, what a keystroke does to a cell, where Tab goes,
// how a plot flag is shown, and which typed channel texts may be stored.

#include <QString>
#include <QVariant>

#include <optional>

namespace rv::datasheet {

// The grid's columns are the first eleven columns of a reading table, in order.
constexpr int kColumns = 11;
constexpr int kFirstChannelColumn = 3;  // ChannelT; Channel1 … Channel5 follow
constexpr int kLastChannelColumn = 8;
constexpr int kTemporalColumn = 9;  // picture only
constexpr int kSpatialColumn = 10;  // picture beside the flag's text

QString headerText(int column);
// The unit of a column's values: "°C" for the temperature, "mm" for the five
// channels, none for the others.
QString columnUnit(int column);

// A column's width in twips (1/1440 inch): 120 for each character of its
// trimmed header text, "DateTime Key" 2600; the PlotSpatial column keeps the
// grid's default width (nothing).
std::optional<int> columnTwips(int column);
int twipsToPixels(int twips, int dotsPerInch);

bool isChannelColumn(int column);
bool isFlagColumn(int column);

// What a keystroke (its character code: 8 Backspace, 9 Tab, else the typed
// character) does in a column.
enum class KeyAction {
    None,        // nothing happens
    Edited,      // the cell's text was changed (the grid has changed)
    NextCell,    // Tab: move to the next cell
    NotChannel,  // refused with message A: only channel data is editable
    NotNumber,   // refused with message B: channel data is numeric
};
// Applies the keystroke to `text` (a cell of `column`); text changes only
// when the result is Edited. As in every spreadsheet, the first character
// typed into a cell replaces its value (`replacing`), the next ones add to
// it; Backspace takes the last character off. A minus sign is taken as the
// first character of a value only.
KeyAction applyKey(int keyAscii, int column, QString& text, bool replacing = false);

QString notChannelMessage();
QString notNumberMessage();

struct Cell {
    int row = 0;
    int column = 0;
    bool operator==(const Cell&) const = default;
};
// Tab: one column right; from the last column to the first column of the next
// row; from the last cell of the last row back to the first cell.
Cell nextCell(Cell from, int rowCount, int columnCount);

// A flag shows "plotted" unless it is stored False (a null shows plotted).
bool flagShown(const QVariant& stored);
// The text the PlotSpatial column shows beside its picture.
QString flagText(bool shown);

// Whether a channel text left in the datasheet may be stored: empty, or a
// number written with "." as decimal point ("12.5", "12.", ".5", "-3.10").
bool isStorableChannelText(const QString& text);

}  // namespace rv::datasheet
