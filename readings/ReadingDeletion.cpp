/*
 * Handles the readings tab's delete button. The batch-deletion dialog runs first, and then the
 * SingleDelete, BatchDelete and DeleteAll flags of the shared AppState decide what is removed from
 * ReadingsRS. Range and whole-sensor deletions ask for confirmation, delete through the
 * reading-table functions, requery ReadingsRS and refresh the ReadingsPanel's fields and counter.
 * Any exception ends the click and goes either to TellNotStored or to LogError.
 */
#include "readings/ReadingDeletion.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "platform/Errors.h"
#include "readings/ReadingsPanel.h"
#include "readings/frmBatchDel.h"
#include "store/ReadingTable.h"
#include "ui_ReadingsTab.h"

#include <QLocale>

namespace rv {

ReadingDeletion::ReadingDeletion(AppState& s, Ui::ReadingsTab& ui, ReadingsPanel& panel, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), panel_(panel) {
    connect(ui_.imgDeleteReading, &QToolButton::clicked, this, &ReadingDeletion::imgDeleteReading_Click);
}

// After a deletion the recordset has no usable position, so it is moved to the last reading before
// the panel is filled. When nothing remains, fillreadings clears the panel and the counter is set
// to "0 of 0" afterwards.
void ReadingDeletion::showRemaining() {
    Recordset& rs = s_.ReadingsRS;
    if (rs.RecordCount() == 0) {
        panel_.fillreadings();
        ui_.txtRcount->setText(QStringLiteral("0 of 0"));
    } else {
        rs.MoveLast();
        panel_.fillreadings();
        panel_.showCounter();
    }
}

QString ReadingDeletion::readingsText(int count) {
    // Counts other than one are grouped as the default locale writes them, for example "1,200
    // readings" in an English locale.
    return count == 1 ? QStringLiteral("1 reading") : QLocale().toString(count) + QStringLiteral(" readings");
}

bool ReadingDeletion::confirm(const QString& question) const {
    return s_.prompts->MsgBox(question + vbCrLf + QStringLiteral("This cannot be undone."), Buttons::YesNo,
                              Icon::Exclamation, QStringLiteral("Quellstone's ROCKVISOR"), Answer::No) == Answer::Yes;
}

void ReadingDeletion::imgDeleteReading_Click() {
    try {
        int deleted = 0;
        {
            // The dialog lives only in this block, and exec returns once it is closed. That
            // happens before any flag is read.
            frmBatchDel choice(s_, ui_.txtRcount->window());
            choice.exec();
        }
        Recordset& rs = s_.ReadingsRS;
        // The three flags are tested one after another, not as alternatives, so each flag that is
        // set acts in turn.
        if (s_.SingleDelete) {
            rs.Delete();
            rs.Requery();
            showRemaining();
            // The bookmark is updated only when the requery left a current record; otherwise the
            // previous value stays.
            if (!rs.BOF() && !rs.EOF_())
                s_.ReadingBookmark = rs.GetBookmark();
        }
        const QString id = s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
        if (s_.BatchDelete) {
            // An empty table stops the batch deletion with an error before anything is counted or
            // asked.
            if (rs.RecordCount() <= 0)
                throw RvError(err::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record "
                                                                   "has been deleted. Requested operation requires a "
                                                                   "current record."));
            // Readings are removed for good: the user confirms what goes first.
            const QString from = s_.BatchStartDate.toString(QStringLiteral("yyyy/MM/dd"));
            const QString to = s_.BatchEndDate.toString(QStringLiteral("yyyy/MM/dd"));
            // Counted first so the question can state the number. When the count is zero, no
            // question is asked and the deletion still runs, reporting 0.
            const int inRange =
                countReadingsBetween(*s_.DBConnection, rs.TableName(), s_.BatchStartDate, s_.BatchEndDate);
            if (inRange > 0 && !confirm(QStringLiteral("Permanently delete the ") + readingsText(inRange) +
                                        QStringLiteral(" of sensor ") + id + QStringLiteral(" dated from ") + from +
                                        QStringLiteral(" to ") + to + QStringLiteral("?")))
                return;
            deleted = deleteReadingsBetween(*s_.DBConnection, rs.TableName(), s_.BatchStartDate, s_.BatchEndDate);
            rs.Requery();
            showRemaining();
            s_.prompts->MsgBox(QString::number(deleted) + QStringLiteral(" readings were deleted from ") +
                                   s_.BatchStartDate.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" and ") +
                                   s_.BatchEndDate.toString(QStringLiteral("yyyy/MM/dd")),
                               Buttons::OK);
            // A bookmark of 0 is stored when no reading remains current.
            s_.ReadingBookmark = (!rs.BOF() && !rs.EOF_()) ? rs.GetBookmark() : 0;
        }
        if (s_.DeleteAll) {
            // Counted before deleting, because the question states how many go. deleteAllReadings
            // is passed the sensor id rather than the table name.
            const int all = rs.RecordCount();
            if (all > 0 && !confirm(QStringLiteral("Permanently delete all ") + readingsText(all) +
                                    QStringLiteral(" of sensor ") + id + QStringLiteral("?")))
                return;
            deleteAllReadings(*s_.DBConnection, id);
            rs.Requery();
            panel_.fillreadings();
            // Shows the count as both position and total, for example "0 of 0" once every reading
            // is gone.
            ui_.txtRcount->setText(QString::number(rs.RecordCount()) + QStringLiteral(" of ") +
                                   QString::number(rs.RecordCount()));
        }
    } catch (const std::exception& e) {
        // Deleting from a sensor without readings is nothing to tell; a
        // deletion the database refused is.
        if (dynamic_cast<const DatabaseError*>(&e))
            TellNotStored(s_, QStringLiteral("The deletion of readings"), e, QStringLiteral(" imgDeleteReading_Click"));
        else
            LogError(s_, e, QStringLiteral(" imgDeleteReading_Click"));
    }
}

}  // namespace rv
