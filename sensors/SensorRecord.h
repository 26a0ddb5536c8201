#pragma once
// The sensor record: the current row of SensorsRS shown on the
// Identification and Installation tabs, and stored back from them.

#include <QObject>
#include <QString>

namespace Ui {
class frmRockvisor;
}

namespace rv {

struct AppState;

class SensorRecord : public QObject {
public:
    SensorRecord(AppState& s, Ui::frmRockvisor& ui, QObject* parent = nullptr);

    // Shows the current sensor (every step attempted on its own).
    void fillfields();
    // Stores the controls into the current sensor.
    void savefields();
    // Enables and labels the node and channel boxes for the sensor type.
    void ConfigureForm();

    void cmdSave_Click();
    void cboDestroyed_Click();
    // Key filters: return the key to type, or 0 to discard it.
    int cboDestroyed_KeyPress(int keyAscii);
    int txtNode_KeyPress(int keyAscii);
    int txtRecess_KeyPress(int keyAscii);

    // The installation tab's picture and boxes for the head option shown.
    void showHeadOption();

private:
    void showHeart(bool dead);
    void clearFields();

    AppState& s_;
    Ui::frmRockvisor& ui_;
};

} // namespace rv
