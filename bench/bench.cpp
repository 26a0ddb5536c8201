// Benchmarks at a mine's scale: a database of 5,000 sensors (--sensors N),
// one of them with 100,000 readings (a reading every ten minutes for two
// years) and then 1,000,000 (a reading a minute) — --readings N[,M…] chooses
// the scales. Prints one line per figure (name, measured value, target) for
// each scale, then each figure at every scale with its growth: linear growth
// is ×10 from 100,000 to 1,000,000 readings.

#include "bench/Bench.h"

#include "app/AppState.h"
#include "app/frmRockvisor.h"
#include "store/Delivery.h"
#include "store/FileDatabase.h"
#include "store/Schema.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

using namespace rv::bench;

namespace rv::bench {

namespace {

struct Figure {
    std::string name;
    std::string unit;
    double value = 0;
};
// The figures of each scale, in the order measured.
std::vector<std::vector<Figure>> figures;

}  // namespace

void report(const char* name, double value, const char* unit, const char* target) {
    std::printf("%-52s %10.1f %-3s (target %s)\n", name, value, unit, target);
    std::fflush(stdout);
    if (!figures.empty())
        figures.back().push_back({name, unit, value});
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
    report("start-up to a shown window", static_cast<double>(t.nsecsElapsed()) / 1e6, "ms", "< 1000 ms");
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
QString buildDatabase(const QString& folder, int sensors, int readings) {
    const auto delivered = rv::deliverDatabase(folder, false);
    if (!delivered.ok)
        qFatal("%s", qPrintable(delivered.message));
    rv::FileDatabase db(QDir(folder).filePath(rv::kDatabaseFileName), rv::FileDatabase::Mode::ReadWrite);
    // The engine reads its whole catalogue again for every table created: in
    // memory, not from the file.
    db.exec("PRAGMA cache_size = -4000000");
    rv::Transaction tx(db);
    for (int i = 0; i < sensors; ++i) {
        const QString id = sensorId(i);
        rv::insertSensor(
            db, id, QStringLiteral("Level %1").arg(1000 + 15 * (i % 12)), QStringLiteral("Drift %1").arg(i % 40),
            i % 2 ? QStringLiteral("SS47") : QStringLiteral("SS39"), i % 3 != 0, QDate(2023, 1, 1).addDays(i % 700));
        rv::createReadingTable(db, id);
    }
    const QString big = sensorId(sensors - 1);
    std::vector<rv::DemoReading> rows;
    rows.reserve(static_cast<std::size_t>(readings));
    // Two years of readings, whatever their number.
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0, 0));
    const qint64 step = std::max<qint64>(1, 2LL * 365 * 86400 / readings);
    for (int r = 0; r < readings; ++r) {
        rv::DemoReading d;
        d.at = start.addSecs(step * r);
        const double share = static_cast<double>(r) / readings;  // of the two years
        d.temperature = 18 + 2 * std::sin(share * 20.0);
        for (int c = 0; c < 5; ++c)
            d.channels[c] = 12 + 3.5 * c + (5 - c) * 0.8 * std::log1p(share * 50.0);
        d.plotTemporal = true;
        d.plotSpatial = r % std::max(1, readings / 100) == 0;
        rows.push_back(d);
    }
    rv::insertReadings(db, big, rows);
    tx.commit();
    return big;
}

// The peak memory since it was last reset, in MB (0 when unknown).
double peakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The value of option `name` ("--readings 100000,1000000" or "--readings=…").
QString option(const QStringList& args, const QString& name, const QString& fallback) {
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size())
            return args[i + 1];
        if (args[i].startsWith(name + QLatin1Char('=')))
            return args[i].mid(name.size() + 1);
    }
    return fallback;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    std::vector<int> scales;
    for (const QString& n : option(args, QStringLiteral("--readings"), QStringLiteral("100000,1000000"))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts))
        scales.push_back(n.toInt());
    const int sensors = option(args, QStringLiteral("--sensors"), QStringLiteral("5000")).toInt();
    // --only: some of the figures (a quicker run while one of them is worked on).
    const QStringList only =
        option(args, QStringLiteral("--only"), QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto wanted = [&](const char* part) { return only.isEmpty() || only.contains(QLatin1String(part)); };
    if (scales.empty() || std::any_of(scales.begin(), scales.end(), [](int n) { return n < 100; }) || sensors < 1) {
        std::fprintf(stderr, "usage: rockvisor-bench [--readings N[,M...]] [--sensors N] [--no-overview] "
                             "[--only startup,graphs,datasheet,import,server] [--keep-databases DIR]\n");
        return 2;
    }

    for (const int readings : scales) {
        QTemporaryDir dir;
        BenchData data;
        data.folders.companyFolder = dir.filePath(QStringLiteral("Quellstone"));
        data.folders.appDataFolder = data.folders.companyFolder + QStringLiteral("/Rockvisor");
        data.sensors = sensors;
        data.readings = readings;
        QElapsedTimer build;
        build.start();
        // --keep-databases DIR: a database built once is kept there and copied
        // for the next runs (tens of thousands of sensors take long to build).
        const QString keep = option(args, QStringLiteral("--keep-databases"), QString());
        const QString kept =
            keep.isEmpty() ? QString()
                           : QDir(keep).filePath(QStringLiteral("%1-sensors-%2-readings").arg(sensors).arg(readings));
        if (!kept.isEmpty() && QFileInfo::exists(QDir(kept).filePath(rv::kDatabaseFileName))) {
            QDir().mkpath(data.folders.appDataFolder);
            for (const QString& name : QDir(kept).entryList(QDir::Files))
                if (!QFile::copy(QDir(kept).filePath(name), QDir(data.folders.appDataFolder).filePath(name)))
                    qFatal("the kept database cannot be copied");
            data.bigSensor = sensorId(sensors - 1);
            std::printf("\ndatabase: %d sensors, %d readings for one sensor, copied in %.1f s\n", sensors, readings,
                        build.elapsed() / 1000.0);
            // The copy is on the disk before anything is measured: hundreds of
            // MB still being written out would slow whatever runs meanwhile.
            ::sync();
        } else {
            data.bigSensor = buildDatabase(data.folders.appDataFolder, sensors, readings);
            std::printf("\ndatabase: %d sensors, %d readings for one sensor, built in %.1f s\n", sensors, readings,
                        build.elapsed() / 1000.0);
            ::sync();
            if (!kept.isEmpty()) {
                QDir().mkpath(kept);
                for (const QString& name : QDir(data.folders.appDataFolder).entryList(QDir::Files))
                    QFile::copy(QDir(data.folders.appDataFolder).filePath(name), QDir(kept).filePath(name));
            }
        }
        figures.emplace_back();
        resetPeakMemory();
        if (wanted("startup"))
            benchStartup(data);
        if (wanted("graphs"))
            benchGraphs(data);
        if (wanted("datasheet"))
            benchDatasheet(data);
        report("peak memory, the sensor open on every tab", peakMemoryMb(), "MB", "< 200 MB; < 400 MB at 1,000,000");
        if (wanted("import"))
            benchLoggerImport(data);
        if (wanted("server"))
            benchServer(data);
    }
    if (!args.contains(QStringLiteral("--no-overview")) && only.isEmpty()) {
        std::printf("\n");
        figures.emplace_back();
        benchOverview();
    }

    // Each figure at every scale, and how much it grew.
    if (scales.size() >= 2) {
        std::printf("\n%-52s", "figure");
        for (const int readings : scales)
            std::printf(" %12d", readings);
        std::printf("  growth (readings x%.0f)\n", static_cast<double>(scales.back()) / scales.front());
        for (std::size_t f = 0; f < figures.front().size(); ++f) {
            const Figure& first = figures.front()[f];
            std::printf("%-52s", first.name.c_str());
            for (std::size_t s = 0; s < scales.size(); ++s)
                std::printf(" %9.1f %-2s", f < figures[s].size() ? figures[s][f].value : 0.0, first.unit.c_str());
            const double last = f < figures[scales.size() - 1].size() ? figures[scales.size() - 1][f].value : 0.0;
            if (first.value > 0)
                std::printf("  x%.1f", last / first.value);
            std::printf("\n");
        }
    }
    return 0;
}
