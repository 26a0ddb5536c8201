#pragma once
// The text rules of a reading: its key and companion columns, and how the
// typed values become stored text.

#include <QDateTime>
#include <QString>

#include <optional>

namespace rv {

// "<sensor> yyyy/MM/dd HH:mm:ss" — the key of a reading, unique within its table.
QString readingKey(const QString& instrumentId, const QDateTime& at);
// "yyyy/MM/dd" and "HH:mm:ss" — the ReadingDate and ReadingTime columns.
QString readingDateText(const QDate& date);
QString readingTimeText(const QTime& time);
// "yyyy-MM-dd HH:mm:ss" — the FullDate column, which sorts in time order.
QString fullDateText(const QDateTime& at);

// The stored date and time of a reading read back ("yyyy/MM/dd", "HH:mm:ss").
QDate readingDate(const QString& text);
QTime readingTime(const QString& text);

// A channel box as stored: "##0.00" for a number, empty for an empty box;
// nothing when the text is not a number (the reading is then not stored).
std::optional<QString> channelText(const QString& typed);

// The temperature as typed, its decimal comma (where the regional settings
// use one) written as a point so that every reader takes the same number;
// empty for an empty box, nothing when the text is not a number.
std::optional<QString> temperatureText(const QString& typed);

}  // namespace rv
