#pragma once
// The sensor filter of the Utilities tab: narrows SensorsRS, and with it the
// sensor list, the navigation and the count, to the sensors that match.

#include "sensors/SensorRules.h"
#include "sensors/SensorWidgets.h"

#include <QObject>

class QLineEdit;

namespace rv {

struct AppState;
class SensorRecord;

class SensorFilter : public QObject {
public:
    SensorFilter(AppState& s, const SensorWidgets& ui, SensorRecord& record, QObject* parent = nullptr);

    void imgFilter_Click();
    void AddFilter(const FilterPlan& filter);
    void RemoveFilter();
    void txtStartDate_LostFocus();
    void txtEndDate_LostFocus();

    // The expression of the filter last applied (empty when none).
    const QString& expression() const { return expression_; }

private:
    void showState(bool filtered);
    void refillSensors();
    void checkDateBox(QLineEdit* box, const QString& message);

    AppState& s_;
    SensorWidgets ui_;
    SensorRecord& record_;
    QString expression_;
    bool checking_ = false;
};

}  // namespace rv
