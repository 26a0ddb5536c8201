/*
 * Presents a shared LoggerTable as a Qt table model for the import window. The sixteenth column
 * shows each row's append mark as an icon instead of its file text. setRows resets the model with
 * new rows and marks. setMarks replaces the preselection while keeping the choices that setMarked
 * records in byHand_. The Qt overrides read the table in place, without copying its text.
 */
#include "logger/LoggerGridModel.h"

#include "logger/LoggerFile.h"

#include <QStyle>

#include <algorithm>
#include <array>

namespace rv {

// Both icons are loaded once, and the same two are returned for every mark cell.
LoggerGridModel::LoggerGridModel(QObject* parent)
    : QAbstractTableModel(parent), on_(QStringLiteral(":/icons/x_on.svg")), off_(QStringLiteral(":/icons/x_off.svg")) {}

QString LoggerGridModel::heading(int column) {
    static const std::array<const char*, kLoggerColumns> headings = {"Reading Date & Time",
                                                                     "SLUG ID",
                                                                     "Type ID",
                                                                     "SensorNo",
                                                                     "ChannelT",
                                                                     "Channel1",
                                                                     "Channel2",
                                                                     "Channel3",
                                                                     "Channel4",
                                                                     "Channel5",
                                                                     "Channel6",
                                                                     "Channel7",
                                                                     "Channel8",
                                                                     "Channel9",
                                                                     "Channel10",
                                                                     "Append"};
    // A column out of range gets an empty heading rather than an index past the array.
    if (column < 0 || column >= kLoggerColumns)
        return {};
    return QString::fromLatin1(headings[static_cast<std::size_t>(column)]);
}

void LoggerGridModel::setRows(std::shared_ptr<const LoggerTable> rows, std::vector<char> marks) {
    beginResetModel();
    rows_ = std::move(rows);
    marks_ = std::move(marks);
    // The marks are fitted to the row count: cut when longer, padded with unmarked rows when
    // shorter; no rows leaves them empty.
    marks_.resize(static_cast<std::size_t>(rows_ ? rows_->rowCount() : 0), 0);
    // Hand choices belong to the previous rows, so all of them are forgotten.
    byHand_.assign(marks_.size(), 0);
    endResetModel();
}

// Example: byHand_ of 0, 1, 2 and new marks of 1, 0, 1 give 1, 1, 0. The first row follows the
// preselection, and the other two keep the hand choice.
void LoggerGridModel::setMarks(std::vector<char> marks) {
    // The new marks are fitted to the current rows so that byHand_ can be read at the same index.
    marks.resize(marks_.size(), 0);
    for (std::size_t r = 0; r < marks.size(); ++r)
        if (byHand_[r] != 0)
            marks[r] = byHand_[r] == 1 ? 1 : 0;
    marks_ = std::move(marks);
    // The rows stay the same, so only the mark column is announced as changed instead of resetting
    // the model.
    if (!marks_.empty())
        emit dataChanged(index(0, kMarkColumn), index(rowCount() - 1, kMarkColumn));
}

void LoggerGridModel::clear() { setRows(nullptr, {}); }

void LoggerGridModel::setMarked(int row, bool on) {
    // A row out of range is ignored.
    if (row < 0 || row >= rowCount())
        return;
    marks_[static_cast<std::size_t>(row)] = on ? 1 : 0;
    // 2 records an unmark by hand, which differs from 0, so a later setMarks cannot mark the row
    // again.
    byHand_[static_cast<std::size_t>(row)] = on ? 1 : 2;
    const QModelIndex cell = index(row, kMarkColumn);
    emit dataChanged(cell, cell);
}

int LoggerGridModel::markedCount() const {
    return static_cast<int>(std::count_if(marks_.begin(), marks_.end(), [](char m) { return m != 0; }));
}

int LoggerGridModel::rowCount(const QModelIndex& parent) const {
    // Rows form a flat table: a valid parent, or no table at all, has no rows.
    return parent.isValid() || !rows_ ? 0 : rows_->rowCount();
}

int LoggerGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // An empty model keeps one column so that the header can show "No Readings".
    return rowCount() > 0 ? kLoggerColumns : 1;
}

QVariant LoggerGridModel::data(const QModelIndex& index, int role) const {
    // This also covers the empty model, where rows_ may be null and rowCount() is 0.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    // File column sixteen is not used, so its cell carries the mark's icon and tooltip instead of
    // text.
    if (column == kMarkColumn) {
        const bool on = isMarked(row);
        switch (role) {
        case Qt::DecorationRole:
            return on ? on_ : off_;
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return on ? QStringLiteral("Marked for appending") : QStringLiteral("Not marked");
        default:
            return {};
        }
    }
    // The tooltip repeats the cell text, so a field cut off by a narrow column can still be read
    // in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return rows_->text(row, column);
    return {};
}

QVariant LoggerGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (rowCount() == 0)
        return section == 0 ? QVariant(QStringLiteral("No Readings")) : QVariant();
    return heading(section);
}

Qt::ItemFlags LoggerGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No cell is editable or checkable through the model; marks change only through setMarked and
    // setMarks.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace rv
