#pragma once
#include "store/Database.h"
// The datasheet with the computed values beside each reading: the zero
// readings, the temperature, the displacements and, for a bolt whose loads
// can be computed, the strains and loads, as the preparation pass of the
// time graphs stores them (readings not marked Plot Temporal have none).
// What the spreadsheet export writes when the computed values are chosen.

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace rv {

struct AppState;
class DatasheetModel;

class ComputedValuesGrid : public QAbstractTableModel {
public:
    // The datasheet's columns, both plot flags included.
    static constexpr int kDatasheetColumns = 11;

    explicit ComputedValuesGrid(const DatasheetModel& datasheet, QObject* parent = nullptr);

    // Reads the computed values of sensor `id` for the rows of the datasheet:
    // `channels` zero readings, `nodes` displacements, with `loads` the five
    // strains and loads. Throws when they cannot be read.
    void load(Database& db, const QString& id, int channels, int nodes, bool loads);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The value of computed column `c` (0 = the first after the datasheet's) of a row; NaN when it has none.
    double value(int row, int c) const;
    const QStringList& computedHeaders() const { return headers_; }

private:
    const DatasheetModel& datasheet_;
    QStringList headers_;
    std::vector<double> values_;  // rows × headers_
};

// The computed values of the current sensor brought up to date: the
// preparation pass of Load v Time when its bolt gives loads (size, E and
// geometry), otherwise that of Disp v Time, then read into `grid`. False
// (and the user told) when fewer than two readings are plotted or the values
// cannot be read.
bool prepareComputedValues(AppState& s, ComputedValuesGrid& grid);

}  // namespace rv
