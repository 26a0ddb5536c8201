#pragma once
// The SQL of a sensor's reading table that the readings subsystem needs:
// deleting and counting the readings of a range of days, and all of them;
// counting the readings to be plotted.

#include <QDate>
#include <QString>

namespace SQLite {
class Database;
}

namespace rv {

// Deletes the readings of sensor `id` whose ReadingDate falls on or between
// the two days (whatever their times) in one transaction; the count deleted.
int deleteReadingsBetween(SQLite::Database& db, const QString& id, const QDate& first, const QDate& last);
// How many readings of sensor `id` such a deletion would remove.
int countReadingsBetween(SQLite::Database& db, const QString& id, const QDate& first, const QDate& last);
// How many readings of sensor `id` have their plot flag (`flagColumn`,
// "Plottemporal" or "PlotSpatial") set.
int countPlottedReadings(SQLite::Database& db, const QString& id, const QString& flagColumn);
// Deletes every reading of sensor `id`; the table stays.
void deleteAllReadings(SQLite::Database& db, const QString& id);

}  // namespace rv
