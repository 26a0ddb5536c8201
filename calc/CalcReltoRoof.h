#pragma once
// The head and anchor locations of the current sensor.

#include "calc/AnchorLocations.h"

namespace rv {

struct AppState;

// The bolt of the current sensor record (with the values about to be stored,
// while it is being stored): recess, length, node locations and head option.
AnchorInput anchorInputOfSensor(const AppState& s);

// The head and anchor locations of the current sensor record, to be shown on
// the installation tab; keeps its anchor positions and segment midpoints for
// the load calculations.
AnchorResult CalcReltoRoof(AppState& s);

}  // namespace rv
