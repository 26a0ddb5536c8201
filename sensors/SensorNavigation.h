#pragma once
// Choosing, stepping through and deleting sensors on the Identification tab.

#include <QObject>

namespace Ui {
class frmRockvisor;
}

namespace rv {

struct AppState;
class SensorRecord;

// Refills the sensor list with the InstrumentID of every row of SensorsRS
// from its current row to its end, in the recordset's order.
void fillSensorList(AppState& s, Ui::frmRockvisor& ui);

class SensorNavigation : public QObject {
public:
    SensorNavigation(AppState& s, Ui::frmRockvisor& ui, SensorRecord& record, QObject* parent = nullptr);

    void cboSensors_Click();
    void cboSensors_KeyDown(int keyCode);
    void imgNext_Click();
    void imgPrevious_Click();
    void imgDelete_Click();

private:
    void complete(const QString& typed);

    AppState& s_;
    Ui::frmRockvisor& ui_;
    SensorRecord& record_;
    bool SuppressAutoComplete = false;
};

}  // namespace rv
