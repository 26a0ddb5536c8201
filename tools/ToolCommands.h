#pragma once
// The sub-commands of rockvisor-tool. Each returns the process's exit code:
// 0 done, 1 refused or failed (a one-line message on standard error naming
// what is at fault), 2 a usage error; `status` returns 3 when a sensor is in
// alarm or overdue.

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace rv::tool {

// rockvisor-tool status [--format table|csv|json] [--today yyyy-mm-dd] [--data-folder DIR]
int runStatus(const QStringList& args, QTextStream& out, QTextStream& err);

// rockvisor-tool check [--data-folder DIR]
int runCheck(const QStringList& args, QTextStream& out, QTextStream& err);

// rockvisor-tool import SENSOR FILE [--layout ymd|dmy|mdy] [--interval HOURS] [--today yyyy-mm-dd]
//                      [--wait SECONDS] [--data-folder DIR]
int runImport(const QStringList& args, QTextStream& out, QTextStream& err);

// How long a command that writes into the database waits for a running
// window to end before it refuses, in milliseconds, unless told (--wait).
inline constexpr int kLockWaitMs = 10000;

// rockvisor-tool export SENSOR [--computed] [--format xlsx|csv] [--out FILE] [--wait SECONDS] [--data-folder DIR]
int runExport(const QStringList& args, QTextStream& out, QTextStream& err);

// rockvisor-tool report SENSOR [--pdf] [--out FILE] [--no-cover] [--no-time] [--no-length]
//                      [--today yyyy-mm-dd] [--wait SECONDS] [--data-folder DIR]
int runReport(const QStringList& args, QTextStream& out, QTextStream& err);

// rockvisor-tool backup [--today yyyy-mm-dd] [--data-folder DIR]
int runBackup(const QStringList& args, QTextStream& out, QTextStream& err);

// rockvisor-tool migrate --to URL | --from URL [--data-folder DIR]
int runMigrate(const QStringList& args, QTextStream& out, QTextStream& err);

// The value of option `name` ("--format") in args, or `fallback`; nothing
// when the option is given without a value.
std::optional<QString> optionValue(const QStringList& args, const QString& name, const QString& fallback);

}  // namespace rv::tool
