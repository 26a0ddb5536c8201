/*
 * Connects the sensor selector, its step buttons and its delete button to the shared SensorsRS and
 * to the SensorRecord that shows the current row. Each choice or step first calls
 * SensorRecord::savefields to store, or refuse, the details on screen. The cursor is moved and
 * fillfields shows the new row only when savefields returns true. fillSensorList builds the list
 * from the cursor to the end of the recordset. The record's sensorShown and sensorStored signals
 * keep each sensor's place in the list current. Typed text is completed to a listed number chosen
 * by completionIndex, except after a deleting key.
 */
#include "sensors/SensorNavigation.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "platform/Errors.h"
#include "sensors/SensorList.h"
#include "sensors/SensorRecord.h"
#include "sensors/SensorRules.h"
#include "store/Schema.h"
#include "ui_FilterPanel.h"
#include "ui_IdentificationTab.h"
#include "ui_InstallationTab.h"

#include <QKeyEvent>

namespace rv {

namespace {

// Sees the keys of the sensor list's text box as they go down.
class KeyDownFilter : public QObject {
public:
    // The filter is parented to the watched line edit, so it lives and dies with it.
    KeyDownFilter(QObject* target, std::function<void(int)> handler) : QObject(target), handler_(std::move(handler)) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            handler_(static_cast<QKeyEvent*>(event)->key());
        // The key is only reported, never consumed, so the line edit still receives it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> handler_;
};

}  // namespace

// The cursor is left past the last row, so callers that go on to read the record must move back to
// the first row.
void fillSensorList(AppState& s, QComboBox* cboSensors) {
    // Emptied as a new list in one step, not row by row.
    auto* list = qobject_cast<SensorListModel*>(cboSensors->model());
    // A box without a SensorListModel is cleared the usual way and gets no places.
    if (list)
        list->clear();
    else
        cboSensors->clear();
    Recordset& rs = s.SensorsRS;
    // An empty recordset, or a cursor already past its end, leaves the box empty.
    if (rs.RecordCount() <= 0 || rs.EOF_())
        return;
    QStringList ids;
    ids.reserve(rs.RecordCount());
    QHash<QString, QString> places;
    places.reserve(rs.RecordCount());
    // Column positions are looked up once, outside the loop that may run over every sensor.
    const int col = rs.FieldIndex(QStringLiteral("InstrumentID"));
    const int level = rs.FieldIndex(QStringLiteral("Level"));
    const int location = rs.FieldIndex(QStringLiteral("Location"));
    for (; !rs.EOF_(); rs.MoveNext()) {
        ids << rs.Field(col).toString();
        const QString place = sensorPlaceText(rs.Field(level).toString(), rs.Field(location).toString());
        // A sensor without a place gets no hash entry, and the model then shows the bare number.
        if (!place.isEmpty())
            places.insert(ids.back(), place);
    }
    // The places first: the items are drawn with them.
    if (list)
        list->setPlaces(std::move(places));
    // All the numbers go in with one addItems call rather than one insert per row.
    cboSensors->addItems(ids);
}

void SensorNavigation::showSensorList() {
    Recordset& rs = s_.SensorsRS;
    // With the cursor before the first row or after the last there is nothing to list, so the box,
    // its text and the count are reset instead.
    if (rs.BOF() || rs.EOF_()) {
        ui_.selector.cboSensors->clear();
        ui_.selector.cboSensors->setEditText(QString());
        ui_.filter.txtSCount->setText(QStringLiteral("0"));
        return;
    }
    rs.MoveFirst();
    fillSensorList(s_, ui_.selector.cboSensors);
    // fillSensorList leaves the cursor past the last row, so it is moved back to the first row.
    rs.MoveFirst();
    ui_.filter.txtSCount->setText(QString::number(rs.RecordCount()));
}

void SensorNavigation::showCurrentSensor() {
    const Recordset& rs = s_.SensorsRS;
    // An off-row or closed recordset leaves the box's text as it was.
    if (rs.IsOpen() && !rs.BOF() && !rs.EOF_())
        ui_.selector.cboSensors->setEditText(rs.Field(QStringLiteral("InstrumentID")).toString());
}

SensorNavigation::SensorNavigation(AppState& s, const SensorWidgets& ui, SensorRecord& record, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), record_(record) {
    ui_.selector.cboSensors->setCompleter(nullptr);  // completion follows the program's own rule below
    // The list shows where each sensor is; a sensor shown or stored brings its place up to date.
    SensorListModel* list = useSensorList(ui_.selector.cboSensors);
    // The place is read from the current row, not looked up by the id. It is right only because
    // both signals are emitted while the row that was shown or stored is still current.
    const auto placeOfCurrent = [this, list](const QString& id) {
        const Recordset& rs = s_.SensorsRS;
        attempt([&] {
            if (rs.IsOpen() && !rs.BOF() && !rs.EOF_())
                list->setPlace(id, sensorPlaceText(rs.Field(QStringLiteral("Level")).toString(),
                                                   rs.Field(QStringLiteral("Location")).toString()));
        });
    };
    connect(&record_, &SensorRecord::sensorShown, this, placeOfCurrent);
    connect(&record_, &SensorRecord::sensorStored, this, placeOfCurrent);
    // activated is emitted only for the user's choice, not for setEditText, so the program's own
    // updates of the text do not move the cursor.
    connect(ui_.selector.cboSensors, &QComboBox::activated, this, &SensorNavigation::cboSensors_Click);
    new KeyDownFilter(ui_.selector.cboSensors->lineEdit(), [this](int key) { cboSensors_KeyDown(key); });
    // textEdited, unlike textChanged, is not emitted by setText, so the setText inside complete()
    // does not call complete() again.
    connect(ui_.selector.cboSensors->lineEdit(), &QLineEdit::textEdited, this, &SensorNavigation::complete);
    connect(ui_.selector.imgNext, &QToolButton::clicked, this, &SensorNavigation::imgNext_Click);
    connect(ui_.selector.imgPrevious, &QToolButton::clicked, this, &SensorNavigation::imgPrevious_Click);
    connect(ui_.selector.imgDelete, &QToolButton::clicked, this, &SensorNavigation::imgDelete_Click);
}

void SensorNavigation::cboSensors_Click() {
    // While Firstload is set, a choice in the box is ignored.
    if (s_.Firstload)
        return;
    try {
        Recordset& rs = s_.SensorsRS;
        const QString chosen = ui_.selector.cboSensors->currentText();
        // A refused save keeps the user on the shown sensor. The box is set back to that sensor's
        // number, so it does not name a sensor other than the one shown.
        if (!record_.savefields()) {
            // The sensor on screen stays current until its details can be stored.
            if (!rs.BOF() && !rs.EOF_())
                ui_.selector.cboSensors->setEditText(rs.Field(QStringLiteral("InstrumentID")).toString());
            return;
        }
        // The search runs from the first row. fillfields runs whether or not the number was found.
        rs.MoveFirst();
        if (!rs.Find(QStringLiteral("InstrumentID"), chosen))
            s_.prompts->MsgBox(QStringLiteral("Error: Could not find data on the chosen sensor"), Buttons::OK);
        record_.fillfields();
        ui_.filter.txtSCount->setText(QString::number(rs.RecordCount()));
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" cboSensors_Click"));
    }
}

void SensorNavigation::cboSensors_KeyDown(int keyCode) {
    // Delete and Backspace turn completion off, so a completed tail the user just removed is not
    // put back at once. Any other key except Return or Enter turns it back on; those two leave it
    // as it was.
    if (keyCode == Qt::Key_Delete || keyCode == Qt::Key_Backspace)
        SuppressAutoComplete = true;
    else if (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter)
        SuppressAutoComplete = false;
}

void SensorNavigation::complete(const QString& typed) {
    if (SuppressAutoComplete)
        return;
    QStringList items;
    // The candidates are the box's item texts, in list order.
    for (int i = 0; i < ui_.selector.cboSensors->count(); ++i)
        items << ui_.selector.cboSensors->itemText(i);
    const int index = completionIndex(items, typed);
    if (index < 0)
        return;
    // The completed part is selected, so that the next key replaces it.
    QLineEdit* edit = ui_.selector.cboSensors->lineEdit();
    edit->setText(items[index]);
    // If "1042" is chosen for the typed "10", the text becomes "1042" with "42" selected: start 2,
    // length 4 minus 2.
    edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(items[index].size() - typed.size()));
}

void SensorNavigation::imgNext_Click() {
    try {
        Recordset& rs = s_.SensorsRS;
        // Position 1 is the first row (see imgPrevious_Click), so a position equal to RecordCount
        // is the last row. The end is checked before saving, so a click at the end stores nothing.
        if (rs.AbsolutePosition() == rs.RecordCount()) {
            s_.prompts->MsgBox(QStringLiteral("End of sensors"), Buttons::OK);
            return;
        }
        if (!record_.savefields())
            return;
        rs.MoveNext();
        record_.fillfields();
        ui_.selector.cboSensors->setEditText(rs.Field(QStringLiteral("InstrumentID")).toString());
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" imgNext_Click"));
    }
}

void SensorNavigation::imgPrevious_Click() {
    try {
        Recordset& rs = s_.SensorsRS;
        // As in imgNext_Click, the start is checked before anything is saved.
        if (rs.AbsolutePosition() == 1) {
            s_.prompts->MsgBox(QStringLiteral("Start of Sensors"), Buttons::OK);
            return;
        }
        if (!record_.savefields())
            return;
        rs.MovePrevious();
        record_.fillfields();
        ui_.selector.cboSensors->setEditText(rs.Field(QStringLiteral("InstrumentID")).toString());
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" imgPrevious_Click"));
    }
}

void SensorNavigation::imgDelete_Click() {
    // Every step is attempted; the last failure, if any, is what the log line reports.
    int number = 0;
    QString description;
    auto step = [&](auto&& work) {
        try {
            work();
        } catch (const std::exception& e) {
            number = errorNumber(e);
            description = QString::fromUtf8(e.what());
        }
    };
    Recordset& rs = s_.SensorsRS;
    QString id;
    // If the id cannot be read, the question names no sensor but is still asked.
    step([&] { id = rs.Field(QStringLiteral("InstrumentID")).toString(); });
    const Answer answer =
        s_.prompts->MsgBox(QStringLiteral("Permanently delete Sensor ") + id + QStringLiteral(" from database?"),
                           Buttons::YesNo, Icon::None, QStringLiteral("Quellstone's ROCKVISOR"));
    // Any answer but No goes on to delete.
    if (answer == Answer::No)
        return;
    step([&] {
        // A readings recordset open on this sensor's table is closed before that table is dropped.
        if (s_.ReadingsRS.IsOpen() && s_.ReadingsRS.TableName() == id)
            s_.ReadingsRS.Close();
        dropReadingTable(*s_.DBConnection, id);
    });
    // The network configuration is removed after the reading table and before the sensor's row,
    // and each step runs even when an earlier one failed.
    step([&] { deleteNetworkConfig(*s_.DBConnection, id); });
    step([&] { rs.Delete(); });
    step([&] { ui_.selector.cboSensors->clear(); });
    // The list is rebuilt from the first row and the cursor put back on it. With no sensors left
    // the box stays empty, and fillfields clears the record.
    step([&] {
        if (rs.RecordCount() > 0) {
            rs.MoveFirst();
            fillSensorList(s_, ui_.selector.cboSensors);
            rs.MoveFirst();
            ui_.selector.cboSensors->setEditText(rs.Field(QStringLiteral("InstrumentID")).toString());
        }
    });
    step([&] { record_.fillfields(); });
    // The line is written on every path past the question, with number 0 and an empty description
    // when nothing failed.
    WriteLog(s_, QStringLiteral("Err #") + QString::number(number) + QStringLiteral(": ") + description +
                     QStringLiteral(" imgDelete_Click"));
}

}  // namespace rv
