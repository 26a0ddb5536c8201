#pragma once
// The error log "VIREVOZA_logfile.txt" in the data folder. Every error the
// program traps is written here, never shown to the user.

#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace rv {

struct AppState;

inline const QString kLogFileName = QStringLiteral("VIREVOZA_logfile.txt");

// The line of 89 asterisks that separates entries.
QString logSeparator();

// The date-and-time text that begins an entry: the regional short date and
// long time (without a time-zone name).
QString logTimestamp(const QDateTime& at);

// Appends one entry (an empty line, the asterisks, "<date time> - <message>").
// Never fails visibly: an entry that cannot be written is lost.
void WriteLog(const AppState& state, const QString& message);

// WriteLog of "Err #<number>: <description><tag>"; tag begins with a blank.
void LogError(const AppState& state, const std::exception& e, const QString& tag);

// A write into the database that failed: logged as LogError does, and the
// user told what was not stored ("The details of sensor 150361001") and why.
void TellNotStored(const AppState& state, const QString& what, const std::exception& e, const QString& tag);

class RecordChanged;
// Tells the user that `what` ("Sensor 260361001") was not stored because
// another user changed or deleted it since it was shown, naming who and
// what changed, once `showStored` has put the stored values on screen (when
// the row is still there). True when the row was deleted.
bool TellChanged(const AppState& state, const QString& what, const RecordChanged& changed,
                 const std::function<void()>& showStored);
// The same for several rows written at once (each what with its change);
// `othersStored` when the changes of other rows were stored with them.
void TellChanged(const AppState& state, const QList<std::pair<QString, RecordChanged>>& refused, bool othersStored);

}  // namespace rv
