#pragma once
// The widgets the sensor subsystem works with: its two tabs, the filter panel
// and the sensor selector row of the main window, wired up by the window.

class QComboBox;
class QLineEdit;
class QToolButton;

namespace Ui {
class IdentificationTab;
class InstallationTab;
class FilterPanel;
}  // namespace Ui

namespace rv {

// The row above the sensor's details: the selector, the position in the list
// and the commands that change the current sensor.
struct SelectorRow {
    QComboBox* cboSensors = nullptr;
    QLineEdit* txtSnav = nullptr;
    QToolButton* imgPrevious = nullptr;
    QToolButton* imgNext = nullptr;
    QToolButton* imgAddSensor = nullptr;
    QToolButton* imgDelete = nullptr;
};

struct SensorWidgets {
    Ui::IdentificationTab& id;
    Ui::InstallationTab& inst;
    Ui::FilterPanel& filter;
    SelectorRow selector;
};

}  // namespace rv
