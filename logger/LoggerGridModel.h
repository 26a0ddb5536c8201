#pragma once
// The import window's grid: the lines of a logger file, one row per line,
// fifteen columns of file text and the append mark in the sixteenth. The
// model reads the logger table in place, so 100,000 lines open at once.

#include <QAbstractTableModel>
#include <QIcon>

#include <memory>
#include <vector>

namespace rv {

class LoggerTable;

class LoggerGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kMarkColumn = 15;

    explicit LoggerGridModel(QObject* parent = nullptr);

    // Shows `rows` (shared with the state while the window is open) with the
    // given marks; no rows shows the single heading "No Readings".
    void setRows(std::shared_ptr<const LoggerTable> rows, std::vector<char> marks);
    // A new preselection; the rows the user marked or unmarked by hand keep
    // the user's choice.
    void setMarks(std::vector<char> marks);
    void clear();

    const std::vector<char>& marks() const { return marks_; }
    bool isMarked(int row) const { return marks_[static_cast<std::size_t>(row)] != 0; }
    // The user's choice for a row.
    void setMarked(int row, bool on);
    int markedCount() const;

    // The heading of a column: "Reading Date & Time", "SLUG ID", … "Append".
    static QString heading(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::shared_ptr<const LoggerTable> rows_;
    std::vector<char> marks_;
    std::vector<char> byHand_;  // 0: as preselected, 1: marked by hand, 2: unmarked by hand
    QIcon on_;
    QIcon off_;
};

// Paints the append mark centred in its cell.

}  // namespace rv
