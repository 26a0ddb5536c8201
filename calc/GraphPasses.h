#pragma once
// The preparation passes of the four graphs: every plotted reading of the
// current sensor is recomputed relative to the earliest one and stored.

#include <QString>
#include <QStringList>

namespace rv {

struct AppState;

enum class GraphForm { Temporal, Spatial };

// Opens the current sensor's plotted readings (those with Plottemporal,
// respectively PlotSpatial, set) and returns how many there are, counted up
// to 2 (a graph needs two; the count ends there). When they
// cannot be opened the reading table is created afresh (with a message) and
// the count is 0; -1 when the sensor's number is no sensor number (the user
// has been told). The passes and the drawings read the readings themselves,
// each only the columns it needs.
int OpenGraphData(AppState& s, GraphForm form);

// What a pass needs to know of the sensor on screen.
struct PassInput {
    bool headAtCollar = true;  // which displacements Disp1…Disp5 are (relative to the deepest anchor)
    // Computed columns that the graph drawn next reads: a pass over every
    // plotted reading keeps what it stored of them for it (no reading again).
    QStringList keep;
};

// The columns a time graph draws: NumTemp, then Load1 … Load5 (loads), or
// Disp1 … DispN and zeroN of a sensor with N channels (up to five).
QStringList timeChartColumns(int channelCount, bool loads);

// Zero readings and displacements over the temporal / spatial selection.
void GetTemporalData(AppState& s, const PassInput& in);
void GetSpatialData(AppState& s, const PassInput& in);
// The same with strains and loads (Eval and Xarea of the state, anchor positions A).
void GetTemporalLoadData(AppState& s, const PassInput& in);
void GetSpatialLoadData(AppState& s, const PassInput& in);

// The message when fewer than two readings are plotted (Plot Temporal or Plot Spatial).
QString tooFewReadingsMessage(bool temporal);

// The graph of tab 3 (Disp v Time), 4 (Disp v Length), 5 (Load v Time) or 6
// (Load v Length) of the current sensor, made ready to draw: for the loads the
// bolt size, E and the geometry are checked (the user told what to correct),
// then the plotted readings are counted and the tab's preparation pass runs.
// When it is not ready, `whyNot` (when given) says why in a few words.
enum class GraphReadiness { Ready, Refused, Unreadable, TooFew };
GraphReadiness PrepareGraphData(AppState& s, int tab, QString* whyNot = nullptr);

}  // namespace rv
