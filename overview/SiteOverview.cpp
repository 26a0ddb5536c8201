/*
 * Links the Overview tab's table to a sensor model through a filtering proxy and drives both from
 * the tab's status list, search box and buttons. refresh replaces the model's rows and leaves the
 * filter's settings untouched. The count label is recomputed after every reload or filter change.
 * A double-clicked row is mapped back through the proxy and its sensor id is emitted. Compare
 * gathers the selected sensors' displacement series into one comparison window that replaces any
 * earlier one, and Export writes the shown rows, in shown order, to a workbook and a CSV file.
 */
#include "overview/SiteOverview.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "overview/OverviewModel.h"
#include "overview/frmCompare.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "reports/GridExport.h"
#include "ui_OverviewTab.h"

#include <QDir>
#include <QHeaderView>
#include <QStandardItemModel>

namespace rv {

namespace {

// Title of every message box shown from this file.
const QString kTitle = QStringLiteral("Quellstone's Rockvisor");

// The rows shown as the files hold them: numbers with "." as decimal point
// whatever the regional settings, so that every program reads them as numbers.
void fillExport(const OverviewFilter& shown, QStandardItemModel& out) {
    // Numeric columns come from the raw rows, not the grid's display text; the cast holds because
    // the constructor makes an OverviewModel the filter's source.
    const auto& rows = static_cast<const OverviewModel*>(shown.sourceModel())->rows();
    out.setColumnCount(OverviewModel::ColumnCount);
    for (int c = 0; c < OverviewModel::ColumnCount; ++c)
        out.setHeaderData(c, Qt::Horizontal, shown.headerData(c, Qt::Horizontal));
    // An unset value becomes an empty cell; with 'f' formatting a max load of 12.345 at 1 decimal
    // is written as 12.3.
    auto number = [](const std::optional<double>& v, int decimals) {
        return v ? QString::number(*v, 'f', decimals) : QString();
    };
    // Rows are taken in the filter's order, so the files follow the current sort and leave out
    // filtered rows; each shown row is mapped to its source row to reach its data.
    for (int r = 0; r < shown.rowCount(); ++r) {
        const OverviewRow& row = rows[static_cast<std::size_t>(shown.mapToSource(shown.index(r, 0)).row())];
        QList<QStandardItem*> items;
        for (int c = 0; c < OverviewModel::ColumnCount; ++c) {
            QString text;
            switch (c) {
            case OverviewModel::Readings:
                text = QString::number(row.summary.readings);
                break;
            case OverviewModel::DaysSince:
                text = row.daysSince ? QString::number(*row.daysSince) : QString();
                break;
            case OverviewModel::MaxDisp:
                text = number(row.summary.maxDisp, 2);
                break;
            case OverviewModel::MaxLoad:
                text = number(row.summary.maxLoad, 1);
                break;
            case OverviewModel::Rate:
                text = number(row.summary.rate, 3);
                break;
            // Text columns are copied as the grid displays them.
            default:
                text = shown.index(r, c).data().toString();
                break;
            }
            items << new QStandardItem(text);
        }
        out.appendRow(items);
    }
}

}  // namespace

SiteOverview::SiteOverview(AppState& s, Ui::OverviewTab& ui, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), model_(new OverviewModel(this)), filter_(new OverviewFilter(this)) {
    filter_->setSourceModel(model_);
    ui_.grdOverview->setModel(filter_);
    ui_.grdOverview->sortByColumn(OverviewModel::Status, Qt::AscendingOrder);
    ui_.grdOverview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its content except Location, which takes the remaining width.
    ui_.grdOverview->horizontalHeader()->setSectionResizeMode(OverviewModel::Location, QHeaderView::Stretch);
    ui_.grdOverview->verticalHeader()->hide();

    // -1 stands for no status filter; each other entry carries a SensorStatus as an int, which the
    // handler below casts back.
    ui_.cboStatus->addItem(QStringLiteral("All"), -1);
    for (const SensorStatus st : {SensorStatus::Alarm, SensorStatus::Alert, SensorStatus::Overdue, SensorStatus::OK,
                                  SensorStatus::NoReadings, SensorStatus::Destroyed})
        ui_.cboStatus->addItem(statusText(st), static_cast<int>(st));
    // The label pairs shown and total rows, e.g. "3 of 40 sensors" when the chosen status leaves 3
    // of 40.
    connect(ui_.cboStatus, &QComboBox::currentIndexChanged, this, [this] {
        const int status = ui_.cboStatus->currentData().toInt();
        filter_->setStatus(status < 0 ? std::nullopt : std::optional(static_cast<SensorStatus>(status)));
        ui_.lblOverviewCount->setText(
            QStringLiteral("%1 of %2 sensors").arg(filter_->rowCount()).arg(model_->rowCount()));
    });
    connect(ui_.txtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->setSearch(text);
        ui_.lblOverviewCount->setText(
            QStringLiteral("%1 of %2 sensors").arg(filter_->rowCount()).arg(model_->rowCount()));
    });
    // Proxy indexes must be mapped to the source before indexing rows(), since sorting and
    // filtering change row numbers.
    connect(ui_.grdOverview, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QModelIndex source = filter_->mapToSource(index);
        if (source.isValid())
            emit sensorChosen(model_->rows()[static_cast<std::size_t>(source.row())].id);
    });
    connect(ui_.cmdOverviewExport, &QPushButton::clicked, this, &SiteOverview::cmdOverviewExport_Click);
    connect(ui_.cmdCompare, &QPushButton::clicked, this, &SiteOverview::cmdCompare_Click);
}

void SiteOverview::refresh() {
    try {
        // The busy cursor lasts only for the load and goes back when the rows are set or the load
        // throws.
        BusyCursor busy;
        model_->setRows(loadOverview(s_, s_.clock->today()));
    } catch (const std::exception& e) {
        // If loading throws, setRows is not reached, so the model keeps the rows it had and the
        // error is only logged.
        LogError(s_, e, QStringLiteral(" SiteOverview_refresh"));
    }
    // Outside the try so the count is updated even after a failed load.
    ui_.lblOverviewCount->setText(QStringLiteral("%1 of %2 sensors").arg(filter_->rowCount()).arg(model_->rowCount()));
}

frmCompare* SiteOverview::compareWindow() const { return compare_; }

void SiteOverview::cmdCompare_Click() {
    QStringList ids;
    // selectedRows lists only rows whose every column is selected; each is mapped to its sensor
    // id.
    for (const QModelIndex& index : ui_.grdOverview->selectionModel()->selectedRows()) {
        const QModelIndex source = filter_->mapToSource(index);
        if (source.isValid())
            ids << model_->rows()[static_cast<std::size_t>(source.row())].id;
    }
    // No selection, or more than kMaxCompared (8), is refused with a message, e.g. 10 selected
    // gives "At most 8 sensors can be compared at once; 10 are selected."
    if (ids.isEmpty() || ids.size() > frmCompare::kMaxCompared) {
        s_.prompts->MsgBox(
            ids.isEmpty()
                ? QStringLiteral("Select the sensors to compare in the table (up to %1).").arg(frmCompare::kMaxCompared)
                : QStringLiteral("At most %1 sensors can be compared at once; %2 are selected.")
                      .arg(frmCompare::kMaxCompared)
                      .arg(ids.size()),
            Buttons::OK, Icon::Information, kTitle);
        return;
    }
    std::vector<frmCompare::Sensor> sensors;
    try {
        BusyCursor busy;
        const Recordset& rs = s_.SensorsRS;
        const int idColumn = rs.FieldIndex(QStringLiteral("InstrumentID"));
        // Each id is found by a linear scan of the sensors recordset, whose positions start at 1;
        // p tells sensorBoltAt which record to use. An id not found adds no series.
        for (const QString& id : ids)
            for (int p = 1; p <= rs.RecordCount(); ++p)
                if (rs.FieldAt(p, idColumn).toString() == id) {
                    sensors.push_back({id, largestDisplacementSeries(*s_.DBConnection, id, sensorBoltAt(s_, p))});
                    break;
                }
    } catch (const std::exception& e) {
        // On failure the series gathered so far are still compared.
        LogError(s_, e, QStringLiteral(" cmdCompare_Click"));
    }
    // compare_ is a QPointer, so it is null if the earlier window was already destroyed, and
    // deleting null does nothing; otherwise the old window goes before the new one is made.
    delete compare_;
    compare_ = new frmCompare(sensors, ui_.grdOverview->window());
    // Closing only hides the window, so compareWindow keeps returning it until the next comparison
    // replaces it.
    compare_->setAttribute(Qt::WA_DeleteOnClose, false);
    compare_->show();
}

void SiteOverview::cmdOverviewExport_Click() {
    QStandardItemModel table;
    fillExport(*filter_, table);
    const QString workbook = s_.dataFile(kOverviewWorkbookName);
    const QString csv = s_.dataFile(kOverviewCsvName);
    // current names the file being written, so the message can say which of the two failed; a
    // workbook failure means the CSV is not attempted.
    QString current = workbook;
    try {
        BusyCursor busy;
        // The workbook takes every column (its writer leaves out the grid's last one).
        writeGridWorkbook(table, table.rowCount() + 1, table.columnCount() + 1, QStringLiteral("Overview"), workbook);
        current = csv;
        writeGridCsv(table, csv);
    } catch (const std::exception& e) {
        s_.prompts->MsgBox(QStringLiteral("The overview could not be written to ") + QDir::toNativeSeparators(current) +
                               QStringLiteral(":") + vbCrLf + QString::fromUtf8(e.what()),
                           Buttons::OK, Icon::Exclamation, kTitle);
        LogError(s_, e, QStringLiteral(" cmdOverviewExport_Click"));
        return;
    }
    s_.prompts->MsgBox(QStringLiteral("The overview of %1 sensors was written to").arg(table.rowCount()) + vbCrLf +
                           QDir::toNativeSeparators(workbook) + vbCrLf + QDir::toNativeSeparators(csv),
                       Buttons::OK, Icon::Information, kTitle);
}

}  // namespace rv
