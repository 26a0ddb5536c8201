/*
 * Presents OverviewRow values as a sortable, filterable table. OverviewModel answers display text,
 * tooltips, alignment, and the status colour and icon, plus two own roles: SortRole carries raw
 * values so that numbers sort as numbers, and StatusRole carries the status as an int.
 * OverviewFilter, a proxy over the model, sorts by SortRole ignoring case and hides rows by status
 * and by a search text in the ID, level or location columns. setRows replaces every row in one
 * model reset, and each filter setter re-runs the filtering at once.
 */
#include "overview/OverviewModel.h"

#include <QApplication>
#include <QBrush>
#include <QDate>
#include <QLocale>
#include <QStyle>

namespace rv {

namespace {

// Formats in the user's locale, e.g. 1234.5 with 2 decimals gives "1,234.50" in English; a missing
// value gives an empty cell.
QString number(const std::optional<double>& v, int decimals) {
    return v ? QLocale().toString(*v, 'f', decimals) : QString();
}

// Base colour of each status; data lightens it by 150 for the cell background.
QColor statusColour(SensorStatus status) {
    switch (status) {
    case SensorStatus::Alarm:
        return QColor(220, 50, 47);
    case SensorStatus::Alert:
        return QColor(240, 170, 40);
    case SensorStatus::Overdue:
        return QColor(120, 140, 220);
    case SensorStatus::OK:
        return QColor(120, 190, 120);
    case SensorStatus::NoReadings:
        return QColor(200, 200, 200);
    case SensorStatus::Destroyed:
        return QColor(150, 150, 150);
    }
    // Reached only for a value outside the listed cases, which gives an invalid colour.
    return {};
}

QIcon statusIcon(SensorStatus status) {
    // The icons come from the current style, so they follow the platform look.
    const QStyle* style = QApplication::style();
    switch (status) {
    case SensorStatus::Alarm:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case SensorStatus::Alert:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case SensorStatus::Overdue:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case SensorStatus::OK:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case SensorStatus::NoReadings:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case SensorStatus::Destroyed:
        return style->standardIcon(QStyle::SP_TrashIcon);
    }
    return {};
}

// Missing numbers sort before every number.
QVariant sortNumber(const std::optional<double>& v) { return v ? *v : -1e300; }

}  // namespace

OverviewModel::OverviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void OverviewModel::setRows(std::vector<OverviewRow> rows) {
    // A full reset, so the views and the proxy rebuild from scratch rather than tracking single
    // rows.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int OverviewModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invalid root has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int OverviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the four derived columns have a header tooltip; other sections give nothing.
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        switch (section) {
        case DaysSince:
            return QStringLiteral("Whole days from the latest reading to today");
        case MaxDisp:
            return QStringLiteral("Largest displacement of the latest plotted reading (the welded ring included)");
        case MaxLoad:
            return QStringLiteral("Largest segment load of the latest plotted reading");
        case Rate:
            return QStringLiteral("Change of the largest displacement per day over the last 7 days of plotted "
                                  "readings");
        default:
            return {};
        }
    }
    // Vertical headers and other roles fall back to the base class default.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Id:
        return QStringLiteral("Instrument ID");
    case Level:
        return QStringLiteral("Level");
    case Location:
        return QStringLiteral("Location");
    case Borehole:
        return QStringLiteral("Borehole");
    case Head:
        return QStringLiteral("Head");
    case Readings:
        return QStringLiteral("Readings");
    case Latest:
        return QStringLiteral("Latest reading");
    case DaysSince:
        return QStringLiteral("Days since");
    case MaxDisp:
        return QStringLiteral("Disp. (mm)");
    case MaxLoad:
        return QStringLiteral("Load (kN)");
    case Rate:
        return QStringLiteral("Rate (mm/day)");
    case Status:
        return QStringLiteral("Status");
    default:
        return {};
    }
}

// Roles are answered in this order: StatusRole, alignment, the status decoration and background,
// the status tooltip, display text, then SortRole; any other role gives an empty QVariant.
QVariant OverviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const OverviewRow& r = rows_[static_cast<std::size_t>(index.row())];
    const SensorSummary& s = r.summary;
    if (role == StatusRole)
        return static_cast<int>(r.status);
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        // Number columns align right so that their digits line up.
        if (c == Readings || c == DaysSince || c == MaxDisp || c == MaxLoad || c == Rate)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (index.column() == Status) {
        if (role == Qt::DecorationRole)
            return statusIcon(r.status);
        if (role == Qt::BackgroundRole)
            return QBrush(statusColour(r.status).lighter(150));
    }
    if (role == Qt::ToolTipRole && index.column() == Status) {
        QStringList levels;
        // A level pair is shown when at least one of its two values is set; a missing one prints
        // empty, e.g. "displacement alert  / alarm 5.00 mm".
        if (r.levels.alertDisp || r.levels.alarmDisp)
            levels << QStringLiteral("displacement alert %1 / alarm %2 mm")
                          .arg(number(r.levels.alertDisp, 2), number(r.levels.alarmDisp, 2));
        if (r.levels.alertLoad || r.levels.alarmLoad)
            levels << QStringLiteral("load alert %1 / alarm %2 kN")
                          .arg(number(r.levels.alertLoad, 1), number(r.levels.alarmLoad, 1));
        // The interval line is always added, so this tooltip is never empty.
        levels << QStringLiteral("readings expected every %1 days").arg(number(r.levels.interval, 0));
        return levels.join(QLatin1Char('\n'));
    }
    // Only the first ten characters, the yyyy-MM-dd date, are parsed, so any time part is ignored;
    // an unparsable value gives an invalid date and an empty cell.
    const QDate latest = QDate::fromString(s.latestDate.left(10), QStringLiteral("yyyy-MM-dd"));
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Id:
            return r.id;
        case Level:
            return r.level;
        case Location:
            return r.location;
        case Borehole:
            return r.borehole;
        case Head:
            return r.headAtCollar ? QStringLiteral("Collar") : QStringLiteral("Toe");
        case Readings:
            return QLocale().toString(s.readings);
        case Latest:
            return latest.isValid() ? latest.toString(QStringLiteral("yyyy/MM/dd")) : QString();
        case DaysSince:
            return r.daysSince ? QLocale().toString(*r.daysSince) : QString();
        case MaxDisp:
            return number(s.maxDisp, 2);
        case MaxLoad:
            return number(s.maxLoad, 1);
        case Rate:
            return number(s.rate, 3);
        case Status:
            return statusText(r.status);
        default:
            return {};
        }
    }
    if (role == SortRole) {
        switch (index.column()) {
        case Readings:
            // Raw numbers rather than formatted text, so 10 sorts after 9 instead of before it as
            // the text "10" would.
            return s.readings;
        case Latest:
            // The stored text sorts by date because it begins with yyyy-MM-dd.
            return s.latestDate;
        case DaysSince:
            // -1 puts sensors without a latest reading before those at 0 days in ascending order.
            return r.daysSince ? *r.daysSince : -1;
        case MaxDisp:
            return sortNumber(s.maxDisp);
        case MaxLoad:
            return sortNumber(s.maxLoad);
        case Rate:
            return sortNumber(s.rate);
        case Status:
            return static_cast<int>(r.status);  // the most urgent first
        default:
            // Text columns sort by their shown text, which the proxy compares ignoring case.
            return data(index, Qt::DisplayRole);
        }
    }
    return {};
}

OverviewFilter::OverviewFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    // The proxy compares SortRole values, so numeric columns sort numerically.
    setSortRole(OverviewModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void OverviewFilter::setStatus(std::optional<SensorStatus> status) {
    status_ = status;
    // invalidateFilter runs filterAcceptsRow again on every row with the new setting.
    invalidateFilter();
}

void OverviewFilter::setSearch(const QString& text) {
    // Trimmed, so a search made only of spaces shows every row.
    search_ = text.trimmed();
    invalidateFilter();
}

bool OverviewFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QAbstractItemModel* m = sourceModel();
    // The status is read through StatusRole on the Status column, and a row passes only when it
    // equals the chosen status.
    if (status_ && m->index(sourceRow, OverviewModel::Status, sourceParent).data(OverviewModel::StatusRole).toInt() !=
                       static_cast<int>(*status_))
        return false;
    if (search_.isEmpty())
        return true;
    // The search matches anywhere in the shown text, e.g. "b3" finds "Level B3".
    for (const int column : {OverviewModel::Id, OverviewModel::Level, OverviewModel::Location})
        if (m->index(sourceRow, column, sourceParent).data().toString().contains(search_, Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace rv
