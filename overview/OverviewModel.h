#pragma once
// The rows of the overview as a table: one per sensor, its status with a
// colour and an icon, numbers in the user's regional form and sorted as
// numbers.

#include "calc/Overview.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <optional>
#include <vector>

namespace rv {

class OverviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Status,
        Id,
        Level,
        Location,
        Borehole,
        Head,
        Readings,
        Latest,
        DaysSince,
        MaxDisp,
        MaxLoad,
        Rate,
        ColumnCount
    };
    // The value a column sorts by (numbers as numbers, missing values first).
    static constexpr int SortRole = Qt::UserRole;
    // The status of the row (SensorStatus as int), for the status filter.
    static constexpr int StatusRole = Qt::UserRole + 1;

    explicit OverviewModel(QObject* parent = nullptr);

    void setRows(std::vector<OverviewRow> rows);
    const std::vector<OverviewRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<OverviewRow> rows_;
};

// The rows shown: one status (or all) and a search text found in the
// number, the level or the location (ignoring case).
class OverviewFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit OverviewFilter(QObject* parent = nullptr);
    void setStatus(std::optional<SensorStatus> status);
    void setSearch(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<SensorStatus> status_;
    QString search_;
};

}  // namespace rv
