/*
 * Shows the rows of the shared logger table s_.SlugData in a LoggerGridModel and lets the user
 * mark which rows to append. Construction wires grid clicks, the space bar, the three layout
 * options and the append button, then Form_Load remembers the current reading and fills the grid,
 * preselecting rows with intervalMarks at the interval read from the panel's list. Switching the
 * layout redoes the preselection and the note. Append asks first, imports the marked rows with
 * progress, reports duplicates and the outcome, and archives the file when something was added.
 * Closing always runs Form_Unload once, which reopens the sensor's readings and refreshes the
 * panel.
 */
#include "logger/frmSlugData.h"

#include "platform/PictureDelegate.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "logger/LoggerAppend.h"
#include "logger/LoggerFile.h"
#include "logger/LoggerGridModel.h"
#include "logger/LoggerImport.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "readings/ReadingsPanel.h"
#include "store/SensorData.h"
#include "ui_frmSlugData.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QTableView>

namespace rv {

frmSlugData::frmSlugData(AppState& s, ReadingsPanel& panel, const QComboBox* cboSlugInt, QWidget* parent)
    : QDialog(parent), s_(s), panel_(panel), cboSlugInt_(cboSlugInt), ui_(std::make_unique<Ui::frmSlugData>()) {
    ui_->setupUi(this);
    model_ = new LoggerGridModel(this);
    QTableView* grid = ui_->MSFlexGrid1;
    grid->setModel(model_);
    // The mark column is drawn as a centred picture by its own delegate.
    grid->setItemDelegateForColumn(LoggerGridModel::kMarkColumn, new CentredPictureDelegate(grid));
    // One fixed heading row and no fixed column; every row the same height,
    // so that a file of 100,000 lines is laid out at once.
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    // The filter lets the space bar toggle a mark, in eventFilter.
    grid->installEventFilter(this);

    connect(grid, &QTableView::clicked, this, &frmSlugData::MSFlexGrid1_Click);
    connect(ui_->cmdAppend, &QPushButton::clicked, this, &frmSlugData::cmdAppend_Click);
    for (QRadioButton* option : {ui_->optDateFormat_0, ui_->optDateFormat_1, ui_->optDateFormat_2})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for the option turned off as well as the one turned on; reacting only
            // to the one turned on makes each change run once.
            if (on)
                optDateFormat_Click();
        });
    // Runs last, once the model and every connection exist.
    Form_Load();
}

frmSlugData::~frmSlugData() = default;

DateLayout frmSlugData::dateLayout() const {
    // Tested in this order: the second option, the third, then the first.
    if (ui_->optDateFormat_1->isChecked())
        return DateLayout::DayMonthYear;
    if (ui_->optDateFormat_2->isChecked())
        return DateLayout::MonthDayYear;
    // With no option checked, YearMonthDay is used.
    return DateLayout::YearMonthDay;
}

void frmSlugData::Form_Load() {
    // Every step is attempted on its own.
    attempt([&] {
        Recordset& rs = s_.ReadingsRS;
        // 0 means there is no current reading; Form_Unload then moves to the last record instead.
        s_.ReadingBookmark = (rs.IsOpen() && !rs.BOF() && !rs.EOF_()) ? rs.GetBookmark() : 0;
    });
    attempt([&] {
        ui_->lblHeader->setText(QStringLiteral("Click to download textfile data to Sensor ") +
                                s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString());
    });
    ui_->cmdAppend->setEnabled(true);
    attempt([&] { PopulateSFlexGrid(ui_->MSFlexGrid1, s_.SlugData); });
}

bool frmSlugData::PopulateSFlexGrid(QTableView* grid, const std::shared_ptr<const LoggerTable>& rows) {
    // The interval is read once here and kept, so later layout changes reuse it even if the list
    // changes meanwhile.
    interval_ = cboSlugInt_ ? intervalHours(cboSlugInt_->currentText()) : 24;
    if (!rows || rows->rowCount() == 0) {
        model_->setRows(rows, {});
        grid->horizontalHeader()->resizeSection(
            0, grid->fontMetrics().horizontalAdvance(QStringLiteral("No Readings")) + 24);
        return false;
    }
    model_->setRows(rows, intervalMarks(*rows, dateLayout(), interval_));
    showLayoutNote();
    // Each column 120 twips (1/12 inch) wide per character of its heading.
    const double perCharacter = 120.0 * grid->logicalDpiX() / 1440.0;
    for (int c = 0; c < model_->columnCount(); ++c)
        grid->horizontalHeader()->resizeSection(
            c, static_cast<int>(perCharacter * LoggerGridModel::heading(c).trimmed().size() + 0.5));
    return true;
}

void frmSlugData::optDateFormat_Click() {
    // The preselection follows the dates as the chosen layout reads them; the
    // marks the user set by hand stay as set.
    attempt([&] {
        if (model_->rowCount() > 0 && s_.SlugData)
            model_->setMarks(intervalMarks(*s_.SlugData, dateLayout(), interval_));
    });
    attempt([&] { showLayoutNote(); });
}

void frmSlugData::showLayoutNote() {
    const QString note = s_.SlugData ? dateLayoutNote(*s_.SlugData, dateLayout()) : QString();
    ui_->lblLayoutNote->setText(note);
    ui_->lblLayoutNote->setVisible(!note.isEmpty());
}

void frmSlugData::MSFlexGrid1_Click(const QModelIndex& index) {
    if (!index.isValid() || index.column() != LoggerGridModel::kMarkColumn)
        return;
    model_->setMarked(index.row(), !model_->isMarked(index.row()));
}

bool frmSlugData::eventFilter(QObject* watched, QEvent* event) {
    // The space bar turns over the mark of the current row.
    if (watched == ui_->MSFlexGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        const QModelIndex current = ui_->MSFlexGrid1->currentIndex();
        if (current.isValid())
            MSFlexGrid1_Click(model_->index(current.row(), LoggerGridModel::kMarkColumn));
        // The key is consumed even when there is no current cell, so the table view never gets it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSlugData::cmdAppend_Click() {
    // Every step is attempted on its own.
    attempt([&] {
        // What the chosen layout cannot read is said again before anything is appended.
        QString question = QStringLiteral("All the checked data will be added to sensor:  ") + s_.CurrentInstrumentID +
                           QStringLiteral(" ?");
        if (s_.SlugData) {
            const QString note = dateLayoutNote(*s_.SlugData, dateLayout());
            if (!note.isEmpty())
                question += vbCrLf + vbCrLf + note;
        }
        const Answer a = s_.prompts->MsgBox(question, Buttons::YesNo);
        if (a == Answer::Yes)
            appendMarked();
    });
    // The grid is cleared and the dialog closed whatever the answer was, and even when the first
    // step failed.
    attempt([&] { model_->clear(); });
    ui_->cmdAppend->setEnabled(false);
    accept();
}

void frmSlugData::appendMarked() {
    const QString id = s_.CurrentInstrumentID;
    const std::shared_ptr<const LoggerTable> rows = s_.SlugData;
    if (!rows || rows->rowCount() == 0) {
        s_.prompts->MsgBox(QStringLiteral(" No data was found to append"), Buttons::OK);
        return;
    }

    const DateLayout layout = dateLayout();
    LoggerImport result;
    try {
        const auto task = beginProgress(
            s_.progress, QStringLiteral("Appending the marked readings to sensor ") + id + QStringLiteral(" …"),
            rows->rowCount());
        // A Cancelled from the progress task is caught apart from other errors and reported as
        // appending nothing.
        result = importLoggerRows(s_, id, *rows, model_->marks(), layout, task.get());
    } catch (const Cancelled&) {
        s_.prompts->MsgBox(QStringLiteral("The import was cancelled; nothing was appended to sensor ") + id +
                               QLatin1Char('.'),
                           Buttons::OK, Icon::Information, QStringLiteral("Quellstone's ROCKVISOR"));
        return;
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" cmdAppend_Click"));
        s_.prompts->MsgBox(QStringLiteral("The readings could not be appended to sensor ") + id +
                               QStringLiteral("; nothing was appended.") + vbCrLf + QString::fromUtf8(e.what()),
                           Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's ROCKVISOR"));
        return;
    }
    const LoggerAppendCount& count = result.count;
    const QStringList duplicates = result.duplicateMessages();
    for (const QString& text : duplicates)
        s_.prompts->MsgBox(text, Buttons::OK, Icon::None,
                           count.duplicates <= kDuplicateMessages ? QString() : QStringLiteral("Duplicate Reading"));
    s_.prompts->MsgBox(result.closing(id, layout), Buttons::OK);

    if (count.appended >= 1) {
        try {
            // Runs only when at least one row was appended; a failure here is logged but not
            // shown, and the appended rows stay.
            archiveLoggerFile(s_.AppDataFolder, id, s_.clock->today());
        } catch (const std::exception& e) {
            LogError(s_, e, QStringLiteral(" cmdAppend_Click"));
        }
    }
}

void frmSlugData::done(int result) {
    // done can be reached more than once, so unloaded_ keeps Form_Unload to a single run.
    if (!unloaded_) {
        unloaded_ = true;
        Form_Unload();
    }
    QDialog::done(result);
}

void frmSlugData::Form_Unload() {
    // Every step is attempted on its own.
    Recordset& rs = s_.ReadingsRS;
    // The readings set is closed before OpenSensorData reopens it and before the bookmark is
    // looked up.
    attempt([&] { rs.Close(); });
    s_.SlugData.reset();
    attempt([&] { OpenSensorData(s_); });
    attempt([&] {
        if (rs.RecordCount() < 1)
            return;
        // The remembered reading is restored only if the reopened set still has it; otherwise the
        // cursor goes to the last record.
        if (s_.ReadingBookmark != 0 && rs.HasBookmark(s_.ReadingBookmark))
            rs.SetBookmark(s_.ReadingBookmark);
        else
            rs.MoveLast();
    });
    attempt([&] { panel_.fillreadings(); });
    attempt([&] {
        // The panel shows its counter only when readings exist, and its no-readings state
        // otherwise.
        if (rs.RecordCount() > 0)
            panel_.showCounter();
        else
            panel_.showNoReadings();
    });
}

}  // namespace rv
