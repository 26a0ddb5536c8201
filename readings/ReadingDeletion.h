#pragma once
// Deleting the shown reading, the readings of a range of days, or all the
// readings of the current sensor.

#include "store/ReadingTable.h"

#include <QDate>
#include <QObject>

namespace Ui {
class ReadingsTab;
}

namespace rv {

struct AppState;
class ReadingsPanel;

class ReadingDeletion : public QObject {
public:
    ReadingDeletion(AppState& s, Ui::ReadingsTab& ui, ReadingsPanel& panel, QObject* parent = nullptr);
    void imgDeleteReading_Click();

private:
    void showRemaining();
    // Asks before readings are removed for good; No is the default answer.
    bool confirm(const QString& question) const;
    static QString readingsText(int count);
    AppState& s_;
    Ui::ReadingsTab& ui_;
    ReadingsPanel& panel_;
};

}  // namespace rv
