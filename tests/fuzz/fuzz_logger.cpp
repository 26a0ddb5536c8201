// Fuzz target: a logger file, read as the import window reads it, its dates
// in every layout, its preselection and the numbers it would store.

#include "logger/LoggerFile.h"
#include "logger/LoggerRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rv;
    const LoggerTable rows =
        readLoggerText(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    std::string out;
    for (const DateLayout layout : {DateLayout::YearMonthDay, DateLayout::DayMonthYear, DateLayout::MonthDayYear}) {
        for (const int interval : {0, 1, 24})
            (void)intervalMarks(rows, layout, interval);
        (void)unreadableRows(rows, layout);
        (void)dateLayoutNote(rows, layout);
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (const auto stamp = loggerStamp(rows.utf8(r, 0), layout)) {
                appendDateText(*stamp, out);
                appendTimeText(*stamp, out);
                appendFullDateText(*stamp, out);
            }
        }
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < kLoggerColumns; ++c) {
            out.clear();
            appendLoggerNumber(rows.utf8(r, c), c == 4 ? 1 : 2, out);
            (void)loggerNumberText(rows.text(r, c), 2);
        }
    }
    return 0;
}
