#include "readings/ReadingsPanel.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "platform/BoxColour.h"
#include "platform/Errors.h"
#include "platform/KeyFilter.h"
#include "readings/ReadingRules.h"
#include "store/SensorData.h"
#include "ui_ReadingsTab.h"

#include <QSignalBlocker>

#include <array>

namespace rv {

namespace {

std::array<QLineEdit*, 5> channelBoxes(Ui::ReadingsTab& ui) {
    return {ui.txtChannel_1, ui.txtChannel_2, ui.txtChannel_3, ui.txtChannel_4, ui.txtChannel_5};
}

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A flag column shows checked unless it is stored False.
Qt::CheckState flagState(const QVariant& v) {
    return (!v.isNull() && v.toLongLong() == 0) ? Qt::Unchecked : Qt::Checked;
}

}  // namespace

ReadingsPanel::ReadingsPanel(AppState& s, Ui::ReadingsTab& ui, QObject* parent) : QObject(parent), s_(s), ui_(ui) {
    connect(ui_.imgAddReading, &QToolButton::clicked, this, &ReadingsPanel::imgAddReading_Click);
    connect(ui_.imgFirst, &QToolButton::clicked, this, &ReadingsPanel::imgFirst_Click);
    connect(ui_.imgPrevData, &QToolButton::clicked, this, &ReadingsPanel::imgPrevData_Click);
    connect(ui_.imgNextData, &QToolButton::clicked, this, &ReadingsPanel::imgNextData_Click);
    connect(ui_.imgLast, &QToolButton::clicked, this, &ReadingsPanel::imgLast_Click);

    new KeyPressFilter(ui_.txtChannelT, &ReadingsPanel::txtChannel_KeyPress);
    for (QLineEdit* box : channelBoxes(ui_))
        new KeyPressFilter(box, &ReadingsPanel::txtChannel_KeyPress);

    // A changed date or time re-keys the reading once the change is made: a
    // value picked from the calendar or the arrows at once, a typed one when
    // the user leaves the picker.
    ui_.dtpRdate->setKeyboardTracking(false);
    ui_.dtpRtime->setKeyboardTracking(false);
    connect(ui_.dtpRdate, &QDateEdit::dateChanged, this, &ReadingsPanel::dateChanged);
    connect(ui_.dtpRdate, &QDateEdit::editingFinished, this, &ReadingsPanel::dateChanged);
    connect(ui_.dtpRtime, &QTimeEdit::timeChanged, this, &ReadingsPanel::CheckDateTime);
    connect(ui_.dtpRtime, &QTimeEdit::editingFinished, this, &ReadingsPanel::CheckDateTime);
    // Selecting all and typing a whole date or time replaces it.
    new PickerTypingFilter(ui_.dtpRdate);
    new PickerTypingFilter(ui_.dtpRtime);
}

void ReadingsPanel::commitPickers() {
    // A date or time typed into a picker is taken when the picker is left,
    // but a tool button takes no focus: whatever is clicked next, the text
    // typed is what counts. The re-keying check runs where it is needed.
    const QSignalBlocker quietDate(ui_.dtpRdate);
    const QSignalBlocker quietTime(ui_.dtpRtime);
    ui_.dtpRdate->interpretText();
    ui_.dtpRtime->interpretText();
}

void ReadingsPanel::setEditable(bool editable) {
    // Without a reading on screen there is nothing for typed values to go
    // into: the value boxes take no typing until a reading is added.
    // (The panel is filled after the sensor's boxes are configured, so these
    // states are the last word whenever the tab is shown.)
    editable = editable && !s_.ReadOnly;  // nothing typed could be stored
    ui_.grpChannels->setEnabled(editable);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_.txtChannelT, ui_.dtpRdate, ui_.dtpRtime, ui_.chkTemporal, ui_.chkSpatial})
        w->setEnabled(editable);
}

void ReadingsPanel::showNoReadings() { ui_.txtRcount->setText(QStringLiteral("0 of 0")); }

void ReadingsPanel::showInstrument(const QString& id) { ui_.txtSensor3->setText(id); }

void ReadingsPanel::configureChannels(const QStringList& anchorLocations) {
    try {
        ui_.lblError->setVisible(false);
        const auto channels = channelBoxes(ui_);
        const std::array<QLabel*, 5> mm = {ui_.lblmm_1, ui_.lblmm_2, ui_.lblmm_3, ui_.lblmm_4, ui_.lblmm_5};
        const std::array<QLabel*, 5> locations = {ui_.lbln_1, ui_.lbln_2, ui_.lbln_3, ui_.lbln_4, ui_.lbln_5};
        for (std::size_t i = 0; i < 5; ++i) {
            channels[i]->setEnabled(false);
            setBase(channels[i], kDisabledGrey);
            mm[i]->setEnabled(false);
            mm[i]->setText(QStringLiteral("mm"));
            locations[i]->setEnabled(false);
            locations[i]->clear();
        }
        for (qsizetype i = 0; i < std::min<qsizetype>(anchorLocations.size(), 5); ++i) {
            const auto k = static_cast<std::size_t>(i);
            locations[k]->setText(anchorLocations[i]);
            locations[k]->setEnabled(true);
            mm[k]->setEnabled(true);
            channels[k]->setEnabled(true);
            setBase(channels[k], Qt::white);
        }
        ui_.txtChannelT->setEnabled(true);
        setBase(ui_.txtChannelT, Qt::white);
        ui_.lblTemp->setEnabled(true);
        ui_.Label47->setEnabled(true);
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" Module1_ConfigureForm"));
    }
}

QString ReadingsPanel::currentInstrumentId() const {
    return s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
}

void ReadingsPanel::dateChanged() {
    ShowFutureDateWarning();
    CheckDateTime();
}

int ReadingsPanel::txtChannel_KeyPress(int keyAscii) { return numberKeyFilter(keyAscii); }

void ReadingsPanel::clearPanel() {
    const QSignalBlocker quietDate(ui_.dtpRdate);
    const QSignalBlocker quietTime(ui_.dtpRtime);
    ui_.txtReadingID->clear();
    ui_.dtpRdate->setDate(s_.clock->today());
    ui_.dtpRtime->setTime(QTime(12, 0, 0));
    ui_.txtChannelT->clear();
    for (QLineEdit* box : channelBoxes(ui_))
        box->clear();
}

void ReadingsPanel::showCounter() {
    const Recordset& rs = s_.ReadingsRS;
    const QString count = QString::number(rs.RecordCount());
    ui_.txtRcount->setText(QString::number(rs.AbsolutePosition()) + QStringLiteral(" of ") + count);
    // Wide enough for the largest position of this count, so no digit is cut.
    QLineEdit* box = ui_.txtRcount;
    const QString widest = count + QStringLiteral(" of ") + count;
    const QMargins margins = box->textMargins();
    const int needed = box->fontMetrics().horizontalAdvance(widest) + margins.left() + margins.right() + 16;
    if (box->maximumWidth() < needed)
        box->setMaximumWidth(needed);
    if (box->minimumWidth() < needed)
        box->setMinimumWidth(needed);
    box->setCursorPosition(0);
}

void ReadingsPanel::fillreadings() {
    try {
        Recordset& rs = s_.ReadingsRS;
        if (!rs.IsOpen()) {
            // No sensor (the user has been told so already): an empty panel.
            clearPanel();
            setEditable(false);
            ui_.lblError->setVisible(false);
            return;
        }
        if (rs.RecordCount() == 0) {
            clearPanel();
            setEditable(false);
            ui_.lblError->setText(QStringLiteral("0 Readings - Click the Add button to add a reading"));
            ui_.lblError->setVisible(true);
            return;
        }
        if (rs.BOF() || rs.EOF_()) {
            clearPanel();
            setEditable(false);
            s_.prompts->MsgBox(QStringLiteral("No readings found"), Buttons::OK, Icon::Exclamation,
                               QStringLiteral("Cannot Move"));
            return;
        }
        setEditable(true);
        ui_.lblError->setVisible(false);
        ui_.txtReadingID->setText(textOf(rs.Field(QStringLiteral("DateTimeKey"))));
        {
            // Showing a reading is not changing its date or time.
            const QSignalBlocker quietDate(ui_.dtpRdate);
            const QSignalBlocker quietTime(ui_.dtpRtime);
            ui_.dtpRdate->setDate(readingDate(textOf(rs.Field(QStringLiteral("ReadingDate")))));
            ui_.dtpRtime->setTime(readingTime(textOf(rs.Field(QStringLiteral("ReadingTime")))));
        }
        ui_.txtChannelT->setText(textOf(rs.Field(QStringLiteral("ChannelT"))));
        const auto boxes = channelBoxes(ui_);
        for (int i = 0; i < 5; ++i)
            boxes[static_cast<std::size_t>(i)]->setText(textOf(rs.Field(QStringLiteral("Channel%1").arg(i + 1))));
        ui_.chkTemporal->setCheckState(flagState(rs.Field(QStringLiteral("Plottemporal"))));
        ui_.chkSpatial->setCheckState(flagState(rs.Field(QStringLiteral("PlotSpatial"))));
        showCounter();
        ShowFutureDateWarning();
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" Module1_fillreadings"));
    }
}

void ReadingsPanel::ShowFutureDateWarning() {
    if (ui_.dtpRdate->date() > s_.clock->today()) {
        ui_.lblError->setText(QStringLiteral("Warning: Reading Date is in the future"));
        ui_.lblError->setVisible(true);
    } else {
        ui_.lblError->setVisible(false);
    }
}

bool ReadingsPanel::SaveReadings() {
    Recordset& rs = s_.ReadingsRS;
    try {
        commitPickers();
        if (s_.ReadOnly || !rs.IsOpen() || rs.RecordCount() <= 0 || rs.BOF() || rs.EOF_())
            return true;

        // A value that is not a number is refused before anything is written.
        // (A value left as it was stored, by an older import say, is not the
        // user's doing: it is kept as it is.)
        auto refuse = [&](QLineEdit* box, const QString& what) {
            s_.prompts->MsgBox(QStringLiteral("The value \"") + box->text() + QStringLiteral("\" of ") + what +
                                   QStringLiteral(" is not a number.") + vbCrLf +
                                   QStringLiteral("Correct it or empty the box; the reading has not been saved."),
                               Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
            box->setFocus();
            box->selectAll();
            return false;
        };
        const auto boxes = channelBoxes(ui_);
        std::array<QString, 5> channels;
        for (int i = 0; i < 5; ++i) {
            QLineEdit* box = boxes[static_cast<std::size_t>(i)];
            const QString column = QStringLiteral("Channel%1").arg(i + 1);
            const auto stored = channelText(box->text());
            if (!stored && box->text() != textOf(rs.Field(column)))
                return refuse(box, QStringLiteral("channel ") + QString::number(i + 1));
            channels[static_cast<std::size_t>(i)] = stored ? *stored : box->text();
        }
        auto temperature = temperatureText(ui_.txtChannelT->text());
        if (!temperature && ui_.txtChannelT->text() != textOf(rs.Field(QStringLiteral("ChannelT"))))
            return refuse(ui_.txtChannelT, QStringLiteral("the temperature"));
        if (!temperature)
            temperature = ui_.txtChannelT->text();

        // A date or time changed without leaving its picker is checked first,
        // so that no other reading's key is ever written over.
        const QDateTime at(ui_.dtpRdate->date(), ui_.dtpRtime->time());
        if (readingKey(currentInstrumentId(), at) != textOf(rs.Field(QStringLiteral("DateTimeKey"))))
            CheckDateTime();

        // Only what differs from the stored reading is written: leaving a
        // reading unchanged leaves its row as it was (an empty box is an
        // empty value, a flag shown checked is a null flag).
        auto store = [&rs](const QString& column, const QVariant& value) {
            if (textOf(rs.Field(column)) != value.toString())
                rs.SetField(column, value);
        };
        auto storeFlag = [&rs](const QString& column, bool checked) {
            if ((flagState(rs.Field(column)) == Qt::Checked) != checked)
                rs.SetField(column, checked);
        };
        const QDateTime when(ui_.dtpRdate->date(), ui_.dtpRtime->time());
        store(QStringLiteral("DateTimeKey"), readingKey(currentInstrumentId(), when));
        store(QStringLiteral("FullDate"), fullDateText(when));
        store(QStringLiteral("ReadingDate"), readingDateText(when.date()));
        store(QStringLiteral("ReadingTime"), readingTimeText(when.time()));
        store(QStringLiteral("ChannelT"), *temperature);
        for (int i = 0; i < 5; ++i)
            store(QStringLiteral("Channel%1").arg(i + 1), channels[static_cast<std::size_t>(i)]);
        storeFlag(QStringLiteral("Plottemporal"), ui_.chkTemporal->isChecked());
        storeFlag(QStringLiteral("PlotSpatial"), ui_.chkSpatial->isChecked());
        // A changed reading is marked, so that the next preparation pass recomputes it.
        if (rs.EditPending())
            rs.SetField(QStringLiteral("IsDirty"), true);
        rs.Update();
    } catch (const RecordChanged& changed) {
        // Another engineer's edit is kept and shown; the user may type theirs again.
        attempt([&] { rs.CancelUpdate(); });
        return TellChanged(s_, QStringLiteral("The reading ") + ui_.txtReadingID->text(), changed,
                           [this] { fillreadings(); });
    } catch (const std::exception& e) {
        attempt([&] { rs.CancelUpdate(); });
        TellNotStored(s_, QStringLiteral("The reading ") + ui_.txtReadingID->text(), e,
                      QStringLiteral(" G_SaveReadings"));
    }
    return true;
}

bool ReadingsPanel::DupID(const QString& key) {
    bool result = false;
    try {
        Recordset& rs = s_.ReadingsRS;
        if (rs.RecordCount() == 0)
            return false;
        rs.MoveFirst();
        if (!rs.Find(QStringLiteral("DateTimeKey"), key))
            return false;
        result = rs.AbsolutePosition() != s_.SavedReadingPosition;
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" G_DupID"));
    }
    return result;
}

void ReadingsPanel::CheckDateTime() {
    Recordset& rs = s_.ReadingsRS;
    // Without a reading on screen there is nothing to re-key.
    if (checking_ || !rs.IsOpen() || s_.ReadOnly || rs.RecordCount() <= 0 || rs.BOF() || rs.EOF_())
        return;
    checking_ = true;
    try {
        s_.SavedReadingPosition = rs.AbsolutePosition();
        const QDate date = ui_.dtpRdate->date();
        const QTime time = ui_.dtpRtime->time();
        const QString T = readingTimeText(time);
        const QString key = readingKey(currentInstrumentId(), QDateTime(date, time));
        if (key == rs.Field(QStringLiteral("DateTimeKey")).toString()) {
            checking_ = false;
            return;
        }
        if (DupID(key)) {
            s_.prompts->MsgBox(QStringLiteral("There is already a reading on ") + readingDateText(date) +
                                   QStringLiteral(" at ") + T,
                               Buttons::OK, Icon::None, QStringLiteral("Duplicate Reading"));
            rs.SetAbsolutePosition(s_.SavedReadingPosition);
            {
                const QSignalBlocker quietDate(ui_.dtpRdate);
                const QSignalBlocker quietTime(ui_.dtpRtime);
                ui_.dtpRdate->setDate(readingDate(rs.Field(QStringLiteral("ReadingDate")).toString()));
                ui_.dtpRtime->setTime(readingTime(rs.Field(QStringLiteral("ReadingTime")).toString()));
            }
            ShowFutureDateWarning();
            ui_.dtpRdate->setFocus();
        } else {
            rs.SetAbsolutePosition(s_.SavedReadingPosition);
            rs.SetField(QStringLiteral("DateTimeKey"), key);
            rs.SetField(QStringLiteral("FullDate"), fullDateText(QDateTime(date, time)));
            rs.SetField(QStringLiteral("ReadingDate"), readingDateText(date));
            rs.SetField(QStringLiteral("ReadingTime"), T);
            rs.SetField(QStringLiteral("IsDirty"), true);
            rs.Update();
            rs.Requery();
            rs.MoveFirst();
            if (!rs.Find(QStringLiteral("DateTimeKey"), key)) {
                s_.prompts->MsgBox(QStringLiteral("error"), Buttons::OK);
            } else {
                // The typed values are still on the panel; only the key moved.
                ui_.txtReadingID->setText(key);
                showCounter();
                ShowFutureDateWarning();
            }
        }
    } catch (const std::exception& e) {
        attempt([&] { rs.CancelUpdate(); });
        // The reading keeps its date and time; the user is told.
        TellNotStored(s_, QStringLiteral("The new date and time of reading ") + ui_.txtReadingID->text(), e,
                      QStringLiteral(" G_CheckDateTime"));
    }
    checking_ = false;
}

void ReadingsPanel::imgAddReading_Click() {
    Recordset& rs = s_.ReadingsRS;
    try {
        if (!rs.IsOpen()) {
            // Readings go into the current sensor's table (without a sensor the
            // user is told to add one first).
            OpenSensorData(s_);
            if (!rs.IsOpen())
                return;
        }
        if (rs.RecordCount() > 0 && !SaveReadings())
            return;
        const QDateTime t = s_.clock->now();
        const QString key = readingKey(currentInstrumentId(), t);
        s_.SavedReadingPosition = 0;  // no reading is being re-keyed
        if (DupID(key)) {
            s_.prompts->MsgBox(QStringLiteral("There is already a reading with that date and time"), Buttons::OK,
                               Icon::None, QStringLiteral("Duplicate Reading"));
            ui_.dtpRdate->setFocus();
            return;
        }
        rs.AddNew();
        rs.SetField(QStringLiteral("DateTimeKey"), key);
        rs.SetField(QStringLiteral("FullDate"), fullDateText(t));
        rs.SetField(QStringLiteral("ReadingDate"), readingDateText(t.date()));
        rs.SetField(QStringLiteral("ReadingTime"), readingTimeText(t.time()));
        rs.SetField(QStringLiteral("IsDirty"), true);
        rs.SetField(QStringLiteral("Plottemporal"), true);
        rs.SetField(QStringLiteral("PlotSpatial"), false);
        rs.Update();
        rs.Requery();
        rs.MoveLast();
        showCounter();
        fillreadings();
    } catch (const std::exception& e) {
        attempt([&] { rs.CancelUpdate(); });
        TellNotStored(s_, QStringLiteral("The new reading"), e, QStringLiteral(" imgAddReading_Click"));
    }
}

void ReadingsPanel::navigate(Move move, const QString& tag) {
    Recordset& rs = s_.ReadingsRS;
    try {
        if (rs.RecordCount() <= 0)
            return;
        if (!SaveReadings())
            return;
        const int position = rs.AbsolutePosition();
        const int count = rs.RecordCount();
        const bool atStart = position == 1 || (move == Move::Previous && position == Recordset::PosBOF);
        const bool atEnd = position == count || (move == Move::Next && position == Recordset::PosEOF);
        switch (move) {
        case Move::First:
        case Move::Previous:
            if (atStart) {
                s_.prompts->MsgBox(QStringLiteral("Start of readings"), Buttons::OK);
                return;
            }
            if (move == Move::First)
                rs.MoveFirst();
            else
                rs.MovePrevious();
            break;
        case Move::Next:
        case Move::Last:
            if (atEnd) {
                s_.prompts->MsgBox(QStringLiteral("End of readings"), Buttons::OK);
                return;
            }
            if (move == Move::Last)
                rs.MoveLast();
            else
                rs.MoveNext();
            break;
        }
        fillreadings();
        showCounter();
    } catch (const std::exception& e) {
        LogError(s_, e, tag);
    }
}

void ReadingsPanel::imgFirst_Click() { navigate(Move::First, QStringLiteral(" imgFirst_Click")); }
void ReadingsPanel::imgPrevData_Click() { navigate(Move::Previous, QStringLiteral(" imgPrevData_Click")); }
void ReadingsPanel::imgNextData_Click() { navigate(Move::Next, QStringLiteral(" imgNextData_Click")); }
void ReadingsPanel::imgLast_Click() { navigate(Move::Last, QStringLiteral(" imgLast_Click")); }

}  // namespace rv
