// Benchmarks at a mine's scale: a database of 5,000 sensors, one of them with
// 100,000 readings (a reading every ten minutes for two years). Prints one
// line per figure: name, measured value, target.

#include "bench/Bench.h"

#include "app/AppState.h"
#include "app/frmRockvisor.h"
#include "store/Delivery.h"
#include "store/Schema.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <cmath>
#include <cstdio>

using namespace rv::bench;

namespace rv::bench {

void report(const char* name, double value, const char* unit, const char* target) {
    std::printf("%-48s %10.1f %-3s (target %s)\n", name, value, unit, target);
    std::fflush(stdout);
}

void benchStartup(const BenchData& data) {
    rv::QtPrompts prompts;
    rv::SystemClock clock;
    rv::RecordingShell shell;
    rv::AppState state(prompts, clock, shell);
    QElapsedTimer t;
    t.start();
    rv::frmRockvisor window(state);
    if (!window.Form_Load(data.folders))
        qFatal("start-up failed");
    window.show();
    QApplication::processEvents();
    report("start-up to a shown window, 5,000 sensors", static_cast<double>(t.nsecsElapsed()) / 1e6, "ms", "< 1000 ms");
    window.close();
    window.Form_Terminate();
}

}  // namespace rv::bench

namespace {

QString sensorId(int i) {
    // Date codes 2301, 2302, … each with sequence numbers 001 to 999.
    return QStringLiteral("%1%2%3")
        .arg(2301 + i / 999)
        .arg(QStringLiteral("61"))
        .arg(i % 999 + 1, 3, 10, QLatin1Char('0'));
}

// The benchmark database; returns the id of the sensor with many readings.
QString buildDatabase(const QString& folder) {
    const auto delivered = rv::deliverDatabase(folder, false);
    if (!delivered.ok)
        qFatal("%s", qPrintable(delivered.message));
    SQLite::Database db(QDir(folder).filePath(rv::kDatabaseFileName).toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction tx(db);
    for (int i = 0; i < kSensors; ++i) {
        const QString id = sensorId(i);
        rv::insertSensor(
            db, id, QStringLiteral("Level %1").arg(1000 + 15 * (i % 12)), QStringLiteral("Drift %1").arg(i % 40),
            i % 2 ? QStringLiteral("SS47") : QStringLiteral("SS39"), i % 3 != 0, QDate(2023, 1, 1).addDays(i % 700));
        rv::createReadingTable(db, id);
    }
    const QString big = sensorId(kSensors - 1);
    std::vector<rv::DemoReading> rows;
    rows.reserve(kReadings);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0, 0));
    for (int r = 0; r < kReadings; ++r) {
        rv::DemoReading d;
        d.at = start.addSecs(600LL * r);
        d.temperature = 18 + 2 * std::sin(r / 5000.0);
        for (int c = 0; c < 5; ++c)
            d.channels[c] = 12 + 3.5 * c + (5 - c) * 0.8 * std::log1p(r / 2000.0);
        d.plotTemporal = true;
        d.plotSpatial = r % 1008 == 0;
        rows.push_back(d);
    }
    rv::insertReadings(db, big, rows);
    tx.commit();
    return big;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    rv::DataFolders folders;
    folders.companyFolder = dir.filePath(QStringLiteral("Quellstone"));
    folders.appDataFolder = folders.companyFolder + QStringLiteral("/Rockvisor");

    QElapsedTimer build;
    build.start();
    BenchData data;
    data.folders = folders;
    data.bigSensor = buildDatabase(folders.appDataFolder);
    std::printf("database: %d sensors, %d readings for one sensor, built in %.1f s\n", kSensors, kReadings,
                build.elapsed() / 1000.0);

    benchStartup(data);
    benchGraphs(data);
    benchDatasheet(data);
    benchLoggerImport(data);
    benchOverview();

    // The whole run's peak memory: the window with 100,000 readings open, the
    // graphs, the datasheet and the import all included.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                const double kib = line.mid(6).trimmed().split(' ').value(0).toDouble();
                report("peak memory of the whole run", kib / 1024.0, "MB", "< 300 MB");
            }
        }
    }
    return 0;
}
