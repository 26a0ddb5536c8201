#include "readings/frmDatasheet.h"

#include "platform/PictureDelegate.h"
#include "store/Schema.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "platform/Errors.h"
#include "platform/KeyFilter.h"
#include "platform/Progress.h"
#include "readings/ComputedValues.h"
#include "readings/DatasheetModel.h"
#include "readings/DatasheetRules.h"
#include "readings/ReadingsPanel.h"
#include "reports/GridExport.h"
#include "store/ReadingTable.h"
#include "store/SensorData.h"
#include "ui_frmDatasheet.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace rv {

using namespace datasheet;

namespace {

const QString kTitle = QStringLiteral("Quellstone's Rockvisor");

}  // namespace

frmDatasheet::frmDatasheet(AppState& s, ReadingsPanel& panel, QWidget* parent)
    : QDialog(parent), s_(s), panel_(panel), ui_(std::make_unique<Ui::frmDatasheet>()) {
    ui_->setupUi(this);
    grid_ = new DatasheetModel(this);
    QTableView* view = ui_->MSFlexGrid1;
    view->setModel(grid_);
    view->setItemDelegateForColumn(kTemporalColumn, new CentredPictureDelegate(view));
    // Every row has the same height: the view never measures 100,000 rows.
    QHeaderView* rows = view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(std::max(view->fontMetrics().height() + 6, view->iconSize().height() + 4));
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    connect(view, &QTableView::clicked, this, &frmDatasheet::MSFlexGrid1_Click);
    // Every character key is the datasheet's own; keys without a character
    // (arrows, Page Up, Escape) and Delete keep their usual meaning.
    new KeyPressFilter(view, [this](int keyAscii) {
        if (keyAscii == 127)
            return keyAscii;
        MSFlexGrid1_KeyPress(keyAscii);
        return 0;
    });
    view->installEventFilter(this);
    // Moving to another cell ends the typing into the one left.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { editing_.reset(); });
    connect(ui_->Image1, &QToolButton::clicked, this, &frmDatasheet::Image1_Click);
    Form_Load();
}

frmDatasheet::~frmDatasheet() = default;

void frmDatasheet::Form_Load() {
    try {
        Recordset& rs = s_.ReadingsRS;
        if (rs.IsOpen()) {
            if (!rs.BOF() && !rs.EOF_())
                s_.ReadingBookmark = rs.GetBookmark();
            rs.Close();
        }
        gridChanged_ = false;
        // The grid reads its eleven columns straight from the reading table,
        // in the recordset's order; the recordset stays closed until the
        // window closes. A missing table is created, and the user told, as
        // when the readings open.
        if (!s_.DBConnection->tableExists(s_.CurrentInstrumentID)) {
            OpenSensorData(s_);
            rs.Close();
        }
        ui_->lblHeader->setText(QStringLiteral("Data for Sensor ") + s_.CurrentInstrumentID);
        if (s_.ReadOnly)
            setWindowTitle(windowTitle() + QStringLiteral(" (read-only)"));
        PopulateFlexGrid(*grid_, *s_.DBConnection, s_.CurrentInstrumentID);
        sizeColumns();
        if (grid_->readingCount() > 0)
            selectCell(0, 0);
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" frmDatasheet.Form_Load"));
    }
}

void frmDatasheet::sizeColumns() {
    // The widths are given in twips for the grid's small font; a column is
    // widened where its header or the first reading would not fit in the font
    // the window really uses.
    QTableView* view = ui_->MSFlexGrid1;
    QHeaderView* header = view->horizontalHeader();
    if (grid_->noReadings())
        return;
    const int dpi = view->logicalDpiX();
    const QFontMetrics metrics = view->fontMetrics();
    const int margin = metrics.horizontalAdvance(QLatin1Char('0')) * 2;
    for (int c = 0; c < grid_->columnCount(); ++c) {
        const auto twips = columnTwips(c);
        if (!twips)
            continue;
        int width = std::max(twipsToPixels(*twips, dpi), header->sectionSizeHint(c));
        if (grid_->readingCount() > 0 && c < kTemporalColumn)
            width = std::max(width, metrics.horizontalAdvance(grid_->text(0, c)) + margin);
        header->resizeSection(c, width);
    }
}

void frmDatasheet::selectCell(int row, int column) {
    const QModelIndex index = grid_->index(row, column);
    ui_->MSFlexGrid1->setCurrentIndex(index);
    ui_->MSFlexGrid1->scrollTo(index);
}

void frmDatasheet::MSFlexGrid1_Click(const QModelIndex& index) {
    if (s_.ReadOnly || !index.isValid() || !isFlagColumn(index.column()) || index.row() >= grid_->readingCount())
        return;
    grid_->switchFlag(index.row(), index.column());
    gridChanged_ = true;
}

void frmDatasheet::MSFlexGrid1_KeyPress(int keyAscii) {
    try {
        const QModelIndex current = ui_->MSFlexGrid1->currentIndex();
        if (!current.isValid() || grid_->readingCount() == 0)
            return;
        const int row = current.row();
        const int column = current.column();
        if (keyAscii == 13) {
            // Enter ends the typing and goes down one reading, as in a spreadsheet.
            editing_.reset();
            if (row + 1 < grid_->rowCount())
                selectCell(row + 1, column);
            return;
        }
        if (s_.ReadOnly) {
            // Open read-only: the grid is for reading and exporting only.
            if (keyAscii == 9) {
                const Cell next = nextCell({row, column}, grid_->rowCount(), grid_->columnCount());
                selectCell(next.row, next.column);
            }
            return;
        }
        const bool continuing = editing_ && editing_->cell == Cell{row, column};
        QString text = isChannelColumn(column) ? grid_->text(row, column) : QString();
        const QString before = text;
        switch (applyKey(keyAscii, column, text, !continuing && keyAscii != 8)) {
        case KeyAction::Edited:
            if (!continuing)
                editing_ = Editing{{row, column}, before, gridChanged_};
            gridChanged_ = true;
            grid_->setText(row, column, text);
            break;
        case KeyAction::NextCell: {
            const Cell next = nextCell({row, column}, grid_->rowCount(), grid_->columnCount());
            selectCell(next.row, next.column);
            break;
        }
        case KeyAction::NotChannel:
            s_.prompts->MsgBox(notChannelMessage(), Buttons::OK, Icon::Information, kTitle);
            break;
        case KeyAction::NotNumber:
            s_.prompts->MsgBox(notNumberMessage(), Buttons::OK, Icon::Information, kTitle);
            break;
        case KeyAction::None:
            break;
        }
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" frmDatasheet.MSFlexGri1_KeyPress"));
    }
}

bool frmDatasheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->MSFlexGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && editing_) {
        grid_->setText(editing_->cell.row, editing_->cell.column, editing_->before);
        gridChanged_ = editing_->changedBefore;
        editing_.reset();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmDatasheet::Image1_Click() {
    if (!ui_->chkComputed->isChecked()) {
        // Every column of the grid, both plot flags too (as "Yes" and "No"):
        // the export leaves out the last column it is given.
        FlexGridToExcel(s_, *grid_, grid_->rowCount() + 1, grid_->columnCount() + 1, 1, s_.CurrentInstrumentID);
        return;
    }
    // The computed values are worked out from the stored readings: what was
    // changed here is stored first, or nothing is exported.
    if (gridChanged_) {
        const Answer store =
            s_.prompts->MsgBox(QStringLiteral("The computed values are worked out from the stored readings.") + vbCrLf +
                                   QStringLiteral("Store the changes made in the datasheet of sensor ") +
                                   s_.CurrentInstrumentID + QStringLiteral(" now, then export?"),
                               Buttons::YesNo, Icon::Question, kTitle, Answer::Yes);
        if (store != Answer::Yes)
            return;
        editing_.reset();
        if (!Read_Values_From_Grid())
            return;
        Form_Load();  // the grid shows what is stored now
    }
    ComputedValuesGrid computed(*grid_);
    {
        BusyCursor busy;
        if (!prepareComputedValues(s_, computed))
            return;
    }
    FlexGridToExcel(s_, computed, computed.rowCount() + 1, computed.columnCount() + 1, 1, s_.CurrentInstrumentID);
}

bool frmDatasheet::Read_Values_From_Grid() {
    // A typed value that is not a number is refused before anything is written.
    if (const auto bad = grid_->firstUnstorableEdit()) {
        s_.prompts->MsgBox(QStringLiteral("The value \"") + grid_->text(bad->row, bad->column) +
                               QStringLiteral("\" of ") + headerText(bad->column) + QStringLiteral(" in reading ") +
                               grid_->text(bad->row, 0) + QStringLiteral(" is not a number.") + vbCrLf +
                               QStringLiteral("Correct it or empty the cell; nothing has been stored yet."),
                           Buttons::OK, Icon::Exclamation, kTitle);
        selectCell(bad->row, bad->column);
        ui_->MSFlexGrid1->setFocus();
        return false;
    }
    QList<std::pair<int, RecordChanged>> refused;  // row → what another user changed
    bool othersStored = false;
    try {
        // The key, date and time columns cannot be edited here and are not written.
        Database& db = *s_.DBConnection;
        const QStringList written =
            grid_->columnNames().mid(kFirstChannelColumn, kSpatialColumn - kFirstChannelColumn + 1);
        Transaction tx(db);
        DatasheetRowUpdate update(db, grid_->tableName(), written);
        // Only the readings this changes are written (and marked for the next
        // pass); on a server, a reading another user changed since it was
        // shown is left as they stored it.
        const std::vector<int> rows = grid_->rowsToWrite();
        for (const int r : rows) {
            int k = 1;
            for (int c = kFirstChannelColumn; c <= kLastChannelColumn; ++c)
                bindValue(update, k++, grid_->edited(r, c) ? QVariant(grid_->text(r, c)) : grid_->original(r, c));
            update.bind(k++, grid_->flag(r, kTemporalColumn) ? 1 : 0);
            update.bind(k++, grid_->flag(r, kSpatialColumn) ? 1 : 0);
            update.bind(k++, static_cast<std::int64_t>(grid_->bookmark(r)));
            const auto version = grid_->shownVersion(r);
            if (version)
                update.bind(k, *version);
            if (update.exec() != 1) {
                const RecordChanged changed = version ? grid_->changeSinceShown(r) : RecordChanged(QString(), {}, true);
                if (changed.deleted())
                    throw RvError(err::NoCurrentRecord,
                                  QStringLiteral("The reading %1 is no longer in the table.").arg(grid_->text(r, 0)));
                refused.append({r, changed});
            }
            update.reset();
        }
        tx.commit();
        othersStored = refused.size() < static_cast<qsizetype>(rows.size());
    } catch (const std::exception& e) {
        // Nothing was stored (the transaction is rolled back); the changes are
        // still in the grid.
        LogError(s_, e, QStringLiteral(" frmDatasheet.G_ReadValuesFromGrid"));
        const Answer again = s_.prompts->MsgBox(QStringLiteral("The changes in the datasheet could not be stored:") +
                                                    vbCrLf + QString::fromUtf8(e.what()) + vbCrLf + vbCrLf +
                                                    QStringLiteral("Keep the datasheet open and try again?") + vbCrLf +
                                                    QStringLiteral("(No closes it and the changes are lost.)"),
                                                Buttons::YesNo, Icon::Exclamation, kTitle);
        return again != Answer::Yes;
    }
    if (!refused.isEmpty()) {
        // The grid shows what is stored now, at the first reading refused.
        QList<std::pair<QString, RecordChanged>> told;
        for (const auto& [row, changed] : refused)
            told.append({QStringLiteral("The reading ") + grid_->text(row, 0), changed});
        const int first = refused.front().first;
        Form_Load();
        selectCell(std::min(first, grid_->readingCount() - 1), 0);
        TellChanged(s_, told, othersStored);
        return false;
    }
    s_.ReadingsRS.Close();
    return true;
}

bool frmDatasheet::Form_Unload() {
    if (gridChanged_) {
        // The user decides: store the changes, leave without them, or go back.
        const Answer store = s_.prompts->MsgBox(QStringLiteral("Store the changes made in the datasheet of sensor ") +
                                                    s_.CurrentInstrumentID + QStringLiteral("?") + vbCrLf +
                                                    QStringLiteral("(No leaves the datasheet without storing them.)"),
                                                Buttons::YesNoCancel, Icon::Question, kTitle, Answer::Yes);
        if (store == Answer::Cancel)
            return false;
        editing_.reset();
        if (store == Answer::Yes && !Read_Values_From_Grid())
            return false;
    }
    try {
        Recordset& rs = s_.ReadingsRS;
        OpenSensorData(s_);
        if (rs.IsOpen() && rs.RecordCount() > 0) {
            if (s_.ReadingBookmark != 0 && rs.HasBookmark(s_.ReadingBookmark))
                rs.SetBookmark(s_.ReadingBookmark);
            else
                rs.MoveLast();
            panel_.fillreadings();
            panel_.showCounter();
        } else {
            panel_.fillreadings();
            panel_.showNoReadings();
        }
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" frmDatasheet.Form_Unload"));
    }
    return true;
}

void frmDatasheet::done(int result) {
    if (closing_)
        return;
    closing_ = true;
    const bool close = Form_Unload();
    closing_ = false;
    if (close)
        QDialog::done(result);
}

}  // namespace rv
