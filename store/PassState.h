#pragma once
#include "store/Database.h"
// What the last preparation pass of a sensor's graphs was computed from, so
// that the next pass over the same inputs recomputes only the readings
// changed since (each marked IsDirty by whatever changed it). Kept in a
// table of its own; a database without it gets it at the first pass.

#include <QString>

#include <cstdint>
#include <optional>

namespace rv {

struct PassState {
    QString signature;           // the pass and its inputs: selection, bolt, E, size …
    std::int64_t reference = 0;  // rowid of the reading the zero readings are taken from
    std::int64_t stoppedAt = 0;  // rowid of the reading the pass stopped at (0: it ran to the end)
};

std::optional<PassState> readPassState(Database& db, const QString& id);
void writePassState(Database& db, const QString& id, const PassState& state);
// The next pass of the sensor recomputes every reading.
void forgetPassState(Database& db, const QString& id);

}  // namespace rv
