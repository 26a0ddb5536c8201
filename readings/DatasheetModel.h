#pragma once
// The grid of the reading datasheet: every reading of a sensor, one row per
// reading in time order (FullDate, as the readings recordset orders them),
// with the first eleven columns of the reading table. Opening reads only the
// readings' row identities in order; the cells are read a page of rows at a
// time when first shown (or exported), a few pages kept, so that a sensor
// with a million readings opens at once and scrolls in little memory. Typed
// changes and switched flags are kept beside the pages until they are
// written back.

#include "readings/DatasheetRules.h"
#include "store/Recordset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv {

class DatasheetRowsQuery;

class DatasheetModel : public QAbstractTableModel {
public:
    // Data role: whether a flag cell shows its "plotted" picture (bool).
    static constexpr int FlagRole = Qt::UserRole + 1;

    explicit DatasheetModel(QObject* parent = nullptr);
    ~DatasheetModel() override;

    // Fills the grid from every reading of sensor `id` in db, replacing what
    // was there. Throws when the table cannot be read or has fewer than
    // eleven columns; the grid is then empty. The cells are read from db
    // when used: it must stay open while the grid is.
    void load(Database& db, const QString& id);

    bool loaded() const { return loaded_; }
    // Filled from a table without readings: the grid shows "No Readings".
    bool noReadings() const { return noReadings_; }
    int readingCount() const { return static_cast<int>(bookmarks_.size()); }
    const QString& tableName() const { return tableName_; }
    // The reading table's names of the grid's columns (by position).
    const QStringList& columnNames() const { return columnNames_; }
    // The reading's bookmark (its row identity in the table).
    Recordset::Bookmark bookmark(int row) const { return bookmarks_[static_cast<std::size_t>(row)]; }

    // The text of a cell of columns 0 … 8 (typed changes included).
    QString text(int row, int column) const;
    // The value read from the table for a cell of columns 0 … 8 (null stays null).
    QVariant original(int row, int column) const;
    // Changes the text of a cell of columns 0 … 8; a cell is edited once its
    // text differs from what was read.
    void setText(int row, int column, const QString& text);
    bool edited(int row, int column) const;
    // The first edited cell (in grid order) whose text may not be stored.
    std::optional<datasheet::Cell> firstUnstorableEdit() const;

    // The flag picture of a cell of column 9 or 10.
    bool flag(int row, int column) const;
    void switchFlag(int row, int column);
    // The rows that writing the grid back changes, in grid order: those with
    // a typed change or a switched flag, and those whose flags are stored as
    // something else than 0 or 1 (written as the pictures show them). The
    // other rows are left exactly as they are.
    std::vector<int> rowsToWrite() const;

    // On a server: the version the row was shown at when first changed here
    // (or as last read), which a write back must still find stored.
    std::optional<std::int64_t> shownVersion(int row) const;
    // What another user changed in a row since it was shown (its writer and
    // the columns that differ), read from the table now.
    RecordChanged changeSinceShown(int row) const;

    // Read when first shown: a grid only exported never loads them.
    const QIcon& flagIcon(bool shown) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static constexpr int kTextColumns = datasheet::kTemporalColumn;  // columns 0 … 8 hold text
    static constexpr std::uint32_t kNull = 0xFFFFFFFFU;
    struct TextRef {
        std::uint32_t offset = 0;
        std::uint32_t length = kNull;  // kNull: the table holds null
    };
    enum FlagBits : std::uint8_t {
        TemporalShown = 1,
        SpatialShown = 2,
        SpatialTextBlank = 4,  // stored null and not switched: no text beside the picture
    };

    // The cells of kPageRows rows read together when first used.
    struct Page {
        std::vector<TextRef> refs;  // rows × 9
        std::string pool;           // the texts (UTF-8), one after another
        std::vector<std::uint8_t> flags;
        std::vector<std::int64_t> versions;  // on a server: each row's version
        std::uint64_t used = 0;
        // The text of `row` (of the whole grid) in `column`.
        const TextRef& ref(int row, int column) const;
    };
    static constexpr int kPageRows = 256;
    static constexpr std::size_t kKeptPages = 64;

    // A row as shown when it was first changed here.
    struct Shown {
        std::optional<std::int64_t> version;
        std::array<QVariant, kTextColumns> texts;
        std::uint8_t flags = 0;
    };

    // The flag pictures of a row read by the rows query.
    static std::uint8_t flagBitsOf(const SqlStatement& row);
    void clear();
    void keepShown(int row);
    const Page& pageOf(int row) const;
    void readPage(int first, Page& page) const;
    const TextRef& ref(int row, int column) const;
    std::uint8_t storedFlags(int row) const;
    std::uint8_t flagBits(int row) const;
    QString storedText(int row, int column) const;
    static quint64 key(int row, int column) { return static_cast<quint64>(row) * 16U + static_cast<quint64>(column); }

    bool loaded_ = false;
    bool noReadings_ = false;
    QString tableName_;
    QStringList columnNames_;
    std::vector<Recordset::Bookmark> bookmarks_;
    Database* db_ = nullptr;
    mutable std::unique_ptr<DatasheetRowsQuery> rows_;
    mutable std::map<int, Page> pages_;  // first row / kPageRows → page
    mutable std::uint64_t pageClock_ = 0;
    QHash<quint64, QString> edits_;      // (row, column) → typed text
    QHash<int, std::uint8_t> switched_;  // row → its flags once switched
    QHash<int, Shown> shown_;            // row → as shown when first changed
    mutable QIcon onIcon_;
    mutable QIcon offIcon_;
};

// Fills a grid with the readings of sensor `id` as the datasheet shows them;
// false (and an empty grid) when the fill could not run to the end.
bool PopulateFlexGrid(DatasheetModel& grid, Database& db, const QString& id);

}  // namespace rv
