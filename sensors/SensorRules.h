#pragma once
// The text rules of sensor management: sensor-number checks, completion in
// the sensor list, and the filter criteria.

#include "store/Recordset.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rv {

enum class SensorNumberCheck { Ok, NotNumeric, NotNineDigits, SequenceOutOfRange };

// A typed sensor number: nine characters "0"–"9" whose last three are 001–999.
SensorNumberCheck checkSensorNumber(const QString& text);

// The list index that completes `typed`: the first item after the top that
// begins with it (case ignored), the top item only when no later one does; -1
// when none does or nothing is typed.
int completionIndex(const QStringList& items, const QString& typed);

// A date typed in a filter box: "yyyy/mm/dd" (one-digit month and day and
// "-" separators accepted too).
std::optional<QDate> filterDate(const QString& text);

// A stored date (the installation date as kept over the years: "yyyy/MM/dd",
// "yyyy-MM-dd", "yyyy/M/d", a date with a time after it) in the program's
// form "yyyy/MM/dd"; any other text as it is.
QString programDateText(const QString& stored);
// A FullDate ("yyyy-MM-dd HH:mm:ss") in the program's form to the minute,
// "yyyy/MM/dd HH:mm"; any other text as it is.
QString programDateTimeText(const QString& fullDate);

// The two-digit type of the type criterion; empty for no criterion; nothing
// when the text is not a type.
std::optional<QString> filterTypeCode(const QString& text);

struct FilterCriteria {
    bool notDestroyed = false;
    QString type;       // two digits or empty
    QString level;      // trimmed, empty for none
    QString location;   // trimmed, empty for none
    QString startDate;  // both dates, or both empty
    QString endDate;
};

struct FilterPlan {
    QString expression;                 // how the filter reads, e.g. "Destroyed = 'No' AND Level ='2400'"
    std::vector<FilterClause> clauses;  // the same conditions with their values bound
};

// The filter of the criteria, clauses in the order not-destroyed, type, level,
// location, dates — except that with only level and location the location comes
// first. Empty when there is no criterion.
FilterPlan filterPlan(const FilterCriteria& c);

}  // namespace rv
