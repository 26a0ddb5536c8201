#include "readings/DatasheetModel.h"

#include "platform/Errors.h"
#include "store/ReadingTable.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace rv {

using namespace datasheet;

DatasheetModel::DatasheetModel(QObject* parent) : QAbstractTableModel(parent) {}

const QIcon& DatasheetModel::flagIcon(bool shown) const {
    if (onIcon_.isNull()) {
        onIcon_ = QIcon(QStringLiteral(":/icons/x_on.svg"));
        offIcon_ = QIcon(QStringLiteral(":/icons/x_off.svg"));
    }
    return shown ? onIcon_ : offIcon_;
}

void DatasheetModel::clear() {
    loaded_ = false;
    noReadings_ = false;
    tableName_.clear();
    columnNames_.clear();
    bookmarks_.clear();
    refs_.clear();
    pool_.clear();
    flags_.clear();
    edits_.clear();
}

void DatasheetModel::load(SQLite::Database& db, const QString& id) {
    beginResetModel();
    clear();
    try {
        // The grid's columns are the table's first eleven, whatever their names.
        const QStringList all = readingColumnNames(db, id);
        if (all.size() < kColumns)
            throw RvError(err::ItemNotFound, QStringLiteral("The reading table has fewer than eleven columns."));
        const QStringList names = all.mid(0, kColumns);
        DatasheetRowsQuery rows(db, id, names);
        tableName_ = id;
        columnNames_ = names;
        while (rows.executeStep()) {
            bookmarks_.push_back(rows.getColumn(0).getInt64());
            for (int c = 0; c < kTextColumns; ++c) {
                const SQLite::Column value = rows.getColumn(c + 1);
                TextRef r;
                if (!value.isNull()) {
                    const char* text = value.getText();  // numbers as the database writes them
                    const int bytes = value.getBytes();
                    r.offset = static_cast<std::uint32_t>(pool_.size());
                    r.length = static_cast<std::uint32_t>(bytes);
                    pool_.append(text, static_cast<std::size_t>(bytes));
                }
                refs_.push_back(r);
            }
            const QVariant spatial = columnValue(rows, kSpatialColumn + 1);
            std::uint8_t bits = 0;
            if (flagShown(columnValue(rows, kTemporalColumn + 1)))
                bits |= TemporalShown;
            if (flagShown(spatial))
                bits |= SpatialShown;
            if (spatial.isNull())
                bits |= SpatialTextBlank;
            flags_.push_back(bits);
        }
        noReadings_ = bookmarks_.empty();
        loaded_ = true;
    } catch (...) {
        clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

QString DatasheetModel::storedText(int row, int column) const {
    const TextRef& r = ref(row, column);
    if (r.length == kNull || r.length == 0)
        return {};
    return QString::fromUtf8(pool_.data() + r.offset, static_cast<qsizetype>(r.length));
}

QString DatasheetModel::text(int row, int column) const {
    if (!edits_.isEmpty()) {
        const auto it = edits_.constFind(key(row, column));
        if (it != edits_.cend())
            return it.value();
    }
    return storedText(row, column);
}

QVariant DatasheetModel::original(int row, int column) const {
    if (ref(row, column).length == kNull)
        return {};
    return storedText(row, column);
}

void DatasheetModel::setText(int row, int column, const QString& text) {
    if (text == this->text(row, column))
        return;
    if (text == storedText(row, column))
        edits_.remove(key(row, column));
    else
        edits_.insert(key(row, column), text);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

bool DatasheetModel::edited(int row, int column) const { return edits_.contains(key(row, column)); }

std::optional<Cell> DatasheetModel::firstUnstorableEdit() const {
    std::optional<Cell> first;
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
        if (isStorableChannelText(it.value()))
            continue;
        const Cell cell{static_cast<int>(it.key() / 16U), static_cast<int>(it.key() % 16U)};
        if (!first || cell.row < first->row || (cell.row == first->row && cell.column < first->column))
            first = cell;
    }
    return first;
}

bool DatasheetModel::flag(int row, int column) const {
    const std::uint8_t bits = flags_[static_cast<std::size_t>(row)];
    return (bits & (column == kTemporalColumn ? TemporalShown : SpatialShown)) != 0;
}

void DatasheetModel::switchFlag(int row, int column) {
    if (!isFlagColumn(column))
        return;
    std::uint8_t& bits = flags_[static_cast<std::size_t>(row)];
    bits ^= column == kTemporalColumn ? TemporalShown : SpatialShown;
    if (column == kSpatialColumn)
        bits &= static_cast<std::uint8_t>(~SpatialTextBlank);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::DecorationRole, FlagRole});
}

int DatasheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : readingCount(); }

int DatasheetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !loaded_)
        return 0;
    return noReadings_ ? 1 : kColumns;
}

QVariant DatasheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= readingCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column < kTextColumns)
            return text(row, column);
        if (column == kSpatialColumn && !(flags_[static_cast<std::size_t>(row)] & SpatialTextBlank))
            return flagText(flag(row, column));
        return {};
    case Qt::DecorationRole:
        if (isFlagColumn(column))
            return flagIcon(flag(row, column));
        return {};
    case FlagRole:
        if (isFlagColumn(column))
            return flag(row, column);
        return {};
    default:
        return {};
    }
}

QVariant DatasheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (noReadings_)
        return section == 0 ? QVariant(QStringLiteral("No Readings")) : QVariant();
    return headerText(section);
}

Qt::ItemFlags DatasheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool PopulateFlexGrid(DatasheetModel& grid, SQLite::Database& db, const QString& id) {
    try {
        grid.load(db, id);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace rv
