/*
 * Runs a SELECT and keeps its result in memory as typed cells over one shared byte pool, or, for a
 * paged "SELECT * FROM …" over one table, keeps only the rowids and reads cells a page at a time
 * on demand. The parallel arrays of row identities and deleted marks, the rowid-to-row map, and
 * the view (visible rows) with its reverse map must stay in step, and every edit below updates
 * them together. A cursor moves over the view, and values set on the current or a new row wait in
 * the pending map until Update writes them by rowid, with a version check where the row has one.
 * Any move writes pending edits first, and Open must come before anything else.
 */
#include "store/Recordset.h"

#include "store/Columns.h"

#include "platform/Errors.h"
#include "store/PageCache.h"
#include "store/SqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace rv {

namespace {

// The name under which load prepends the rowid to the select list; that column is never listed as
// a field.
const QString kRowidAlias = QStringLiteral("__rv_rowid");

// The single table a SELECT reads from, or empty when it reads from more than one.
QString singleTableOf(const QString& sql) {
    // Matches FROM and then a name quoted with backticks, double quotes or brackets, or a bare
    // identifier; only one of the four groups captures. For example "SELECT * FROM [My Table]
    // WHERE a = 1" gives "My Table".
    static const QRegularExpression from(
        QStringLiteral(R"rx(\bFROM\s+(?:`([^`]+)`|"([^"]+)"|\[([^\]]+)\]|([A-Za-z_][A-Za-z0-9_]*)))rx"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(sql);
    if (!m.hasMatch())
        return {};
    // What follows the name: a leading comma (as in "FROM a, b") or a JOIN anywhere after it means
    // several tables, so the result is empty and the recordset is read-only.
    const QString rest = sql.mid(m.capturedEnd()).trimmed();
    static const QRegularExpression joins(QStringLiteral(R"(^,|\bJOIN\b)"), QRegularExpression::CaseInsensitiveOption);
    if (joins.match(rest).hasMatch())
        return {};
    for (int g = 1; g <= 4; ++g)
        if (!m.captured(g).isEmpty())
            return m.captured(g);
    return {};
}

// Only the first ten characters after trimming are read, so a date followed by a time still
// parses; both slash and dash forms are accepted.
std::optional<QDate> dateOfText(const QString& text) {
    const QString t = text.trimmed().left(10);
    for (const auto* fmt : {"yyyy/MM/dd", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Needs only operator< and gives -1, 0 or 1, which the filter operators below test.
template <typename T> int threeWay(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

// The value types a filter clause compares numerically; any other type is compared as a date or as
// text.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

}  // namespace

namespace {

// How a value is stored: null, an integer (booleans as 0/1), a real, or UTF-8
// text (date-times as "yyyy-MM-dd HH:mm:ss", dates as "yyyy-MM-dd").
template <typename Binder> void bindVariant(const QVariant& value, Binder&& bind) {
    // An invalid QVariant and a null one both become SQL null.
    if (!value.isValid() || value.isNull()) {
        bind(nullptr);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        bind(static_cast<std::int64_t>(value.toBool() ? 1 : 0));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        bind(static_cast<std::int64_t>(value.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        bind(value.toDouble());
        return;
    case QMetaType::QDateTime:
        // Date-times and dates are written as text in fixed forms, which matches what makeCell
        // keeps in memory.
        bind(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8());
        return;
    case QMetaType::QDate:
        bind(value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
        return;
    default:
        bind(value.toString().toUtf8());
        return;
    }
}

}  // namespace

// The lambda is called once with null, a 64-bit integer, a double or UTF-8 bytes; the bytes are
// bound as a view that lives only for the call.
void bindValue(SqlStatement& st, int index, const QVariant& value) {
    bindVariant(value, [&](auto v) {
        using T = decltype(v);
        if constexpr (std::is_same_v<T, std::nullptr_t>)
            st.bindNull(index);
        else if constexpr (std::is_same_v<T, QByteArray>)
            st.bind(index, std::string_view(v.constData(), static_cast<std::size_t>(v.size())));
        else
            st.bind(index, v);
    });
}

// A blob is read as a string, just like text.
QVariant columnValue(SqlStatement& st, int col) {
    switch (st.type(col)) {
    case ValueType::Integer:
        return QVariant(static_cast<qlonglong>(st.integer(col)));
    case ValueType::Real:
        return QVariant(st.number(col));
    case ValueType::Text:
    case ValueType::Blob:
        return QVariant(st.string(col));
    default:
        return QVariant();
    }
}

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

// db_ is null before Open and after Close.
void Recordset::requireOpen() const {
    if (!db_)
        throw RvError(err::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

// Close first so no earlier rows, statements or edits outlive the new query; if loading throws,
// Close again so the recordset is left closed rather than half loaded.
void Recordset::Open(Database& db, const QString& sql, const QVariantList& params, Loading loading) {
    Close();
    db_ = &db;
    sql_ = sql;
    params_ = params;
    loading_ = loading;
    table_ = singleTableOf(sql);
    try {
        load();
    } catch (...) {
        Close();
        throw;
    }
}

// shrink_to_fit hands back the memory of the cells and the text pool. The filter is kept, so the
// next Open applies it again.
void Recordset::Close() {
    onWrite_ = nullptr;
    statements_.clear();
    db_ = nullptr;
    columns_.clear();
    columnIndex_.clear();
    cells_.clear();
    cells_.shrink_to_fit();
    rowids_.clear();
    deleted_.clear();
    pool_.clear();
    pool_.shrink_to_fit();
    pages_.clear();
    paged_ = false;
    rowOfRowid_.clear();
    view_.clear();
    posOfRow_.clear();
    pending_.clear();
    adding_ = false;
    onDeleted_ = false;
    pos_ = -1;
}

void Recordset::load() {
    // Forget the pinned copy of a row, since row indexes are about to be reassigned.
    pinnedRow_ = -1;
    QString text = sql_;
    hasRowid_ = false;
    // A SELECT without DISTINCT on one table is rewritten to "SELECT _rowid_ AS __rv_rowid, …" so
    // each row carries its identity; with DISTINCT an added rowid would change which rows are
    // distinct.
    static const QRegularExpression selectHead(QStringLiteral(R"(^\s*SELECT\s+(?!DISTINCT\b))"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (!table_.isEmpty()) {
        const auto m = selectHead.match(text);
        if (m.hasMatch()) {
            text =
                QStringLiteral("SELECT _rowid_ AS ") + kRowidAlias + QStringLiteral(", ") + text.mid(m.capturedEnd());
            hasRowid_ = true;
        }
    }
    std::unique_ptr<SqlStatement> st;
    try {
        st = std::make_unique<SqlStatement>(*db_, text.toStdString());
    } catch (const DatabaseError&) {
        // A failure of the statement as written is not retried.
        if (!hasRowid_)
            throw;
        // Views and tables without a rowid: read-only rows.
        hasRowid_ = false;
        st = std::make_unique<SqlStatement>(*db_, sql_.toStdString());
    }
    // Parameters are bound in order from 1, both here and for the rowid query of paged mode.
    for (int i = 0; i < params_.size(); ++i)
        bindValue(*st, i + 1, params_.at(i));

    // When the rowid was added it is column 0, so field names and cells start at column 1.
    const int first = hasRowid_ ? 1 : 0;
    columns_.clear();
    columnIndex_.clear();
    for (int i = first; i < st->columnCount(); ++i) {
        const QString name = st->columnName(i);
        // Names are looked up case-insensitively; of two columns with the same name, the index of
        // the later one is kept.
        columnIndex_.insert(name.toLower(), static_cast<int>(columns_.size()));
        columns_.append(name);
    }
    cells_.clear();
    rowids_.clear();
    deleted_.clear();
    pool_.clear();
    pages_.clear();
    rowOfRowid_.clear();
    pending_.clear();
    adding_ = false;
    onDeleted_ = false;
    // Paged: the same rows in the same order, their identities only.
    static const QRegularExpression selectAll(QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto all = selectAll.match(sql_);
    // Paging needs the rowid and a "SELECT * FROM" statement. Then the text after FROM (table,
    // WHERE, ORDER BY) is reused, so "SELECT * FROM t WHERE a > ? ORDER BY b" becomes "SELECT
    // _rowid_ FROM t WHERE a > ? ORDER BY b", which gives the same rows in the same order.
    paged_ = loading_ == Loading::Paged && hasRowid_ && all.hasMatch();
    if (paged_) {
        // The full statement is released before the rowid query runs.
        st.reset();
        loadRowids(QStringLiteral("SELECT _rowid_ FROM ") + sql_.mid(all.capturedEnd()));
    } else {
        while (st->step()) {
            readRow(*st, first);
            // Without a rowid, the row's 1-based position serves as its identity, so bookmarks
            // still work while writes are refused.
            rowids_.push_back(hasRowid_ ? st->integer(0) : static_cast<std::int64_t>(rowids_.size() + 1));
            deleted_.push_back(false);
        }
    }
    // rowOfRowid_ turns a rowid (a bookmark, or a row returned by a page query) back into its row
    // index.
    rowOfRowid_.reserve(static_cast<int>(rowids_.size()));
    for (int r = 0; r < static_cast<int>(rowids_.size()); ++r)
        rowOfRowid_.insert(rowids_[r], r);
    rebuildView();
    // The cursor starts on the first visible row, or at -1 when none is visible.
    pos_ = view_.empty() ? -1 : 0;
}

// Type codes are 0 for null, 1 for integer, 2 for real and 3 for text or blob; text bytes go to
// the end of the given pool, and the cell keeps their offset and length.
Recordset::Cell Recordset::readCell(const SqlStatement& st, int col, std::string& pool) {
    Cell cell;
    switch (st.type(col)) {
    case ValueType::Integer:
        cell.type = 1;
        cell.i = st.integer(col);
        break;
    case ValueType::Real:
        cell.type = 2;
        cell.d = st.number(col);
        break;
    case ValueType::Text:
    case ValueType::Blob: {
        cell.type = 3;
        const std::string_view bytes = st.text(col);
        cell.off = pool.size();
        cell.len = static_cast<std::uint32_t>(bytes.size());
        pool.append(bytes.data(), bytes.size());
        break;
    }
    default:
        break;
    }
    return cell;
}

// Appends one row of FieldCount cells, so cell (row, col) is at row * FieldCount + col.
void Recordset::readRow(const SqlStatement& st, int firstCol) {
    const int n = FieldCount();
    for (int i = 0; i < n; ++i)
        cells_.push_back(readCell(st, i + firstCol, pool_));
}

// Fills the identities and deleted marks only; cells come later through pageOf.
void Recordset::loadRowids(const QString& rowidSql) {
    SqlStatement ids(*db_, rowidSql.toStdString());
    for (int i = 0; i < params_.size(); ++i)
        bindValue(ids, i + 1, params_.at(i));
    while (ids.step()) {
        rowids_.push_back(ids.integer(0));
        deleted_.push_back(false);
    }
}

// Row r lies in page r / kPageRows, at slot r % kPageRows. A cached page is stamped with the
// clock; otherwise dropLeastUsedPage runs on the cache before the page is read with one "WHERE
// _rowid_ IN (…)" query over that page's rowids.
const Recordset::Page& Recordset::pageOf(int row) const {
    const int index = row / kPageRows;
    if (const auto found = pages_.find(index); found != pages_.end()) {
        found->second.used = ++pageClock_;
        return found->second;
    }
    dropLeastUsedPage(pages_, kKeptPages);
    const int first = index * kPageRows;
    // The last page may hold fewer rows than kPageRows.
    const int count = std::min(kPageRows, static_cast<int>(rowids_.size()) - first);
    const std::size_t columns = columns_.size();
    Page page;
    // Cells start as null, so a row no longer in the table reads as all null.
    page.cells.assign(static_cast<std::size_t>(count) * columns, Cell{});
    QStringList names, marks;
    for (const QString& c : columns_)
        names << db_->quoted(c);
    for (int k = 0; k < count; ++k)
        marks << QStringLiteral("?");
    SqlStatement st(*db_, (QStringLiteral("SELECT _rowid_, ") + names.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM ") + db_->quoted(table_) + QStringLiteral(" WHERE _rowid_ IN (") +
                           marks.join(QStringLiteral(", ")) + QStringLiteral(")"))
                              .toStdString());
    for (int k = 0; k < count; ++k)
        st.bind(k + 1, static_cast<std::int64_t>(rowids_[static_cast<std::size_t>(first + k)]));
    while (st.step()) {
        // The IN query returns rows in any order, so each one is placed by its own rowid.
        const int r = rowOfRowid_.value(st.integer(0), -1) - first;
        if (r < 0 || r >= count)
            continue;
        for (std::size_t c = 0; c < columns; ++c)
            page.cells[static_cast<std::size_t>(r) * columns + c] = readCell(st, static_cast<int>(c) + 1, page.pool);
    }
    page.used = ++pageClock_;
    return pages_.emplace(index, std::move(page)).first->second;
}

// Returns the cell and the pool its offset refers to. In paged mode a later page load may drop
// that page, so use both at once.
std::pair<const Recordset::Cell*, const std::string*> Recordset::cellAt(int row, int col) const {
    const std::size_t columns = columns_.size();
    if (!paged_)
        return {&cells_[static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(col)], &pool_};
    const Page& page = pageOf(row);
    return {&page.cells[static_cast<std::size_t>(row % kPageRows) * columns + static_cast<std::size_t>(col)],
            &page.pool};
}

QVariant Recordset::valueAt(int row, int col) const {
    const auto [cell, pool] = cellAt(row, col);
    return cellValue(*cell, *pool);
}

// In paged mode, all values of the row being read are copied once into pinned_, so later reads of
// the same row stay stable while pages are dropped or read again.
QVariant Recordset::currentValue(int row, int col) const {
    if (!paged_)
        return valueAt(row, col);
    if (pinnedRow_ != row) {
        pinned_.clear();
        for (int c = 0; c < FieldCount(); ++c)
            pinned_.push_back(valueAt(row, c));
        pinnedRow_ = row;
    }
    return pinned_[col];
}

// Paged: update the pinned copy and drop the page so that it is read again. Otherwise a new cell
// replaces the old one, and text is appended to pool_ while the old bytes stay unused.
void Recordset::storeCell(int row, int col, const QVariant& value) {
    if (paged_ && row == pinnedRow_)
        pinned_[col] = value;
    if (paged_)
        pages_.erase(row / kPageRows);  // read again from the database when next used
    else
        cells_[static_cast<std::size_t>(row) * columns_.size() + static_cast<std::size_t>(col)] = makeCell(value);
}

// The view holds the row indexes that are not deleted and that pass every clause (the clauses are
// ANDed); posOfRow_ maps each row back to its view position, or -1 when hidden.
void Recordset::rebuildView() {
    const int rows = static_cast<int>(rowids_.size());
    view_.clear();
    view_.reserve(static_cast<std::size_t>(rows));
    std::vector<int> clauseCols;
    for (const auto& c : filter_)
        clauseCols.push_back(columnOrThrow(c.column));
    for (int r = 0; r < rows; ++r) {
        if (deleted_[r])
            continue;
        bool keep = true;
        if (filtered_) {
            for (std::size_t k = 0; k < filter_.size() && keep; ++k)
                keep = matches(r, filter_[k], clauseCols[k]);
        }
        if (keep)
            view_.push_back(r);
    }
    posOfRow_.assign(static_cast<std::size_t>(rows), -1);
    for (int p = 0; p < static_cast<int>(view_.size()); ++p)
        posOfRow_[view_[p]] = p;
}

// A closed recordset counts as BOF. Right after Delete the deleted row is current, so the cursor
// is neither BOF nor EOF.
bool Recordset::BOF() const {
    if (!db_)
        return true;
    if (onDeleted_)
        return false;
    return view_.empty() || pos_ < 0;
}

bool Recordset::EOF_() const {
    if (!db_)
        return true;
    if (onDeleted_)
        return false;
    return view_.empty() || pos_ >= static_cast<int>(view_.size());
}

// A pending edit or new row is written by Update before the cursor moves.
void Recordset::flushBeforeMove() {
    if (EditPending())
        Update();
}

void Recordset::MoveFirst() {
    requireOpen();
    flushBeforeMove();
    onDeleted_ = false;
    pos_ = view_.empty() ? -1 : 0;
}

void Recordset::MoveLast() {
    requireOpen();
    flushBeforeMove();
    onDeleted_ = false;
    pos_ = view_.empty() ? -1 : static_cast<int>(view_.size()) - 1;
}

// Moving past the last row leaves pos_ equal to the view size (EOF); moving again from there
// throws.
void Recordset::MoveNext() {
    requireOpen();
    if (onDeleted_) {
        onDeleted_ = false;  // pos_ already names the row after the deleted one
        return;
    }
    if (EOF_())
        throw RvError(err::NoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                     "Requested operation requires a current record."));
    flushBeforeMove();
    ++pos_;
}

// After Delete, pos_ names the row that followed the deleted one, so the row before it is at pos_
// - 1.
void Recordset::MovePrevious() {
    requireOpen();
    if (onDeleted_) {
        onDeleted_ = false;
        --pos_;
        return;
    }
    if (BOF())
        throw RvError(err::NoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                     "Requested operation requires a current record."));
    flushBeforeMove();
    --pos_;
}

// Counts the visible rows only, or gives -1 when closed.
int Recordset::RecordCount() const { return db_ ? static_cast<int>(view_.size()) : -1; }

int Recordset::AbsolutePosition() const {
    if (!db_ || onDeleted_)
        return PosUnknown;
    if (BOF())
        return PosBOF;
    if (EOF_())
        return PosEOF;
    return pos_ + 1;
}

// Positions run from 1 to RecordCount; anything else throws and leaves the cursor unchanged.
void Recordset::SetAbsolutePosition(int position) {
    requireOpen();
    if (position < 1 || position > static_cast<int>(view_.size()))
        throw RvError(err::NoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                     "Requested operation requires a current record."));
    flushBeforeMove();
    onDeleted_ = false;
    pos_ = position - 1;
}

// Returns the row index into the stored arrays, not the view position.
int Recordset::requireCurrentRow() const {
    requireOpen();
    if (onDeleted_ || BOF() || EOF_())
        throw RvError(err::NoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                     "Requested operation requires a current record."));
    return view_[static_cast<std::size_t>(pos_)];
}

// A bookmark is the row's rowid, or its load position when there is none.
Recordset::Bookmark Recordset::GetBookmark() const { return rowids_[static_cast<std::size_t>(requireCurrentRow())]; }

// True only when the row is known and visible now, that is, not deleted and not filtered out.
bool Recordset::HasBookmark(Bookmark bookmark) const {
    const auto it = rowOfRowid_.constFind(bookmark);
    return it != rowOfRowid_.cend() && posOfRow_[static_cast<std::size_t>(it.value())] >= 0;
}

void Recordset::SetBookmark(Bookmark bookmark) {
    requireOpen();
    if (!HasBookmark(bookmark))
        throw RvError(err::InvalidBookmark, QStringLiteral("The bookmark is invalid."));
    flushBeforeMove();
    onDeleted_ = false;
    pos_ = posOfRow_[static_cast<std::size_t>(rowOfRowid_.value(bookmark))];
}

int Recordset::FieldIndex(const QString& name) const { return columnIndex_.value(name.toLower(), -1); }

QString Recordset::FieldName(int index) const { return columns_.value(index); }

int Recordset::columnOrThrow(const QString& name) const {
    const int col = FieldIndex(name);
    if (col < 0)
        throw RvError(err::ItemNotFound,
                      QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                     "name or ordinal."));
    return col;
}

// Integers come back as qlonglong whatever type was written.
QVariant Recordset::cellValue(const Cell& c, const std::string& pool) {
    switch (c.type) {
    case 1:
        return QVariant(static_cast<qlonglong>(c.i));
    case 2:
        return QVariant(c.d);
    case 3:
        return QVariant(QString::fromUtf8(pool.data() + c.off, static_cast<qsizetype>(c.len)));
    default:
        return QVariant();
    }
}

QVariant Recordset::Field(const QString& name) const { return Field(columnOrThrow(name)); }

// A value set but not yet written reads back as set; while adding, an unset field reads as null
// instead of coming from the current row.
QVariant Recordset::Field(int index) const {
    if (index < 0 || index >= FieldCount())
        throw RvError(err::ItemNotFound,
                      QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                     "name or ordinal."));
    const auto p = pending_.find(index);
    if (p != pending_.end())
        return p->second;
    if (adding_)
        return QVariant();
    const int row = requireCurrentRow();
    return currentValue(row, index);
}

bool Recordset::IsNull(int index) const { return Field(index).isNull(); }

// Reads any visible row by its 1-based position without moving the cursor; pending edits are not
// seen.
QVariant Recordset::FieldAt(int position, int index) const {
    requireOpen();
    if (index < 0 || index >= FieldCount() || position < 1 || position > static_cast<int>(view_.size()))
        throw RvError(err::ItemNotFound,
                      QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                     "name or ordinal."));
    const int row = view_[static_cast<std::size_t>(position - 1)];
    return valueAt(row, index);
}

void Recordset::SetField(const QString& name, const QVariant& value) { SetField(columnOrThrow(name), value); }

// Writes nothing: the value waits in pending_ until Update or the next move. A recordset without a
// rowid or a single table refuses.
void Recordset::SetField(int index, const QVariant& value) {
    if (index < 0 || index >= FieldCount())
        throw RvError(err::ItemNotFound,
                      QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                     "name or ordinal."));
    if (!adding_)
        requireCurrentRow();
    if (!hasRowid_ || table_.isEmpty())
        throw RvError(err::PermissionDenied, QStringLiteral("The recordset is read-only."));
    pending_[index] = value;
}

// Statements are kept by SQL text until Requery or Close; reset and clearBindings stop an earlier
// run or earlier values from carrying over.
SqlStatement& Recordset::cached(const QString& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.emplace(sql, std::make_unique<SqlStatement>(*db_, sql.toStdString())).first;
    it->second->reset();
    it->second->clearBindings();
    return *it->second;
}

// Mirrors bindVariant, so the stored cell holds the same type and text as the value written to the
// database.
Recordset::Cell Recordset::makeCell(const QVariant& v) {
    Cell cell;
    if (!v.isValid() || v.isNull())
        return cell;
    switch (v.typeId()) {
    case QMetaType::Bool:
        cell.type = 1;
        cell.i = v.toBool() ? 1 : 0;
        return cell;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        cell.type = 1;
        cell.i = v.toLongLong();
        return cell;
    case QMetaType::Double:
    case QMetaType::Float:
        cell.type = 2;
        cell.d = v.toDouble();
        return cell;
    default: {
        QString text;
        if (v.typeId() == QMetaType::QDateTime)
            text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (v.typeId() == QMetaType::QDate)
            text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        else
            text = v.toString();
        const QByteArray utf8 = text.toUtf8();
        cell.type = 3;
        cell.off = pool_.size();
        cell.len = static_cast<std::uint32_t>(utf8.size());
        pool_.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return cell;
    }
    }
}

// Writes any earlier edit first; afterwards Field reads unset columns as null.
void Recordset::AddNew() {
    requireOpen();
    if (!hasRowid_ || table_.isEmpty())
        throw RvError(err::PermissionDenied, QStringLiteral("The recordset is read-only."));
    flushBeforeMove();
    adding_ = true;
    pending_.clear();
}

void Recordset::CancelUpdate() {
    adding_ = false;
    pending_.clear();
}

void Recordset::Update() {
    requireOpen();
    if (!EditPending())
        return;
    const QString table = db_->quoted(table_);
    // Column names and values both come from pending_ in the same iteration order, so each ? gets
    // its own column's value. With nothing set, the row takes all defaults.
    if (adding_) {
        QString sql;
        if (pending_.empty()) {
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList names, marks;
            for (const auto& [col, value] : pending_) {
                names << db_->quoted(columns_[col]);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        }
        // RETURNING gives the new rowid. Each distinct set of columns is a different SQL text and
        // is cached separately.
        auto& ins = cached(sql + QStringLiteral(" RETURNING _rowid_"));
        int k = 1;
        for (const auto& [col, value] : pending_)
            bindValue(ins, k++, value);
        if (!ins.step())
            throw RvError(err::NoCurrentRecord, QStringLiteral("The new row was not stored."));
        const std::int64_t rowid = ins.integer(0);
        ins.reset();

        // Read the stored row back so that column defaults are seen.
        const auto sel = storedRow(rowid);
        if (!sel)
            throw RvError(err::NoCurrentRecord, QStringLiteral("The new row cannot be read back."));
        // The new row is appended at the end of the view and becomes current, whatever the filter
        // or the query's order.
        const int row = static_cast<int>(rowids_.size());
        // Paged: the page that holds the new row index is dropped, so it is read again with the
        // row.
        if (paged_)
            pages_.erase(row / kPageRows);  // the new row is read with its page
        else
            readRow(*sel, 0);
        rowids_.push_back(rowid);
        deleted_.push_back(false);
        rowOfRowid_.insert(rowid, row);
        view_.push_back(row);
        posOfRow_.push_back(static_cast<int>(view_.size()) - 1);
        pos_ = static_cast<int>(view_.size()) - 1;
        onDeleted_ = false;
        adding_ = false;
        pending_.clear();
        wrote();
        return;
    }

    const int row = requireCurrentRow();
    QStringList sets;
    for (const auto& [col, value] : pending_)
        sets << db_->quoted(columns_[col]) + QStringLiteral(" = ?");
    // Where rows carry a version, only the version read is written over.
    const int version = FieldIndex(column::RowVersion());
    auto& upd =
        cached(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
               QStringLiteral(" WHERE _rowid_ = ?") +
               (version >= 0 ? QStringLiteral(" AND ") + column::RowVersion() + QStringLiteral(" = ? RETURNING ") +
                                   column::RowVersion() + QStringLiteral(", ") + column::ChangedBy()
                             : QString()));
    int k = 1;
    for (const auto& [col, value] : pending_)
        bindValue(upd, k++, value);
    const auto rowid = static_cast<std::int64_t>(rowids_[static_cast<std::size_t>(row)]);
    upd.bind(k++, rowid);
    if (version >= 0) {
        // The version compared is the one shown, taken from the pinned copy in paged mode.
        upd.bind(k, currentValue(row, version).toLongLong());
        // No row returned means the row was changed or deleted since it was read; refuseChanged
        // always throws, so the lines after it run only when a row was returned.
        if (!upd.step()) {
            upd.reset();
            pending_.clear();
            refuseChanged(row);
        }
        // The new version and writer, as the database stored them, replace the cells so that the
        // next update matches.
        const QVariant now = columnValue(upd, 0);
        const QVariant by = columnValue(upd, 1);
        upd.reset();
        for (const auto& [col, value] : pending_)
            storeCell(row, col, value);
        storeCell(row, version, now);
        if (const int writer = FieldIndex(column::ChangedBy()); writer >= 0)
            storeCell(row, writer, by);
    } else {
        // Without a version, exactly one row must change; otherwise the row is taken to be gone.
        const int changed = upd.exec();
        if (changed != 1)
            throw RvError(err::NoCurrentRecord,
                          QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                                         "since it was last read."));
        for (const auto& [col, value] : pending_)
            storeCell(row, col, value);
    }
    pending_.clear();
    wrote();
}

// Reads the fields of one row by rowid, in field order and without the rowid column; nullptr when
// the row is not there.
std::unique_ptr<SqlStatement> Recordset::storedRow(std::int64_t rowid) {
    QStringList names;
    for (const auto& c : columns_)
        names << db_->quoted(c);
    auto sel = std::make_unique<SqlStatement>(*db_, QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) +
                                                        QStringLiteral(" FROM ") + db_->quoted(table_) +
                                                        QStringLiteral(" WHERE _rowid_ = ?"));
    sel->bind(1, rowid);
    if (!sel->step())
        return nullptr;
    return sel;
}

void Recordset::refuseChanged(int row) {
    // A row that no longer exists is reported as deleted.
    const auto stored = storedRow(static_cast<std::int64_t>(rowids_[static_cast<std::size_t>(row)]));
    if (!stored)
        throw RecordChanged(QString(), {}, true);
    SqlStatement& sel = *stored;
    // What differs from what was shown, then the row as stored now (a
    // paged row is read again once a cell of it is stored).
    QStringList changed;
    QVariantList now;
    for (int col = 0; col < static_cast<int>(columns_.size()); ++col) {
        now << columnValue(sel, col);
        const QString& name = columns_[col];
        const bool bookkeeping = name.compare(column::RowVersion(), Qt::CaseInsensitive) == 0 ||
                                 name.compare(column::ChangedBy(), Qt::CaseInsensitive) == 0 ||
                                 name.compare(QStringLiteral("_rowid_"), Qt::CaseInsensitive) == 0;
        // Each column is compared with what was shown before anything is stored, since storeCell
        // overwrites the shown values. The version, writer and rowid columns are left out of the
        // list.
        if (!bookkeeping && now.back() != currentValue(row, col))
            changed << name;
    }
    // The recordset now holds the stored row, so a retry after the error starts from it.
    for (int col = 0; col < static_cast<int>(columns_.size()); ++col)
        storeCell(row, col, now[col]);
    const int writer = FieldIndex(column::ChangedBy());
    throw RecordChanged(writer >= 0 ? now[writer].toString() : QString(), changed, false);
}

// With no changed column listed, the message says "no value", for example when only the version
// moved.
RecordChanged::RecordChanged(QString by, QStringList columns, bool deleted)
    : RvError(err::WriteConflict, deleted ? QStringLiteral("It was deleted by another user since it was shown.")
                                          : QStringLiteral("It was changed by %1 since it was shown (%2).")
                                                .arg(by, columns.isEmpty() ? QStringLiteral("no value")
                                                                           : columns.join(QStringLiteral(", ")))),
      by_(std::move(by)), columns_(std::move(columns)), deleted_(deleted) {}

void Recordset::Delete() {
    // During AddNew, Delete only drops the new row.
    if (adding_) {
        CancelUpdate();
        return;
    }
    const int row = requireCurrentRow();
    pending_.clear();
    if (!hasRowid_ || table_.isEmpty())
        throw RvError(err::PermissionDenied, QStringLiteral("The recordset is read-only."));
    auto& del = cached(QStringLiteral("DELETE FROM ") + db_->quoted(table_) + QStringLiteral(" WHERE _rowid_ = ?"));
    del.bind(1, static_cast<std::int64_t>(rowids_[static_cast<std::size_t>(row)]));
    del.exec();
    // The row stays in the arrays, marked deleted, so no other row index shifts. Only its view
    // entry is removed, and the rows after it move up one position and are renumbered.
    deleted_[static_cast<std::size_t>(row)] = true;
    view_.erase(view_.begin() + pos_);
    posOfRow_[static_cast<std::size_t>(row)] = -1;
    for (int p = pos_; p < static_cast<int>(view_.size()); ++p)
        posOfRow_[static_cast<std::size_t>(view_[p])] = p;
    // The deleted row stays current: Field throws, and MoveNext lands on the row that followed it.
    onDeleted_ = true;
    wrote();
}

// Same SQL and parameters, with the statements prepared again; the cursor goes back to the first
// row.
void Recordset::Requery() {
    requireOpen();
    flushBeforeMove();
    statements_.clear();
    load();
}

// A null cell or a null clause value never matches, not even for NotEqual. A date clause needs
// text that parses as a date; a numeric clause takes integer or real cells, or text read as a
// number after trimming (" 7 " compared with 5 gives 1, so Greater holds); other values compare as
// text ignoring case.
bool Recordset::matches(int row, const FilterClause& clause, int col) const {
    const auto [cell, pool] = cellAt(row, col);
    const Cell& c = *cell;
    if (c.type == 0 || !clause.value.isValid() || clause.value.isNull())
        return false;
    std::optional<int> cmp;
    const QVariant& v = clause.value;
    if (v.typeId() == QMetaType::QDate) {
        if (c.type != 3)
            return false;
        const auto d = dateOfText(QString::fromUtf8(pool->data() + c.off, static_cast<qsizetype>(c.len)));
        if (!d)
            return false;
        cmp = threeWay(*d, v.toDate());
    } else if (isNumeric(v)) {
        double cellNum = 0;
        bool ok = true;
        if (c.type == 1)
            cellNum = static_cast<double>(c.i);
        else if (c.type == 2)
            cellNum = c.d;
        else
            cellNum = QString::fromUtf8(pool->data() + c.off, static_cast<qsizetype>(c.len)).trimmed().toDouble(&ok);
        if (!ok)
            return false;
        cmp = threeWay(cellNum, v.toDouble());
    } else {
        const QString text = cellValue(c, *pool).toString();
        cmp = QString::compare(text, v.toString(), Qt::CaseInsensitive);
        cmp = *cmp < 0 ? -1 : (*cmp > 0 ? 1 : 0);
    }
    switch (clause.op) {
    case FilterOp::Equal:
        return *cmp == 0;
    case FilterOp::NotEqual:
        return *cmp != 0;
    case FilterOp::Less:
        return *cmp < 0;
    case FilterOp::LessOrEqual:
        return *cmp <= 0;
    case FilterOp::Greater:
        return *cmp > 0;
    case FilterOp::GreaterOrEqual:
        return *cmp >= 0;
    }
    return false;
}

bool Recordset::Find(const QString& column, const QVariant& value) {
    requireOpen();
    const int col = columnOrThrow(column);
    flushBeforeMove();
    // The search includes the current row. After Delete, pos_ already names the next row, so the
    // search starts there.
    int start = pos_;
    if (onDeleted_) {
        onDeleted_ = false;
    }
    if (start < 0)
        start = 0;
    const FilterClause clause{column, FilterOp::Equal, value};
    for (int p = start; p < static_cast<int>(view_.size()); ++p) {
        if (matches(view_[static_cast<std::size_t>(p)], clause, col)) {
            pos_ = p;
            return true;
        }
    }
    // With no match the cursor is left at EOF.
    pos_ = static_cast<int>(view_.size());
    return false;
}

void Recordset::SetFilter(std::vector<FilterClause> clauses) {
    requireOpen();
    flushBeforeMove();
    // Every column is checked before the filter changes, so an unknown name leaves the old filter
    // and view in place.
    for (const auto& c : clauses)
        columnOrThrow(c.column);
    filter_ = std::move(clauses);
    filtered_ = true;
    rebuildView();
    onDeleted_ = false;
    pos_ = view_.empty() ? -1 : 0;
}

void Recordset::ClearFilter() {
    requireOpen();
    flushBeforeMove();
    filter_.clear();
    filtered_ = false;
    rebuildView();
    onDeleted_ = false;
    pos_ = view_.empty() ? -1 : 0;
}

}  // namespace rv
