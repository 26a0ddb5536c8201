#pragma once
// "Now" and "today" come from one place so that tests can fix them.

#include <QDate>
#include <QDateTime>

namespace rv {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // local time, whole seconds
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
};

}  // namespace rv
