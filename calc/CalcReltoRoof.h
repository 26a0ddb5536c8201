#pragma once
// The head and anchor locations of the sensor on screen.

namespace Ui {
class frmRockvisor;
}

#include "calc/AnchorLocations.h"

namespace rv {

struct AppState;

// The bolt on screen: recess, length, node locations and head option as
// typed on the Identification and Installation tabs.
AnchorInput anchorInputOnScreen(const AppState& s, Ui::frmRockvisor& ui);

// Rewrites the head and anchor location boxes of the installation tab from
// the sensor on screen, and keeps its anchor positions and segment
// midpoints for the load calculations.
void CalcReltoRoof(AppState& s, Ui::frmRockvisor& ui);

}  // namespace rv
