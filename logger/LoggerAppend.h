#pragma once
// Appending logger rows to a sensor's reading table, and the housekeeping of
// the sensor's logger file afterwards.

#include "logger/LoggerRules.h"
#include "store/Database.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace rv {

class LoggerTable;

// Which reading fields a logger row fills: ChannelT from file column 5 when
// the sensor type reads a temperature, and Channel1 … Channel<channels> from
// the columns after it (after column 4 when there is no temperature).
struct LoggerFieldsWritten {
    bool temperature = true;
    int channels = 0;
};

struct LoggerAppendCount {
    int appended = 0;
    int duplicates = 0;  // a reading with that key was already there
    int unreadable = 0;  // the date and time could not be read: not appended
};

// Appends the marked rows (marks[r] != 0) of `rows` to the reading table of
// sensor `id`, in file order and in one transaction: nothing is appended
// when it fails part-way (the error is thrown).
//
// Each row is stored as a reading typed by hand would be: the key "<id>
// yyyy/MM/dd HH:mm:ss", ReadingDate, ReadingTime and FullDate from its first
// column in `layout`, the temperature with one decimal and the channels with
// two (an empty field, or one without a number, stored empty; the channels
// beyond `fields.channels` not written), IsDirty and Plottemporal set and
// PlotSpatial clear. A row whose key is already in the table (or earlier in
// the file) is not appended and `duplicate` is told its key; a row whose
// date cannot be read is not appended. `progress` is told the row reached
// every few hundred rows.
LoggerAppendCount appendLoggerRows(Database& db, const QString& id, const LoggerTable& rows,
                                   const std::vector<char>& marks, DateLayout layout, const LoggerFieldsWritten& fields,
                                   const std::function<void(const QString& key)>& duplicate = {},
                                   const std::function<void(int row)>& progress = {});

// After an append: the folder "backup" of `folder` is made when missing, and
// the sensor's download file "RV<id>.txt" of `folder`, when there is one, is
// kept as "backup/RV<id>_<yyyy-MM-dd>.txt" (replacing a copy of that name)
// and then removed. The file is removed only once its copy is in place.
// Throws RvError when the folder or the copy cannot be made (the file is
// then left where it was).
void archiveLoggerFile(const QString& folder, const QString& id, const QDate& today);

}  // namespace rv
