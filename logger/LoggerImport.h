#pragma once
// Appending the marked rows of a logger file to a sensor, and what the user
// is told of it: the window's import and rockvisor-tool import both go
// through here.

#include "logger/LoggerAppend.h"
#include "logger/LoggerRules.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rv {

struct AppState;
class LoggerTable;
class ProgressTask;

// Up to this many duplicate readings are each told in a message of their own;
// more are told in one.
inline constexpr int kDuplicateMessages = 10;

struct LoggerImport {
    LoggerAppendCount count;
    QStringList duplicates;  // the first keys refused as duplicates, in file order
    int unreadable = 0;      // rows whose date and time the layout cannot read
    // The messages to show, in order: the duplicates, then the closing one.
    QStringList duplicateMessages() const;
    QString closing(const QString& id, DateLayout layout) const;
};

// Appends the marked rows of `rows` to sensor `id` in one transaction (the
// fields its type fills), counting the duplicates and the rows whose date
// cannot be read under `layout` (marked or not, and a row without a valid
// time marked by hand; `unreadable`, when the caller has counted them
// already). `task` is told the rows reached; throws Cancelled when it is
// cancelled, and whatever the append throws; nothing is appended then.
LoggerImport importLoggerRows(AppState& s, const QString& id, const LoggerTable& rows, const std::vector<char>& marks,
                              DateLayout layout, ProgressTask* task, std::optional<int> unreadable = std::nullopt);

}  // namespace rv
