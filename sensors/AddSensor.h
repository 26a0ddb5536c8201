#pragma once
// Adding a sensor from its typed number.

#include "sensors/SensorWidgets.h"
#include <QObject>
#include <QString>

namespace rv {

struct AppState;
class SensorFilter;
class SensorRecord;

class AddSensor : public QObject {
public:
    AddSensor(AppState& s, const SensorWidgets& ui, SensorRecord& record, SensorFilter& filter,
              QObject* parent = nullptr);

    void imgAddSensor_Click();
    // Adds the sensor whose number is in TypedSensorNumber.
    void AddTypedSensor();

    QString TypedSensorNumber;

private:
    // The selector names the sensor on screen (after a number is refused).
    void showCurrentInSelector();

    AppState& s_;
    SensorWidgets ui_;
    SensorRecord& record_;
    SensorFilter& filter_;
};

}  // namespace rv
