#pragma once
// The benchmark program's shared pieces: the generated database at a mine's
// scale and the one-line report of a figure.

#include "platform/DataFolder.h"

#include <QString>
#include <QWidget>

namespace rv::bench {

struct BenchData {
    DataFolders folders;  // data folder holding the generated database
    QString bigSensor;    // the sensor with `readings` readings (the highest number)
    int sensors = 5000;
    int readings = 100000;
};

// Prints "<name> <value> <unit> (target <target>)" and keeps the figure for
// the comparison of the scales.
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
// A logger file as the logger writes it: sixteen columns a line, CR LF.
void writeLoggerFile(const QString& path, int lines);
// The same figures with the database on a PostgreSQL server.
void benchServer(const BenchData& data);
// The overview of 5,000 sensors with 1,000 readings each (a database of its own).
void benchOverview();

}  // namespace rv::bench
