#pragma once
// The preparation passes of the four graphs: every plotted reading of the
// current sensor is recomputed relative to the earliest one and stored.

#include <QString>

namespace rv {

struct AppState;

enum class GraphForm { Temporal, Spatial };

// The SELECT of a graph's readings: those with Plottemporal (respectively
// PlotSpatial) set, in FullDate order.
QString graphSelection(const QString& instrumentId, GraphForm form);

// Opens GraphDataRS on the current sensor's plotted readings. When the
// readings cannot be opened the table is created afresh (with a message).
void OpenGraphData(AppState& s, GraphForm form);

// The number of plotted readings of the current sensor.
int plottedReadings(AppState& s, GraphForm form);

// What a pass needs to know of the sensor on screen.
struct PassInput {
    bool headAtCollar = true;  // Disp1…Disp5 are written only with the head at the collar
};

// Zero readings and displacements over the temporal / spatial selection.
void GetTemporalData(AppState& s, const PassInput& in);
void GetSpatialData(AppState& s, const PassInput& in);
// The same with strains and loads (Eval and Xarea of the state, anchor positions A).
void GetTemporalLoadData(AppState& s, const PassInput& in);
void GetSpatialLoadData(AppState& s, const PassInput& in);

} // namespace rv
