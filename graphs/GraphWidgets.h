#pragma once
// The widgets of the four graph tabs, wired up by the main window.

namespace Ui {
class DispTimeTab;
class DispLengthTab;
class LoadTimeTab;
class LoadLengthTab;
}  // namespace Ui

namespace rv {

struct GraphWidgets {
    Ui::DispTimeTab& dt;
    Ui::DispLengthTab& dl;
    Ui::LoadTimeTab& lt;
    Ui::LoadLengthTab& ll;
};

}  // namespace rv
