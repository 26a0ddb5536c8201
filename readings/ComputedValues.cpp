/*
 * A table model that puts the datasheet's columns first and each reading's computed values after
 * them. load builds the computed columns and headers from the channel and node counts. It then
 * reads the values of readings flagged by the Plottemporal column and places them by rowid into a
 * flat row-major array, leaving NaN where nothing was read. prepareComputedValues runs the graph
 * preparation pass first so the stored values are current, then loads the grid, telling the user
 * when either step fails.
 */
#include "readings/ComputedValues.h"

#include "reports/GridExport.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "calc/AnchorLocations.h"
#include "calc/CalcReltoRoof.h"
#include "calc/Calculations.h"
#include "calc/GraphPasses.h"
#include "platform/Errors.h"
#include "readings/DatasheetModel.h"
#include "store/Columns.h"
#include "store/NumberFormat.h"
#include "store/ReadingTable.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace rv {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

ComputedValuesGrid::ComputedValuesGrid(const DatasheetModel& datasheet, QObject* parent)
    : QAbstractTableModel(parent), datasheet_(datasheet) {}

void ComputedValuesGrid::load(Database& db, const QString& id, int channels, int nodes, bool loads) {
    beginResetModel();
    headers_.clear();
    values_.clear();
    QStringList columns;
    // columns and headers_ are built in step, so query column c fills value c under headers_[c].
    // With 2 channels and 3 nodes this gives 2 zeros, 1 temperature and 3 displacements, plus
    // kAnchors strains and kAnchors loads when loads is set.
    for (int n = 1; n <= channels; ++n) {
        columns << column::zero(n);
        headers_ << QStringLiteral("Zero %1 (mm)").arg(n);
    }
    columns << column::NumTemp();
    headers_ << QStringLiteral("Temperature (°C)");
    for (int k = 1; k <= nodes; ++k) {
        columns << column::Disp(k);
        headers_ << QStringLiteral("Disp %1 (mm)").arg(k);
    }
    if (loads) {
        for (int k = 1; k <= column::kAnchors; ++k) {
            columns << column::Stretch(k);
            headers_ << QStringLiteral("Strain %1 (mm/mm)").arg(k);
        }
        for (int k = 1; k <= column::kAnchors; ++k) {
            columns << column::Load(k);
            headers_ << QStringLiteral("Load %1 (kN)").arg(k);
        }
    }
    const int rows = datasheet_.readingCount();
    const auto width = static_cast<std::size_t>(headers_.size());
    // Every cell starts as NaN, so readings the query never returns, and columns left NULL, show
    // as empty text.
    values_.assign(static_cast<std::size_t>(rows) * width, kNaN);
    try {
        // Maps each datasheet row's bookmark to its row number, so query rows can arrive in any
        // order and still land on the right row. Rowids not in the datasheet are skipped.
        QHash<qint64, int> rowOf;
        rowOf.reserve(rows);
        for (int r = 0; r < rows; ++r)
            rowOf.insert(datasheet_.bookmark(r), r);
        FlaggedColumnsQuery st(db, id, column::Plottemporal(), columns);
        while (st.step()) {
            const auto found = rowOf.constFind(static_cast<qint64>(st.number(FlaggedColumnsQuery::kRowid)));
            if (found == rowOf.constEnd())
                continue;
            double* out = values_.data() + static_cast<std::size_t>(*found) * width;
            for (std::size_t c = 0; c < width; ++c) {
                const int col = FlaggedColumnsQuery::kFirstColumn + static_cast<int>(c);
                // Numbers are taken as stored. Text is parsed as a plain number and stays NaN when
                // it does not parse, and NULL keeps the NaN.
                if (st.isNumber(col)) {
                    out[c] = st.number(col);
                } else if (!st.isNull(col)) {
                    const std::string_view text = st.text(col);
                    out[c] = parsePlainNumber(text.data(), text.size()).value_or(kNaN);
                }
            }
        }
    } catch (...) {
        // On failure the values are blanked and the reset is completed before rethrowing, so views
        // are never left inside an unfinished reset.
        values_.assign(values_.size(), kNaN);
        endResetModel();
        throw;
    }
    endResetModel();
}

int ComputedValuesGrid::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : datasheet_.readingCount();
}

int ComputedValuesGrid::columnCount(const QModelIndex& parent) const {
    // The count is the datasheet's columns plus one per computed header.
    return parent.isValid() ? 0 : kDatasheetColumns + static_cast<int>(headers_.size());
}

// Reads the flat array at row × header count + c. row and c must lie within the sizes load last
// used, because nothing checks them.
double ComputedValuesGrid::value(int row, int c) const {
    return values_[static_cast<std::size_t>(row) * static_cast<std::size_t>(headers_.size()) +
                   static_cast<std::size_t>(c)];
}

QVariant ComputedValuesGrid::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Datasheet columns are passed through to the datasheet model, but only for the display and
    // workbook text roles.
    if (index.column() < kDatasheetColumns)
        return role == Qt::DisplayRole || role == kWorkbookTextRole
                   ? datasheet_.data(datasheet_.index(index.row(), index.column()), role)
                   : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const double v = value(index.row(), index.column() - kDatasheetColumns);
    // Twelve significant digits ("." as decimal point, as the store keeps
    // it): the value as computed, without the binary fraction's last digits
    // (12.02 − 12.00 is 0.02, not 0.0199999999999996).
    return std::isnan(v) ? QString() : QString::number(v, 'g', 12);
}

QVariant ComputedValuesGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    // Computed sections beyond the header list give no header. Every other section, the vertical
    // header included, comes from the datasheet.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= kDatasheetColumns)
        return section - kDatasheetColumns < headers_.size() ? QVariant(headers_[section - kDatasheetColumns])
                                                             : QVariant();
    return datasheet_.headerData(section, orientation, role);
}

bool prepareComputedValues(AppState& s, ComputedValuesGrid& grid) {
    const QString id = s.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
    // The loads when the bolt gives them, as the Load v Time tab computes
    // them; the displacements alone otherwise.
    CalcReltoRoof(s);
    // Loads count only when boltArea recognises the sensor's Xarea text and the anchor input has
    // no geometry problem. That choice picks the preparation pass and whether the strain and load
    // columns exist.
    const bool loads = boltArea(s.SensorsRS.Field(QStringLiteral("Xarea")).toString()).has_value() &&
                       !geometryProblem(anchorInputOfSensor(s));
    switch (PrepareGraphData(s, loads ? 5 : 3)) {
    case GraphReadiness::Ready:
        break;
    case GraphReadiness::TooFew:
        s.prompts->MsgBox(tooFewReadingsMessage(true), Buttons::OK, Icon::Information,
                          QStringLiteral("Quellstone's Rockvisor"));
        return false;
    // Both of these return false without a message from here.
    case GraphReadiness::Refused:
    case GraphReadiness::Unreadable:
        return false;
    }
    try {
        // The profile's counts are clamped to the columns the store has, so a negative count gives
        // no columns and an oversized one stops at the last.
        grid.load(*s.DBConnection, id, std::clamp(s.profile.ChannelCount, 0, column::kChannels),
                  std::clamp(s.profile.NodeCount, 0, column::kAnchors), loads);
    } catch (const std::exception& e) {
        // The user is told and the error is logged. false tells the caller that nothing should be
        // exported.
        s.prompts->MsgBox(QStringLiteral("The computed values of sensor ") + id +
                              QStringLiteral(" could not be read, so nothing was exported."),
                          Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
        LogError(s, e, QStringLiteral(" prepareComputedValues"));
        return false;
    }
    return true;
}

}  // namespace rv
