#pragma once

namespace Ui {
class frmRockvisor;
}

namespace rv {

struct AppState;

// Rewrites the head and anchor location boxes of the installation tab from
// the sensor on screen, and keeps its anchor positions and segment
// midpoints for the load calculations.
void CalcReltoRoof(AppState& s, Ui::frmRockvisor& ui);

} // namespace rv
