// The figures of a database shared on a PostgreSQL server, in the same run
// as the file's: the logger import beside psql's \copy of the same file, the
// repeat opening of Disp v Time, and two programs importing into different
// sensors at once beside one after the other. The server is one the
// benchmark starts itself in a temporary folder (scripts/pg-test-server.sh,
// as the tests do) unless ROCKVISOR_BENCH_SERVER names one.

#include "bench/Bench.h"

#include "app/AppState.h"
#include "app/frmRockvisor.h"
#include "logger/LoggerAppend.h"
#include "logger/LoggerFile.h"
#include "store/DatabaseUrl.h"
#include "store/Delivery.h"
#include "store/Schema.h"
#include "store/ServerSchema.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>

namespace rv::bench {

namespace {

constexpr int kRuns = 3;  // each figure is the best of this many runs

double msSince(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

QString script(const QString& command, const QString& folder) {
    QProcess p;
    p.start(QStringLiteral(ROCKVISOR_SOURCE_DIR "/scripts/pg-test-server.sh"), {command, folder});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("the benchmark's database server: %s", p.readAllStandardError().constData());
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The server for the run: started here and stopped at the end, or named.
class BenchServer {
public:
    BenchServer() {
        admin_ = qEnvironmentVariable("ROCKVISOR_BENCH_SERVER");
        if (admin_.isEmpty()) {
            // Beside the other temporary folders: the server may run as another user.
            folder_ =
                QDir::temp().filePath(QStringLiteral("rockvisor-bench-pg-%1").arg(QCoreApplication::applicationPid()));
            admin_ = script(QStringLiteral("start"), folder_);
        }
    }
    ~BenchServer() {
        if (!folder_.isEmpty())
            script(QStringLiteral("stop"), folder_);
    }
    // A new empty database of the server.
    QString createDatabase(const QString& name) const {
        ServerDatabase admin(admin_);
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
        admin.exec(QStringLiteral("CREATE DATABASE ") + name);
        QUrl url(admin_);
        url.setPath(QLatin1Char('/') + name);
        return url.toString();
    }

private:
    QString folder_;
    QString admin_;
};

// Runs rockvisor-tool import of `file` into sensor `id` of the server's database.
QProcess* startImport(const QString& url, const QString& id, const QString& file, const QString& folder) {
    auto* tool = new QProcess;
    tool->setProgram(QStringLiteral(ROCKVISOR_TOOL));
    tool->setArguments({QStringLiteral("import"), id, file, QStringLiteral("--interval"), QStringLiteral("0"),
                        QStringLiteral("--database"), url, QStringLiteral("--data-folder"), folder});
    tool->start();
    return tool;
}

void awaitImport(QProcess* tool) {
    if (!tool->waitForFinished(600000) || tool->exitCode() != 0)
        qFatal("rockvisor-tool import failed: %s", tool->readAllStandardError().constData());
    delete tool;
}

}  // namespace

void benchServer(const BenchData& data) {
    BenchServer server;
    const QString url = server.createDatabase(QStringLiteral("bench"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logger.txt"));
    writeLoggerFile(file, data.readings);

    // The program's tables, and four sensors: one for the import, two for the
    // imports at once, and (the highest number, shown first) one with the readings.
    const QString imported = QStringLiteral("990161001");
    const QStringList together = {QStringLiteral("990161002"), QStringLiteral("990161003")};
    const QString big = QStringLiteral("990161004");
    ServerDatabase db(url);
    ensureServerSchema(db);
    addDeliveredRows(db);
    for (const QString& id : QStringList{imported} + together + QStringList{big}) {
        insertSensor(db, id, QStringLiteral("Level 1040"), QStringLiteral("Drift 3"), QStringLiteral("SS39"), true,
                     QDate(2024, 1, 1));
        createReadingTable(db, id);
    }
    const LoggerTable rows = readLoggerFile(file);
    const std::vector<char> marks(static_cast<std::size_t>(rows.rowCount()), 1);
    const auto append = [&](const QString& id) {
        const LoggerAppendCount count =
            appendLoggerRows(db, id, rows, marks, DateLayout::YearMonthDay, LoggerFieldsWritten{true, 6});
        if (count.appended != data.readings)
            qFatal("the logger import appended %d of %d lines", count.appended, data.readings);
    };
    append(big);

    // The import, and psql's \copy of the same file into a table holding its
    // lines under the same key and indexes as a reading table.
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        db.exec(QStringLiteral("DELETE FROM ") + quotedTable(imported));
        QElapsedTimer t;
        t.start();
        append(imported);
        best = std::min(best, msSince(t));
    }
    db.exec("CREATE TABLE copied (a text PRIMARY KEY, b text, c text, d text, e text, f text, g text, h text, i text, "
            "j text, k text, l text, m text, n text, o text, p text, _rowid_ bigserial UNIQUE)");
    db.exec("CREATE INDEX copied_a ON copied (a NULLS FIRST, _rowid_)");
    double copyBest = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        db.exec("TRUNCATE copied");
        QProcess psql;
        QElapsedTimer t;
        t.start();
        psql.start(QStringLiteral("psql"), {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"),
                                            QStringLiteral("--dbname=") + url, QStringLiteral("--command"),
                                            QStringLiteral("\\copy copied (a, b, c, d, e, f, g, h, i, j, k, l, m, n, "
                                                           "o, p) FROM '%1' WITH (FORMAT csv)")
                                                .arg(file)});
        if (!psql.waitForFinished(600000) || psql.exitCode() != 0)
            qFatal("psql \\copy failed: %s", psql.readAllStandardError().constData());
        copyBest = std::min(copyBest, msSince(t));
    }
    db.exec("DROP TABLE copied");
    report("server: logger import, every line marked", best, "ms", "< 2x psql \\copy");
    report("server: psql \\copy of the same file", copyBest, "ms", "(a keyed, indexed table)");
    std::printf("%-52s %10.2f\n", "server: import / \\copy", best / copyBest);

    // Two programs importing into different sensors at once, and one after the other.
    const QString office = dir.filePath(QStringLiteral("office"));
    QDir().mkpath(office);
    const auto clear = [&] {
        for (const QString& id : together)
            db.exec(QStringLiteral("DELETE FROM ") + quotedTable(id));
    };
    double sequential = 1e300;
    double atOnce = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        clear();
        QElapsedTimer t;
        t.start();
        for (const QString& id : together)
            awaitImport(startImport(url, id, file, office));
        sequential = std::min(sequential, msSince(t));
        clear();
        t.restart();
        QProcess* first = startImport(url, together[0], file, office);
        QProcess* second = startImport(url, together[1], file, office);
        awaitImport(first);
        awaitImport(second);
        atOnce = std::min(atOnce, msSince(t));
        for (const QString& id : together)
            if (db.queryValue(QStringLiteral("SELECT count(*) FROM ") + quotedTable(id)).toInt() != data.readings)
                qFatal("an import at once did not append every line");
    }
    report("server: two imports one after the other", sequential, "ms", "");
    report("server: the same two imports at once", atOnce, "ms", "< 1.5x one after the other");

    // The window on the server's database, on the sensor with the readings.
    BenchData shared = data;
    shared.folders.companyFolder = dir.filePath(QStringLiteral("Quellstone"));
    shared.folders.appDataFolder = shared.folders.companyFolder + QStringLiteral("/Rockvisor");
    QDir().mkpath(shared.folders.appDataFolder);
    QFile config(QDir(shared.folders.appDataFolder).filePath(kConfigFileName));
    if (!config.open(QIODevice::WriteOnly) || config.write("database = " + url.toUtf8() + '\n') < 0)
        qFatal("the configuration cannot be written");
    config.close();
    QtPrompts prompts;
    SystemClock clock;
    RecordingShell shell;
    AppState state(prompts, clock, shell);
    frmRockvisor window(state);
    if (!window.Form_Load(shared.folders))
        qFatal("start-up on the server failed");
    window.show();
    QApplication::processEvents();
    if (state.SensorsRS.Field(QStringLiteral("InstrumentID")).toString() != big)
        qFatal("the sensor with the readings is not the one shown");
    auto* tabs = control<QTabWidget>(window, "SSTab1");
    QElapsedTimer t;
    t.start();
    tabs->setCurrentIndex(3);
    control<QCustomPlot>(window, "ChartT")->repaint();
    report("server: first opening of Disp v Time (every reading)", msSince(t), "ms", "");
    tabs->setCurrentIndex(0);
    t.restart();
    tabs->setCurrentIndex(3);
    control<QCustomPlot>(window, "ChartT")->repaint();
    report("server: repeat opening of Disp v Time (nothing changed)", msSince(t), "ms", "< 2x the file's");
    tabs->setCurrentIndex(0);
    window.close();
    window.Form_Terminate();
}

}  // namespace rv::bench
