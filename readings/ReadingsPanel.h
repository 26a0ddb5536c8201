#pragma once
// The readings panel of the Readings tab: one reading of the current sensor
// on screen, moving through the readings, adding one, storing what was typed
// and re-keying a reading when its date or time is changed.

#include <QObject>
#include <QString>
#include <QStringList>

namespace Ui {
class ReadingsTab;
}

namespace rv {

struct AppState;

class ReadingsPanel : public QObject {
    Q_OBJECT

public:
    ReadingsPanel(AppState& s, Ui::ReadingsTab& ui, QObject* parent = nullptr);

    // Shows the current row of ReadingsRS (or the empty-table state).
    void fillreadings();
    void ShowFutureDateWarning();
    // Stores the panel into the current reading. False when a value box holds
    // a text that is not a number: nothing is stored, the text stays on screen
    // and the caller must not leave the reading.
    bool SaveReadings();
    // Whether a reading other than the one at SavedReadingPosition has this key.
    bool DupID(const QString& key);
    // Re-keys the current reading after its date or time was changed.
    void CheckDateTime();

    void imgAddReading_Click();
    void imgFirst_Click();
    void imgPrevData_Click();
    void imgNextData_Click();
    void imgLast_Click();
    // The key filter of the temperature and channel boxes.
    static int txtChannel_KeyPress(int keyAscii);

    // "<position> of <count>" of ReadingsRS into txtRcount.
    void showCounter();
    // "0 of 0": the sensor has no readings.
    void showNoReadings();

    // The sensor shown on the other tabs, named on this one.
    void showInstrument(const QString& id);
    // Enables the channels the sensor has, each labelled with its anchor's
    // location; the others are greyed.
    void configureChannels(const QStringList& anchorLocations);

private:
    void clearPanel();
    void setEditable(bool editable);
    void commitPickers();
    void dateChanged();
    enum class Move { First, Previous, Next, Last };
    void navigate(Move move, const QString& tag);
    QString currentInstrumentId() const;

    AppState& s_;
    Ui::ReadingsTab& ui_;
    bool checking_ = false;
};

}  // namespace rv
