#pragma once
// The "Datasheet" command of the readings panel: stores the reading on the
// panel and opens the datasheet of the current sensor.

#include <QObject>

namespace Ui {
class ReadingsTab;
}

namespace rv {

struct AppState;
class ReadingsPanel;

class Datasheet : public QObject {
public:
    Datasheet(AppState& s, Ui::ReadingsTab& ui, ReadingsPanel& panel, QObject* parent = nullptr);
    void imgDatasheet_Click();

private:
    AppState& s_;
    Ui::ReadingsTab& ui_;
    ReadingsPanel& panel_;
};

}  // namespace rv
