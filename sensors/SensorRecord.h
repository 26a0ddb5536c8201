#pragma once
// The sensor record: the current row of SensorsRS shown on the
// Identification and Installation tabs, and stored back from them.

#include "calc/AnchorLocations.h"
#include "calc/Overview.h"
#include "sensors/SensorWidgets.h"

#include <QObject>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QLineEdit;

namespace rv {

struct AppState;

class SensorRecord : public QObject {
    Q_OBJECT

public:
    SensorRecord(AppState& s, const SensorWidgets& ui, QObject* parent = nullptr);

    // Shows the current sensor (every step attempted on its own).
    void fillfields();
    // The current sensor's readings in a few lines: how many, the first and
    // the last, and the movement and load of the latest plotted reading.
    // Read again only when shown and when the sensor, its readings or its
    // bolt changed since they were read.
    void showReadingsSummary();
    // Stores the controls into the current sensor. False when a box holds a
    // value that cannot be stored (or an unusual E the user did not confirm):
    // the user has been told, the rest of the record is stored, the box has
    // the focus, and the caller must not leave the sensor.
    bool savefields();
    // Gives the focus back to the box whose value savefields last refused.
    void focusRefused();
    // Enables and labels the node boxes for the sensor type, and tells the
    // readings tab which channels the sensor has.
    void ConfigureForm();

    void cmdSave_Click();
    void cboDestroyed_Click();
    // Key filters: return the key to type, or 0 to discard it.
    int cboDestroyed_KeyPress(int keyAscii);
    int txtNode_KeyPress(int keyAscii);
    int txtRecess_KeyPress(int keyAscii);

    // The installation tab's picture and boxes for the head option shown.
    void showHeadOption();

    // The trigger level boxes of the installation tab for sensor `id`: its own
    // levels, the site's shown greyed where it has none.
    void showLevels(const QString& id);

    // Why the bolt of the current sensor cannot give loads; nothing when it can.
    std::optional<GeometryProblem> geometryOfSensor() const;

signals:
    // A sensor was shown on the tabs (its instrument ID).
    void sensorShown(const QString& id);
    // The current sensor's record was stored (its instrument ID).
    void sensorStored(const QString& id);
    // The sensor's channels, each labelled with its anchor's location.
    void channelsConfigured(const QStringList& anchorLocations);

private:
    // The head and anchor location boxes of the installation tab, from the
    // current sensor record.
    void showAnchorLocations();
    std::array<QLineEdit*, 5> levelBoxes() const;
    TypedLevels typedLevels() const;
    void showHeart(bool dead);
    void warnGeometry();
    void clearFields();

    AppState& s_;
    QString summaryOf_;  // sensor, changes of its readings and its bolt when the summary was read
    SensorWidgets ui_;
    QPointer<QWidget> refused_;  // the box whose value was last refused
    QString shown_;              // the sensor on screen, whose readings a kept bookmark belongs to
};

}  // namespace rv
