/*
 * Reads the local time and drops the milliseconds, e.g. 08:15:42.731 becomes 08:15:42.
 */
#include "platform/Clock.h"

#include <QTime>

namespace rv {

QDateTime SystemClock::now() const {
    QDateTime t = QDateTime::currentDateTime();
    const QTime time = t.time();
    t.setTime(QTime(time.hour(), time.minute(), time.second()));
    return t;
}

}  // namespace rv
