/*
 * Adds a sensor from a typed nine-character number. The add button prompts for the number, then
 * AddTypedSensor stores the sensor now on screen, checks the number's format, and refuses a number
 * that already has a sensor row or a reading table. After a confirmation it appends the row with
 * defaults, creates its data table and makes it the current sensor, removing the filter if the
 * filter hides it. The selector's edit text shows the typed number while it is checked, and any
 * refusal puts back the sensor on screen.
 */
#include "sensors/AddSensor.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "sensors/SensorFilter.h"
#include "sensors/SensorRecord.h"
#include "sensors/SensorRules.h"
#include "store/RunRecordsets.h"
#include "store/Schema.h"
#include "store/SensorData.h"
#include "ui_FilterPanel.h"
#include "ui_IdentificationTab.h"
#include "ui_InstallationTab.h"

namespace rv {

AddSensor::AddSensor(AppState& s, const SensorWidgets& ui, SensorRecord& record, SensorFilter& filter, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), record_(record), filter_(filter) {
    connect(ui_.selector.imgAddSensor, &QToolButton::clicked, this, &AddSensor::imgAddSensor_Click);
}

void AddSensor::imgAddSensor_Click() {
    TypedSensorNumber.clear();
    TypedSensorNumber = s_.prompts->InputBox(QStringLiteral("Enter new Sensor No:"), QStringLiteral("Add New Sensor"))
                            .value_or(QString());
    // Cancelling the input box gives no value, which value_or turns into an empty string, so it is
    // handled like an empty entry.
    if (TypedSensorNumber.isEmpty()) {
        s_.prompts->MsgBox(QStringLiteral("No sensor entered"), Buttons::OK);
        return;
    }
    AddTypedSensor();
}

void AddSensor::showCurrentInSelector() {
    const Recordset& rs = s_.SensorsRS;
    // With the recordset closed or its cursor past either end, no sensor is current, so the
    // selector is emptied.
    ui_.selector.cboSensors->setEditText(
        rs.IsOpen() && !rs.BOF() && !rs.EOF_() ? rs.Field(QStringLiteral("InstrumentID")).toString() : QString());
}

void AddSensor::AddTypedSensor() {
    const QString number = TypedSensorNumber;
    const QString invalid = QStringLiteral("Invalid Sensor Number");
    try {
        ui_.selector.cboSensors->setEditText(number);
        // The sensor shown so far is stored first; until it can be, it stays current.
        if (!record_.savefields()) {
            showCurrentInSelector();
            return;
        }
        // Whatever refuses the number below, the selector names the sensor on screen again.
        struct Refused {
            AddSensor* self;
            bool added = false;
            // The destructor runs on every return and on an exception leaving the try block, so no
            // refusal needs its own call; added is set only after Update has returned.
            ~Refused() {
                if (!added)
                    self->showCurrentInSelector();
            }
        } refused{this};
        switch (checkSensorNumber(number)) {
        case SensorNumberCheck::NotNumeric:
            s_.prompts->MsgBox(QStringLiteral("Sensor # must be a numeric value"), Buttons::OK, Icon::None, invalid);
            return;
        case SensorNumberCheck::NotNineDigits:
            s_.prompts->MsgBox(QStringLiteral("Sensor # must be 9 digits"), Buttons::OK, Icon::None, invalid);
            return;
        case SensorNumberCheck::SequenceOutOfRange:
            s_.prompts->MsgBox(QStringLiteral("Last 3 digits must be between 001 and 999"), Buttons::OK, Icon::None,
                               invalid);
            return;
        case SensorNumberCheck::Ok:
            break;
        }
        // A number that passed the checks is split by position; for 230405017: date code 2304,
        // type 05, sequence 017.
        const QString dateCode = number.left(4);
        const QString type = number.mid(4, 2);
        const QString sequence = number.mid(6, 3);
        SetSensorType(s_, type);

        // The number is looked up in the database itself, not by moving the
        // sensor cursor: the sensor on screen stays the current one, and a
        // sensor hidden by the filter counts too.
        Recordset& rs = s_.SensorsRS;
        if (sensorExists(*s_.DBConnection, number)) {
            s_.prompts->MsgBox(QStringLiteral("Sensor ") + number + QStringLiteral(" already exists") + vbCrLf +
                                   QStringLiteral("Type a new sensor number in the 'Add or Select Sensor' combo box") +
                                   vbCrLf + QStringLiteral("Then click 'Add New' or hit the Enter key"),
                               Buttons::OK, Icon::Information, QStringLiteral("Quellstone's Rockvisor"));
            return;
        }
        if (TableExists(s_, s_.DatabasePath, number)) {
            // A reading table without its sensor: adding would mix its readings in.
            s_.prompts->MsgBox(QStringLiteral("Sensor ") + number + QStringLiteral(" cannot be added: the database ") +
                                   QStringLiteral("already holds a reading table named ") + number + QLatin1Char('.'),
                               Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
            return;
        }
        if (s_.prompts->MsgBox(QStringLiteral("Do you want to add new Sensor ") + number +
                                   QStringLiteral(" to the database?"),
                               Buttons::YesNo, Icon::None, QStringLiteral("Quellstone's Rockvisor")) != Answer::Yes)
            return;

        // The new row takes the number's parts, today's date as the install date in yyyy/MM/dd
        // form, and fixed defaults: not destroyed, no cable length and no recess.
        rs.AddNew();
        rs.SetField(QStringLiteral("InstrumentID"), number);
        rs.SetField(QStringLiteral("Family"), s_.profile.TypeFamily);
        rs.SetField(QStringLiteral("Model"), s_.profile.TypeModel);
        rs.SetField(QStringLiteral("SensorType"), type);
        rs.SetField(QStringLiteral("DateID"), dateCode);
        rs.SetField(QStringLiteral("TypeID"), type);
        rs.SetField(QStringLiteral("SensorNo"), sequence);
        rs.SetField(QStringLiteral("InstallDate"), s_.clock->today().toString(QStringLiteral("yyyy/MM/dd")));
        rs.SetField(QStringLiteral("Destroyed"), QStringLiteral("No"));
        rs.SetField(QStringLiteral("HeadLocation"), true);
        rs.SetField(QStringLiteral("LengthofCable"), 0);
        rs.SetField(QStringLiteral("Recess"), 0);
        rs.SetField(QStringLiteral("Eval"), 205);  // the usual modulus of bolt steel, GPa
        rs.Update();
        // From here the guard leaves the selector alone, even if a later step throws.
        refused.added = true;

        record_.fillfields();
        AddDataTable(s_);
        const QString added = rs.Field(QStringLiteral("InstrumentID")).toString();
        ui_.selector.cboSensors->addItem(added);
        ui_.selector.cboSensors->setEditText(added);
        // The count shown is read before Requery reloads the rows.
        ui_.filter.txtSCount->setText(QString::number(rs.RecordCount()));

        // Requery reloads the rows, so the new sensor is found again by searching from the first
        // row.
        rs.Requery();
        rs.MoveFirst();
        if (!rs.Find(QStringLiteral("InstrumentID"), number) && rs.Filtered()) {
            // The filter would hide the sensor just added: it is removed, so that
            // the new sensor is current and its details can be typed.
            filter_.RemoveFilter();
            rs.MoveFirst();
            rs.Find(QStringLiteral("InstrumentID"), number);
        }
        // The form is filled from the sensor now current and stored back at once.
        record_.fillfields();
        ui_.selector.cboSensors->setEditText(number);
        record_.savefields();
    } catch (const std::exception& e) {
        // Any exception from the steps above, including AddNew and Update, is reported as the
        // sensor not being stored, with the routine's name attached.
        TellNotStored(s_, QStringLiteral("Sensor ") + number, e, QStringLiteral(" G_AddTypedSensor"));
    }
}

}  // namespace rv
