#pragma once
// Adding a sensor from its typed number.

#include <QObject>
#include <QString>

namespace Ui {
class frmRockvisor;
}

namespace rv {

struct AppState;
class SensorRecord;

class AddSensor : public QObject {
public:
    AddSensor(AppState& s, Ui::frmRockvisor& ui, SensorRecord& record, QObject* parent = nullptr);

    void imgAddSensor_Click();
    // Adds the sensor whose number is in TypedSensorNumber.
    void AddTypedSensor();

    QString TypedSensorNumber;

private:
    AppState& s_;
    Ui::frmRockvisor& ui_;
    SensorRecord& record_;
};

} // namespace rv
