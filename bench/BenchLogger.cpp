// The logger import at a mine's scale: a logger file of two years at
// ten-minute intervals (100,000 lines), every line marked, appended to an
// empty sensor; beside it, the sqlite3 shell's own ".import" of the same
// file into a table of the file's sixteen columns.

#include "bench/Bench.h"

#include "logger/LoggerAppend.h"
#include "logger/LoggerFile.h"
#include "store/Delivery.h"
#include "store/FileDatabase.h"
#include "store/Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rv::bench {

namespace {

constexpr int kRuns = 3;  // each figure is the best of this many runs

// The time of the sqlite3 shell importing `file` into a fresh table of
// sixteen text columns of database `dbPath` (created when missing), in ms;
// the rows imported in `rows`. The table is dropped again.
double sqliteShellImport(const QString& shell, const QString& dbPath, const QString& file, int& rows) {
    const char* table = "shellimport";
    {
        FileDatabase db(dbPath, FileDatabase::Mode::Create);
        QString columns = QStringLiteral("SlugDate TEXT");
        for (int c = 1; c <= 15; ++c)
            columns += QStringLiteral(", C%1 TEXT").arg(c);
        db.exec((QStringLiteral("CREATE TABLE ") + QLatin1String(table) + QStringLiteral(" (") + columns +
                 QStringLiteral(")"))
                    .toStdString());
    }
    QProcess process;
    process.setProgram(shell);
    process.setArguments({dbPath});
    QElapsedTimer t;
    t.start();
    process.start();
    if (!process.waitForStarted())
        qFatal("sqlite3 cannot be started");
    process.write(
        (QStringLiteral(".import --csv '") + file + QStringLiteral("' ") + QLatin1String(table) + QStringLiteral("\n"))
            .toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qFatal("sqlite3 .import failed: %s", process.readAllStandardError().constData());
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    FileDatabase db(dbPath, FileDatabase::Mode::ReadWrite);
    rows = db.queryValue(std::string("SELECT count(*) FROM ") + table).toInt();
    db.exec(std::string("DROP TABLE ") + table);
    return ms;
}

}  // namespace

void writeLoggerFile(const QString& path, int lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("the logger file cannot be written");
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0, 0), Qt::UTC);
    QByteArray out;
    out.reserve(lines * 130);
    char line[256];
    for (int r = 0; r < lines; ++r) {
        const QDateTime at = start.addSecs(600LL * r);
        const QDate d = at.date();
        const QTime t = at.time();
        const double temperature = 18 + 2 * std::sin(r / 5000.0);
        double ch[10];
        for (int c = 0; c < 10; ++c)
            ch[c] = c < 5 ? 12 + 3.5 * c + (5 - c) * 0.8 * std::log1p(r / 2000.0) : 0.0;
        const int n = std::snprintf(line, sizeof line,
                                    "%04d/%02d/%02d %02d:%02d:%02d,SLUG07,61,001,%.2f,%.3f,%.3f,%.3f,%.3f,%.3f,"
                                    "%.3f,%.3f,%.3f,%.3f,%.3f,0\r\n",
                                    d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), temperature, ch[0],
                                    ch[1], ch[2], ch[3], ch[4], ch[5], ch[6], ch[7], ch[8], ch[9]);
        out.append(line, n);
    }
    if (f.write(out) != out.size())
        qFatal("the logger file cannot be written");
}

void benchLoggerImport(const BenchData& data) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("990161001.txt"));
    writeLoggerFile(file, data.readings);

    // An empty sensor of its own, removed again at the end.
    const QString id = QStringLiteral("990161001");
    const QString dbPath = QDir(data.folders.appDataFolder).filePath(kDatabaseFileName);
    FileDatabase db(dbPath, FileDatabase::Mode::ReadWrite);
    insertSensor(db, id, QStringLiteral("Level 1040"), QStringLiteral("Drift 3"), QStringLiteral("SS39"), true,
                 QDate(2024, 1, 1));
    createReadingTable(db, id);

    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        db.exec((QStringLiteral("DELETE FROM ") + quotedTable(id)).toStdString());
        QElapsedTimer t;
        t.start();
        const LoggerTable rows = readLoggerFile(file);
        const std::vector<char> marks(static_cast<std::size_t>(rows.rowCount()), 1);
        const LoggerAppendCount count =
            appendLoggerRows(db, id, rows, marks, DateLayout::YearMonthDay, LoggerFieldsWritten{true, 6});
        best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (count.appended != data.readings)
            qFatal("the logger import appended %d of %d lines", count.appended, data.readings);
    }
    // The same import through the command line (the process started and
    // ended included), every row marked as above.
    double toolBest = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        db.exec((QStringLiteral("DELETE FROM ") + quotedTable(id)).toStdString());
        QProcess tool;
        tool.setProgram(QStringLiteral(ROCKVISOR_TOOL));
        tool.setArguments({QStringLiteral("import"), id, file, QStringLiteral("--interval"), QStringLiteral("0"),
                           QStringLiteral("--data-folder"), data.folders.appDataFolder});
        QElapsedTimer t;
        t.start();
        tool.start();
        if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
            qFatal("rockvisor-tool import failed: %s", tool.readAllStandardError().constData());
        toolBest = std::min(toolBest, static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (db.queryValue(QStringLiteral("SELECT count(*) FROM ") + quotedTable(id)).toInt() != data.readings)
            qFatal("rockvisor-tool import did not append every line");
    }
    dropReadingTable(db, id);
    db.exec((QStringLiteral("DELETE FROM Sensors WHERE InstrumentID = '") + id + QStringLiteral("'")).toStdString());

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    report("logger import, every line marked", best, "ms", "(in the window)");
    report("rockvisor-tool import of the same file", toolBest, "ms", "(a process of its own)");
    if (shell.isEmpty()) {
        std::printf("%-48s (the sqlite3 shell is not installed)\n", "sqlite3 .import of the same file");
        return;
    }
    // The shell into a database of one table, and into the program's own
    // (whose thousands of tables the shell reads first, as the tool does).
    const auto shellImport = [&](const QString& into) {
        double fastest = 1e300;
        for (int run = 0; run < kRuns; ++run) {
            int rows = 0;
            fastest = std::min(fastest, sqliteShellImport(shell, into, file, rows));
            if (rows != data.readings)
                qFatal("sqlite3 imported %d of %d lines", rows, data.readings);
        }
        return fastest;
    };
    const double shellBest = shellImport(dir.filePath(QStringLiteral("shell.db")));
    const double shellSameDatabase = shellImport(dbPath);
    report("sqlite3 .import of the same file", shellBest, "ms", "reference");
    report("sqlite3 .import into the program's database", shellSameDatabase, "ms", "reference for the tool");
    report("logger import / sqlite3 .import", best / shellBest, "x", "<= 1.5");
    report("rockvisor-tool import / sqlite3 .import", toolBest / shellBest, "x", "(the database's tables read first)");
    report("rockvisor-tool / sqlite3 into the same database", toolBest / shellSameDatabase, "x", "<= 1.5");
}

}  // namespace rv::bench
