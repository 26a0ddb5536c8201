#pragma once
// A client-side cursor over one query of the database: every row of the
// result is loaded in order, and the cursor moves over them in O(1). Opened
// paged, only the rows' identities are read up front and the rows
// themselves a page at a time when first used, a few pages kept: a table of
// a million readings is opened at once and held in little memory.
//
// Rows are kept compactly (16 bytes a cell, text in one pool) so that a
// sensor with 100,000 readings stays small in memory. Writes go through to
// the database by row identity (the file's rowid, the server's _rowid_
// column); the bookmark of a row is that number, so a bookmark stays valid
// across moves, filters, requeries and even a fresh recordset over the same
// table.

#include "store/SqlStatement.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv {

// Binds a QVariant to a prepared statement parameter (1-based): null → NULL,
// bool → 0/1, integers, doubles, date-times as "yyyy-MM-dd HH:mm:ss", the rest as text.
void bindValue(SqlStatement& st, int index, const QVariant& value);

// Reads column `col` of the current row of a statement as a QVariant.
QVariant columnValue(SqlStatement& st, int col);

// A row another user changed (or deleted) since this recordset read it: the
// save is refused and the recordset holds the row as it is stored now.
class RecordChanged : public RvError {
public:
    RecordChanged(QString by, QStringList columns, bool deleted);
    const QString& by() const { return by_; }
    const QStringList& columns() const { return columns_; }
    bool deleted() const { return deleted_; }

private:
    QString by_;
    QStringList columns_;
    bool deleted_;
};

enum class FilterOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

// One condition of a filter. Text compares without regard to case; when the
// value is a QDate, the field's text is read as a date ("yyyy/MM/dd" or
// "yyyy-MM-dd") and a field that is not a date never matches.
struct FilterClause {
    QString column;
    FilterOp op = FilterOp::Equal;
    QVariant value;
};

class Recordset {
public:
    using Bookmark = std::int64_t;
    static constexpr int PosBOF = -2;
    static constexpr int PosEOF = -3;
    static constexpr int PosUnknown = -1;

    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    enum class Loading {
        All,    // every row read at once
        Paged,  // "SELECT * FROM table …" only: the rows read a page at a time when used
    };
    // Runs `sql` (a SELECT over one table) with bound `params` and loads its rows.
    // Positioned on the first row, or at BOF and EOF when there is none.
    void Open(Database& db, const QString& sql, const QVariantList& params = {}, Loading loading = Loading::All);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    // Called after each row this recordset inserts, updates or deletes (until
    // it is closed or opened again).
    void setOnWrite(std::function<void()> hook) { onWrite_ = std::move(hook); }
    const QString& Source() const { return sql_; }
    const QString& TableName() const { return table_; }

    bool BOF() const;
    bool EOF_() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    int RecordCount() const;
    int AbsolutePosition() const;  // 1-based, or PosBOF / PosEOF
    void SetAbsolutePosition(int position);
    Bookmark GetBookmark() const;
    void SetBookmark(Bookmark bookmark);
    bool HasBookmark(Bookmark bookmark) const;

    // Searches from the current row forward for the first row whose column
    // equals value; leaves the cursor there, or at EOF when none does.
    bool Find(const QString& column, const QVariant& value);

    // Restricts the rows seen to those matching every clause; positioned on the first.
    void SetFilter(std::vector<FilterClause> clauses);
    void ClearFilter();
    bool Filtered() const { return filtered_; }

    int FieldCount() const { return static_cast<int>(columns_.size()); }
    QString FieldName(int index) const;
    int FieldIndex(const QString& name) const;  // -1 when there is no such field
    QVariant Field(const QString& name) const;
    QVariant Field(int index) const;
    bool IsNull(int index) const;
    // A field of the row at `position` (1-based, among the rows seen) as
    // stored, without moving the cursor.
    QVariant FieldAt(int position, int index) const;
    // Sets a field of the current (or new) row; stored by Update().
    void SetField(const QString& name, const QVariant& value);
    void SetField(int index, const QVariant& value);

    void AddNew();
    // Stores the pending fields. On a table whose rows carry a version (a
    // database shared on a server), a row another user changed since it was
    // read is not written: throws RecordChanged, the row read again.
    void Update();
    void CancelUpdate();
    bool EditPending() const { return adding_ || !pending_.empty(); }
    // Deletes the current row. The cursor stays on the deleted row until the next move.
    void Delete();
    // Runs the query again (the filter is kept); positioned on the first row.
    void Requery();

private:
    void wrote() const {
        if (onWrite_)
            onWrite_();
    }
    std::function<void()> onWrite_;

    struct Cell {
        std::uint32_t len = 0;
        std::uint8_t type = 0;  // 0 null, 1 integer, 2 real, 3 text
        union {
            std::int64_t i;
            double d;
            std::uint64_t off;
        };
        Cell() : i(0) {}
    };

    // A page of rows read when first used.
    struct Page {
        std::vector<Cell> cells;  // rows × columns
        std::string pool;
        std::uint64_t used = 0;
    };
    static constexpr int kPageRows = 512;
    static constexpr std::size_t kKeptPages = 32;

    void load();
    void loadRowids(const QString& rowidSql);
    const Page& pageOf(int row) const;
    // A cell of row `row` and the text pool it points into.
    std::pair<const Cell*, const std::string*> cellAt(int row, int col) const;
    QVariant valueAt(int row, int col) const;
    // The row's cell changed in the database: kept up to date (or read again).
    void storeCell(int row, int col, const QVariant& value);
    // A field of the current row. On a paged recordset the row is kept as it
    // was first read after the cursor came to it: what the user was shown
    // stays what is compared and written over, whatever another user
    // changed since (a page may be read again meanwhile).
    QVariant currentValue(int row, int col) const;
    mutable int pinnedRow_ = -1;
    mutable QVariantList pinned_;
    // Reads a row another user changed, keeps it and throws RecordChanged.
    [[noreturn]] void refuseChanged(int row);
    // The row `rowid` as stored now, its columns the recordset's, stepped
    // onto; nothing when the row is not there.
    std::unique_ptr<SqlStatement> storedRow(std::int64_t rowid);
    void rebuildView();
    void requireOpen() const;
    int requireCurrentRow() const;  // index into rows, or throws
    int columnOrThrow(const QString& name) const;
    static QVariant cellValue(const Cell& c, const std::string& pool);
    static Cell readCell(const SqlStatement& st, int col, std::string& pool);
    Cell makeCell(const QVariant& v);
    bool matches(int row, const FilterClause& clause, int col) const;
    void flushBeforeMove();
    SqlStatement& cached(const QString& sql);
    void readRow(const SqlStatement& st, int firstCol);

    Database* db_ = nullptr;
    QString sql_;
    QVariantList params_;
    QString table_;
    bool hasRowid_ = false;
    Loading loading_ = Loading::All;
    bool paged_ = false;  // Paged asked for and possible for this query
    mutable std::map<int, Page> pages_;
    mutable std::uint64_t pageClock_ = 0;

    QStringList columns_;
    QHash<QString, int> columnIndex_;  // lower-case name → index
    std::vector<Cell> cells_;          // rows × columns
    std::vector<std::int64_t> rowids_;
    std::vector<bool> deleted_;
    std::string pool_;
    QHash<std::int64_t, int> rowOfRowid_;

    std::vector<int> view_;      // visible rows, in order
    std::vector<int> posOfRow_;  // row → index in view_, or -1
    std::vector<FilterClause> filter_;
    bool filtered_ = false;

    int pos_ = -1;  // index into view_; -1 = BOF, view_.size() = EOF
    bool onDeleted_ = false;

    bool adding_ = false;
    std::map<int, QVariant> pending_;  // column → new value

    std::map<QString, std::unique_ptr<SqlStatement>> statements_;
};

}  // namespace rv
