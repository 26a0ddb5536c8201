/*
 * A table model over one sensor's reading table that keeps only a few pages of rows in memory and
 * lays pending changes over them. load records the first eleven column names, a prepared row query
 * and the rowids in date order. Rows are then read a page at a time on demand, and the least used
 * page is dropped when too many are kept. Text edits and flag switches live in separate maps.
 * keepShown remembers what a row held when it was first changed, so changeSinceShown can tell
 * which columns were altered in the table since then, and rowsToWrite gathers the rows that need
 * storing.
 */
#include "readings/DatasheetModel.h"

#include "reports/GridExport.h"

#include "platform/Errors.h"
#include "store/PageCache.h"
#include "store/ReadingTable.h"

#include <QSet>

#include <algorithm>

namespace rv {

using namespace datasheet;

DatasheetModel::DatasheetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasheetModel::~DatasheetModel() = default;

const QIcon& DatasheetModel::flagIcon(bool shown) const {
    // Both icons are loaded together on first use, so testing one for null is enough.
    if (onIcon_.isNull()) {
        onIcon_ = QIcon(QStringLiteral(":/icons/x_on.svg"));
        offIcon_ = QIcon(QStringLiteral(":/icons/x_off.svg"));
    }
    return shown ? onIcon_ : offIcon_;
}

// Empties the model without beginning or ending a reset; callers wrap it in one themselves.
void DatasheetModel::clear() {
    loaded_ = false;
    noReadings_ = false;
    tableName_.clear();
    columnNames_.clear();
    bookmarks_.clear();
    rows_.reset();
    db_ = nullptr;
    pages_.clear();
    edits_.clear();
    switched_.clear();
    shown_.clear();
}

void DatasheetModel::load(Database& db, const QString& id) {
    beginResetModel();
    clear();
    try {
        // The grid's columns are the table's first eleven, whatever their names.
        const QStringList all = readingColumnNames(db, id);
        // A table with fewer columns throws, and the catch below empties the model and finishes
        // the reset before passing the error on.
        if (all.size() < kColumns)
            throw RvError(err::ItemNotFound, QStringLiteral("The reading table has fewer than eleven columns."));
        columnNames_ = all.mid(0, kColumns);
        rows_ = std::make_unique<DatasheetRowsQuery>(db, id, columnNames_);
        bookmarks_ = readRowidsInDateOrder(db, id);
        db_ = &db;
        tableName_ = id;
        // An empty table still counts as loaded; the grid then shows a single column headed No
        // Readings.
        noReadings_ = bookmarks_.empty();
        loaded_ = true;
    } catch (...) {
        clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

const DatasheetModel::Page& DatasheetModel::pageOf(int row) const {
    // Pages hold kPageRows consecutive rows, and row / kPageRows picks the page. A missing page
    // first evicts the least used one to stay within kKeptPages, then is read. Every access stamps
    // the page with a rising clock, so eviction can find the one used longest ago.
    const int index = row / kPageRows;
    auto found = pages_.find(index);
    if (found == pages_.end()) {
        dropLeastUsedPage(pages_, kKeptPages);
        found = pages_.emplace(index, Page{}).first;
        readPage(index * kPageRows, found->second);
    }
    found->second.used = ++pageClock_;
    return found->second;
}

// Reads the cells of the rows from `first` on. Readings stored in date order
// have neighbouring rowids: a page is then one short range of the table;
// otherwise each row is read by its rowid. A row no longer in the table
// reads as empty.
void DatasheetModel::readPage(int first, Page& page) const {
    // The last page may be short: when first is readingCount − 3, count is 3. Each slot starts
    // with a default reference, both flags shown and the spatial text blank, and a row missing
    // from the table keeps that.
    const int count = std::min(kPageRows, readingCount() - first);
    page.refs.assign(static_cast<std::size_t>(count) * kTextColumns, TextRef{});
    page.flags.assign(static_cast<std::size_t>(count), TemporalShown | SpatialShown | SpatialTextBlank);
    page.pool.clear();
    page.versions.clear();
    if (count <= 0 || !rows_)
        return;
    // A query column beyond the eleven plus the rowid holds a row version, which is read from
    // position kColumns + 1.
    const bool versioned = rows_->columnCount() > kColumns + 1;
    if (versioned)
        page.versions.assign(static_cast<std::size_t>(count), -1);
    const auto begin = bookmarks_.begin() + first;
    const auto [low, high] = std::minmax_element(begin, begin + count);
    std::vector<std::pair<std::int64_t, int>> wanted;  // rowid → row in the page, sorted
    wanted.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r)
        wanted.emplace_back(begin[r], r);
    std::sort(wanted.begin(), wanted.end());

    // Each non-NULL cell is appended to one text pool per page and referred to by offset and
    // length; NULL cells keep their default reference.
    const auto readRow = [&](int r) {
        for (int c = 0; c < kTextColumns; ++c) {
            const int col = c + 1;
            if (rows_->isNull(col))
                continue;
            const std::string_view text = rows_->text(col);  // numbers as the database writes them
            TextRef& ref = page.refs[static_cast<std::size_t>(r) * kTextColumns + static_cast<std::size_t>(c)];
            ref.offset = static_cast<std::uint32_t>(page.pool.size());
            ref.length = static_cast<std::uint32_t>(text.size());
            page.pool.append(text.data(), text.size());
        }
        page.flags[static_cast<std::size_t>(r)] = flagBitsOf(*rows_);
        if (versioned)
            page.versions[static_cast<std::size_t>(r)] = rows_->integer(kColumns + 1);
    };
    const auto rowOf = [&](std::int64_t rowid) {
        const auto it = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(rowid, 0));
        return it != wanted.end() && it->first == rowid ? it->second : -1;
    };
    // When the page's rowids span less than four times its row count, one range query reads them
    // all, and rows in between that are not wanted are skipped by rowOf. For example, 100 rows
    // with rowids 1000..1150 need one query, while rowids spread over many thousands get one query
    // per row.
    const bool range = *high - *low < 4 * static_cast<std::int64_t>(count);
    const auto readRange = [&](std::int64_t from, std::int64_t to) {
        rows_->reset();
        rows_->bind(1, from);
        rows_->bind(2, to);
        while (rows_->step())
            if (const int r = rowOf(rows_->integer(0)); r >= 0)
                readRow(r);
    };
    if (range) {
        readRange(*low, *high);
    } else {
        for (const auto& [rowid, r] : wanted)
            readRange(rowid, rowid);
    }
    // The shared statement is reset after each use, so no read is left open between calls.
    rows_->reset();
}

const DatasheetModel::TextRef& DatasheetModel::Page::ref(int row, int column) const {
    // row is the model row; row % kPageRows gives its place within the page.
    return refs[static_cast<std::size_t>(row % kPageRows) * kTextColumns + static_cast<std::size_t>(column)];
}

const DatasheetModel::TextRef& DatasheetModel::ref(int row, int column) const { return pageOf(row).ref(row, column); }

std::uint8_t DatasheetModel::storedFlags(int row) const {
    return pageOf(row).flags[static_cast<std::size_t>(row % kPageRows)];
}

std::uint8_t DatasheetModel::flagBits(int row) const {
    // A switched flag overrides the stored bits for that row.
    if (!switched_.isEmpty()) {
        const auto it = switched_.constFind(row);
        if (it != switched_.cend())
            return it.value();
    }
    return storedFlags(row);
}

QString DatasheetModel::storedText(int row, int column) const {
    const Page& page = pageOf(row);
    const TextRef& r = page.ref(row, column);
    // NULL and empty cells both read as an empty string here; original keeps them apart.
    if (r.length == kNull || r.length == 0)
        return {};
    return QString::fromUtf8(page.pool.data() + r.offset, static_cast<qsizetype>(r.length));
}

QString DatasheetModel::text(int row, int column) const {
    // A pending edit takes precedence over the stored text.
    if (!edits_.isEmpty()) {
        const auto it = edits_.constFind(key(row, column));
        if (it != edits_.cend())
            return it.value();
    }
    return storedText(row, column);
}

// Returns a null QVariant for a NULL cell and the stored text otherwise, so changeSinceShown can
// tell NULL from empty.
QVariant DatasheetModel::original(int row, int column) const {
    if (ref(row, column).length == kNull)
        return {};
    return storedText(row, column);
}

// Each flag value is read as an integer when stored as one and as text otherwise, and flagShown
// decides whether it is on. SpatialTextBlank records a NULL spatial value, for which the grid
// shows no Yes/No text.
std::uint8_t DatasheetModel::flagBitsOf(const SqlStatement& row) {
    const auto flagValue = [&](int col) {
        if (row.isNull(col))
            return QVariant();
        if (row.type(col) == ValueType::Integer)
            return QVariant(static_cast<qlonglong>(row.integer(col)));
        return QVariant(QString::fromUtf8(row.text(col)));
    };
    std::uint8_t bits = 0;
    if (flagShown(flagValue(kTemporalColumn + 1)))
        bits |= TemporalShown;
    const QVariant spatial = flagValue(kSpatialColumn + 1);
    if (flagShown(spatial))
        bits |= SpatialShown;
    if (spatial.isNull())
        bits |= SpatialTextBlank;
    return bits;
}

void DatasheetModel::keepShown(int row) {
    // The baseline is recorded once, before a row's first change, so later edits and switches do
    // not move what changeSinceShown compares against.
    if (shown_.contains(row))
        return;
    Shown shown;
    const Page& page = pageOf(row);
    if (!page.versions.empty())
        shown.version = page.versions[static_cast<std::size_t>(row % kPageRows)];
    for (int c = 0; c < kTextColumns; ++c)
        shown.texts[static_cast<std::size_t>(c)] = original(row, c);
    shown.flags = storedFlags(row);
    shown_.insert(row, shown);
}

std::optional<std::int64_t> DatasheetModel::shownVersion(int row) const {
    const auto it = shown_.constFind(row);
    if (it != shown_.cend())
        return it->version;
    const Page& page = pageOf(row);
    if (page.versions.empty())
        return std::nullopt;
    return page.versions[static_cast<std::size_t>(row % kPageRows)];
}

// Re-reads the row by its rowid and lists every column whose value now differs from the baseline.
// The baseline is keepShown's snapshot, or the page's stored values for a row never changed. A row
// that no longer reads back gives an empty list with true as the last argument.
RecordChanged DatasheetModel::changeSinceShown(int row) const {
    Shown shown;
    if (const auto it = shown_.constFind(row); it != shown_.cend()) {
        shown = *it;
    } else {
        for (int c = 0; c < kTextColumns; ++c)
            shown.texts[static_cast<std::size_t>(c)] = original(row, c);
        shown.flags = storedFlags(row);
    }
    const auto rowid = static_cast<std::int64_t>(bookmark(row));
    rows_->reset();
    rows_->bind(1, rowid);
    rows_->bind(2, rowid);
    if (!rows_->step()) {
        rows_->reset();
        return RecordChanged(QString(), {}, true);
    }
    QStringList columns;
    for (int c = 0; c < kTextColumns; ++c) {
        const QVariant now = rows_->isNull(c + 1) ? QVariant() : QVariant(QString::fromUtf8(rows_->text(c + 1)));
        if (now != shown.texts[static_cast<std::size_t>(c)])
            columns << columnNames_[c];
    }
    const std::uint8_t flags = flagBitsOf(*rows_);
    if ((flags & TemporalShown) != (shown.flags & TemporalShown))
        columns << columnNames_[kTemporalColumn];
    // Spatial also counts as changed when only its blank state differs, for example when a NULL
    // has become a stored value that shows the same way.
    if ((flags & (SpatialShown | SpatialTextBlank)) != (shown.flags & (SpatialShown | SpatialTextBlank)))
        columns << columnNames_[kSpatialColumn];
    // The second column past the eleven and the rowid, when the query has it, supplies
    // RecordChanged's first argument.
    const QString by = rows_->columnCount() > kColumns + 2 ? rows_->string(kColumns + 2) : QString();
    rows_->reset();
    return RecordChanged(by, columns, false);
}

void DatasheetModel::setText(int row, int column, const QString& text) {
    if (text == this->text(row, column))
        return;
    keepShown(row);
    // Typing back the stored text drops the edit, so rowsToWrite stops listing the row for that
    // cell, although the baseline kept above stays.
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
        // Keys are decoded as row × 16 + column, so key 35 is row 2, column 3.
        const Cell cell{static_cast<int>(it.key() / 16U), static_cast<int>(it.key() % 16U)};
        // Keeps the earliest cell by row, then column, whatever order the hash yields.
        if (!first || cell.row < first->row || (cell.row == first->row && cell.column < first->column))
            first = cell;
    }
    return first;
}

bool DatasheetModel::flag(int row, int column) const {
    return (flagBits(row) & (column == kTemporalColumn ? TemporalShown : SpatialShown)) != 0;
}

void DatasheetModel::switchFlag(int row, int column) {
    if (!isFlagColumn(column))
        return;
    keepShown(row);
    std::uint8_t bits = flagBits(row);
    bits ^= column == kTemporalColumn ? TemporalShown : SpatialShown;
    // Switching the spatial flag also clears its blank bit, so from then on the cell shows Yes/No
    // text.
    if (column == kSpatialColumn)
        bits &= static_cast<std::uint8_t>(~SpatialTextBlank);
    // Switching back to the stored bits drops the entry rather than keeping a switch that changes
    // nothing.
    if (bits == storedFlags(row))
        switched_.remove(row);
    else
        switched_.insert(row, bits);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::DecorationRole, FlagRole});
}

// Lists the rows whose rowids readUnsettledFlagRowids returns, plus every row with an edit or a
// switched flag, sorted with duplicates removed.
std::vector<int> DatasheetModel::rowsToWrite() const {
    std::vector<int> rows;
    if (db_ && columnNames_.size() == kColumns) {
        const std::vector<std::int64_t> unsettled =
            readUnsettledFlagRowids(*db_, tableName_, columnNames_[kTemporalColumn], columnNames_[kSpatialColumn]);
        if (!unsettled.empty()) {
            const QSet<std::int64_t> wanted(unsettled.begin(), unsettled.end());
            for (int r = 0; r < readingCount(); ++r)
                if (wanted.contains(bookmarks_[static_cast<std::size_t>(r)]))
                    rows.push_back(r);
        }
    }
    rows.reserve(rows.size() + static_cast<std::size_t>(edits_.size() + switched_.size()));
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it)
        rows.push_back(static_cast<int>(it.key() / 16U));
    for (auto it = switched_.cbegin(); it != switched_.cend(); ++it)
        rows.push_back(it.key());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int DatasheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : readingCount(); }

int DatasheetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !loaded_)
        return 0;
    // With no readings the grid has one column, which carries the No Readings header.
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
        // The spatial column shows its flag as text unless the stored value was NULL and has not
        // been switched.
        if (column == kSpatialColumn && !(flagBits(row) & SpatialTextBlank))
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
    case kWorkbookTextRole:
        // The workbook shows whether the reading feeds the graphs.
        if (isFlagColumn(column))
            return flag(row, column) ? QStringLiteral("Yes") : QStringLiteral("No");
        return {};
    default:
        return {};
    }
}

QVariant DatasheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == kColumnUnitRole && orientation == Qt::Horizontal && !noReadings_)
        return columnUnit(section);
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from 1.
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

// Loads the grid and reports failure as false instead of throwing; load has already emptied the
// grid by then.
bool PopulateFlexGrid(DatasheetModel& grid, Database& db, const QString& id) {
    try {
        grid.load(db, id);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace rv
