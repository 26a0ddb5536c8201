#pragma once
// Choosing, stepping through and deleting sensors on the Identification tab.

#include "sensors/SensorWidgets.h"
#include <QObject>

namespace rv {

struct AppState;
class SensorRecord;

// Refills the sensor list with the InstrumentID of every row of SensorsRS
// from its current row to its end, in the recordset's order.
void fillSensorList(AppState& s, QComboBox* cboSensors);

class SensorNavigation : public QObject {
public:
    SensorNavigation(AppState& s, const SensorWidgets& ui, SensorRecord& record, QObject* parent = nullptr);

    void cboSensors_Click();
    void cboSensors_KeyDown(int keyCode);
    void imgNext_Click();
    void imgPrevious_Click();
    void imgDelete_Click();

    // The selector lists every sensor of the database just opened, and the
    // count says how many there are (the list is empty when there are none).
    void showSensorList();
    // The selector names the current sensor.
    void showCurrentSensor();

private:
    void complete(const QString& typed);

    AppState& s_;
    SensorWidgets ui_;
    SensorRecord& record_;
    bool SuppressAutoComplete = false;
};

}  // namespace rv
