#pragma once
// Plotted readings kept in memory while the database stays as it was when
// they were read or written: a graph opened again with nothing changed reads
// nothing, and a pass over every reading hands the values it stored to the
// graph drawn next. The values are shared with whoever holds them (no copy).

#include "store/ReadingTable.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace rv {

// Keeps `rows`: the plotted readings of sensor `id` (flag column
// `flagColumn`) with `columns`, every one (`last` 0) or the last `last`, as
// the database holds them now. One set is kept; the one before is let go.
void keepPlottedRows(Database& db, const QString& id, const QString& flagColumn, const QStringList& columns, int last,
                     const PlottedRows& rows);
// The set kept for the same question, when nothing in the database changed
// since (the same file and connection, no row of the reading table changed
// through it, nothing committed by another).
std::optional<PlottedRows> keptPlottedRows(Database& db, const QString& id, const QString& flagColumn,
                                           const QStringList& columns, int last);
// Lets go of the set kept.
void forgetKeptPlottedRows();

}  // namespace rv
