#pragma once
// The benchmark program's shared pieces: the generated database at a mine's
// scale and the one-line report of a figure.

#include "platform/DataFolder.h"

#include <QString>
#include <QWidget>

namespace rv::bench {

constexpr int kSensors = 5000;
constexpr int kReadings = 100000;

struct BenchData {
    DataFolders folders;  // data folder holding the generated database
    QString bigSensor;    // the sensor with kReadings readings (the highest number)
};

// Prints "<name> <value> <unit> (target <target>)".
void report(const char* name, double value, const char* unit, const char* target);

// A control of the main window, by its name.
template <class T> T* control(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// One function per figure; each leaves the database as it found it.
void benchStartup(const BenchData& data);
void benchGraphs(const BenchData& data);
void benchDatasheet(const BenchData& data);
void benchLoggerImport(const BenchData& data);
// The overview of 5,000 sensors with 1,000 readings each (a database of its own).
void benchOverview();

}  // namespace rv::bench
