// The overview at a mine's scale: 5,000 sensors with 1,000 readings each.

#include "bench/Bench.h"

#include "app/AppState.h"
#include "calc/Overview.h"
#include "store/DatabaseFile.h"
#include "store/Delivery.h"
#include "store/FileDatabase.h"
#include "store/ReadingTable.h"
#include "store/RunRecordsets.h"
#include "store/Schema.h"
#include "support/Doubles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace rv::bench {

namespace {

// Builds a fresh delivered database of 5,000 sensors with 1,000 readings each in one transaction,
// then times loadOverview three times against the report targets. The first call is labelled as
// making every summary, the second as a repeat opening, and the third follows an append of 24
// hourly logger rows to a single sensor. The run aborts if the last overview's row count differs
// from the sensor count.
constexpr int kOverviewSensors = 5000;
constexpr int kReadingsEach = 1000;

// Each date code takes 999 sequence numbers, so i = 1000 gives 2402, 61 and 002, which is
// "240261002", and 5,000 sensors span date codes 2401 to 2406.
QString overviewSensorId(int i) {
    return QStringLiteral("%1%2%3")
        .arg(2401 + i / 999)
        .arg(QStringLiteral("61"))
        .arg(i % 999 + 1, 3, 10, QLatin1Char('0'));
}

}  // namespace

void benchOverview() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Rockvisor"));
    const auto delivered = deliverDatabase(folder, false);
    if (!delivered.ok)
        qFatal("%s", qPrintable(delivered.message));
    const QString path = QDir(folder).filePath(kDatabaseFileName);
    QElapsedTimer build;
    build.start();
    {
        FileDatabase db(path, FileDatabase::Mode::ReadWrite);
        Transaction tx(db);
        // One buffer is reused for every sensor, with at, temperature and channels rewritten on
        // each pass.
        std::vector<DemoReading> rows(kReadingsEach);
        const QDateTime start(QDate(2024, 1, 1), QTime(6, 0, 0));
        for (int i = 0; i < kOverviewSensors; ++i) {
            const QString id = overviewSensorId(i);
            insertSensor(db, id, QStringLiteral("Level %1").arg(1000 + 15 * (i % 12)),
                         QStringLiteral("Drift %1").arg(i % 40),
                         i % 2 ? QStringLiteral("SS47") : QStringLiteral("SS39"), i % 3 != 0, QDate(2023, 1, 1));
            createReadingTable(db, id);
            for (int r = 0; r < kReadingsEach; ++r) {
                DemoReading& d = rows[static_cast<std::size_t>(r)];
                // 1,000 readings 8 hours apart cover about 333 days from the start.
                d.at = start.addSecs(8LL * 3600 * r);  // three readings a day
                d.temperature = 18;
                for (int c = 0; c < 5; ++c)
                    d.channels[c] = 12 + 3.5 * c + (5 - c) * (0.3 + (i % 7) * 0.1) * std::log1p(r / 200.0);
            }
            insertReadings(db, id, rows);
        }
        tx.commit();
    }
    std::printf("overview database: %d sensors, %d readings each, built in %.1f s\n", kOverviewSensors, kReadingsEach,
                build.elapsed() / 1000.0);

    QtPrompts prompts;
    SystemClock clock;
    RecordingShell shell;
    AppState state(prompts, clock, shell);
    state.DBConnection = openDatabaseFile(path);
    openRunRecordsets(state, SensorOrder::LowestFirst);
    const QDate today(2025, 1, 1);

    QElapsedTimer t;
    t.start();
    auto rows = loadOverview(state, today);
    report("overview, first opening (every summary made)", static_cast<double>(t.nsecsElapsed()) / 1e6, "ms",
           "< 1000 ms");
    t.restart();
    rows = loadOverview(state, today);
    report("overview opening, 5,000 x 1,000 readings", static_cast<double>(t.nsecsElapsed()) / 1e6, "ms", "< 1000 ms");

    // One sensor's import: a day of logger rows appended through the store.
    {
        Database& db = *state.DBConnection;
        Transaction tx(db);
        // Rows go through the store's logger insert to sensor 17, not through insertReadings as in
        // the build.
        LoggerRowInsert insert(db, overviewSensorId(17), false, 5);
        const QDateTime after(QDate(2024, 12, 1), QTime(0, 0, 0));
        for (int r = 0; r < 24; ++r) {
            const QDateTime at = after.addSecs(3600LL * r);
            // The first bound value is the sensor id, a space and the full timestamp, which is
            // unique per hour.
            const std::string key = overviewSensorId(17).toStdString() + ' ' +
                                    at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toStdString();
            // The statement is reset before each row's values are bound again.
            insert.reset();
            insert.bind(1, key);
            insert.bind(2, at.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
            insert.bind(3, at.toString(QStringLiteral("HH:mm:ss")).toStdString());
            insert.bind(4, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
            for (int c = 0; c < 5; ++c)
                insert.bind(LoggerRowInsert::kFirstValue + c, "20.00");
            insert.exec();
        }
        tx.commit();
    }
    t.restart();
    rows = loadOverview(state, today);
    report("overview after one sensor's import", static_cast<double>(t.nsecsElapsed()) / 1e6, "ms", "< 100 ms");
    if (rows.size() != static_cast<std::size_t>(kOverviewSensors))
        qFatal("the overview lost sensors");
    // The recordsets are closed before the connection they read from is released.
    state.SensorsRS.Close();
    state.ConfigurationRS.Close();
    state.PrefsRS.Close();
    state.DBConnection.reset();
}

}  // namespace rv::bench
