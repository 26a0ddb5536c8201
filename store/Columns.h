#pragma once
// The column names of a sensor's reading table (and of its template
// sensordata) and of the Sensors table, as the store's SQL writes them.

#include <QString>

namespace rv::column {

// How many there are of each numbered column.
inline constexpr int kChannels = 10;      // Channel1 … Channel10, zero1 … zero10
inline constexpr int kAnchors = 5;        // Stretch1 …, Load1 …, Disp1 … Disp5
inline constexpr int kNodeLocations = 8;  // NodeLocation1 … NodeLocation8

// ------------------------------------------------------- a reading table

inline QString DateTimeKey() { return QStringLiteral("DateTimeKey"); }
inline QString ReadingDate() { return QStringLiteral("ReadingDate"); }  // "yyyy/MM/dd"
inline QString ReadingTime() { return QStringLiteral("ReadingTime"); }  // "HH:mm:ss"
inline QString FullDate() { return QStringLiteral("FullDate"); }        // "yyyy-MM-dd HH:mm:ss"
inline QString ChannelT() { return QStringLiteral("ChannelT"); }        // the temperature as read
// Channel1 … Channel10: the readings of the channels, as text.
inline QString Channel(int n) { return QStringLiteral("Channel") + QString::number(n); }
inline QString Plottemporal() { return QStringLiteral("Plottemporal"); }
inline QString PlotSpatial() { return QStringLiteral("PlotSpatial"); }
// What the graphs' preparation computes: zero1 … zero10, NumTemp, Stretch1 …
// Stretch5, Load1 … Load5, Disp1 … Disp5.
inline QString zero(int n) { return QStringLiteral("zero") + QString::number(n); }
inline QString NumTemp() { return QStringLiteral("NumTemp"); }
inline QString Stretch(int n) { return QStringLiteral("Stretch") + QString::number(n); }
inline QString Load(int n) { return QStringLiteral("Load") + QString::number(n); }
inline QString Disp(int n) { return QStringLiteral("Disp") + QString::number(n); }
inline QString Reference() { return QStringLiteral("Reference"); }
inline QString IsDirty() { return QStringLiteral("IsDirty"); }

// On a server, a sensor's row and each reading carry the count of their
// edits and the user who wrote them last.
inline QString RowVersion() { return QStringLiteral("row_version"); }
inline QString ChangedBy() { return QStringLiteral("changed_by"); }

// ------------------------------------------------------- the Sensors table

inline QString InstrumentID() { return QStringLiteral("InstrumentID"); }
inline QString DateID() { return QStringLiteral("DateID"); }
inline QString TypeID() { return QStringLiteral("TypeID"); }
inline QString SensorNo() { return QStringLiteral("SensorNo"); }
inline QString SensorType() { return QStringLiteral("SensorType"); }
inline QString Family() { return QStringLiteral("Family"); }
inline QString Model() { return QStringLiteral("Model"); }
inline QString Eval() { return QStringLiteral("Eval"); }
inline QString Xarea() { return QStringLiteral("Xarea"); }
inline QString LengthofCable() { return QStringLiteral("LengthofCable"); }
inline QString Recess() { return QStringLiteral("Recess"); }
inline QString HeadLocation() { return QStringLiteral("HeadLocation"); }
// NodeLocation1 … NodeLocation8.
inline QString NodeLocation(int n) { return QStringLiteral("NodeLocation") + QString::number(n); }
inline QString Level() { return QStringLiteral("Level"); }
inline QString Location() { return QStringLiteral("Location"); }
inline QString Borehole() { return QStringLiteral("Borehole"); }
inline QString InstallDate() { return QStringLiteral("InstallDate"); }
inline QString InstallBy() { return QStringLiteral("InstallBy"); }
inline QString Purpose() { return QStringLiteral("Purpose"); }
inline QString Notes() { return QStringLiteral("Notes"); }
inline QString Destroyed() { return QStringLiteral("Destroyed"); }
inline QString DestructionDate() { return QStringLiteral("DestructionDate"); }

}  // namespace rv::column
