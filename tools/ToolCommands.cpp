/*
 * Runs the tool's commands: status, import of one file or of a watched folder, backup, check,
 * export, report and migrate. Each reads its options from the argument list, writes results to
 * `out` and messages to `err`, and returns an exit code: 2 for wrong usage, 1 when the work fails,
 * 0 when it is done, and 3 from status when a sensor needs attention. Most commands resolve the
 * data folders, pick the database (a server URL or the folder's file) with databaseOf, and drive
 * the program's own procedures through a ToolSession whose AppState answers its questions on the
 * console. Commands that write into the folder's file first take the single-instance lock, waiting
 * up to --wait seconds for a running window; a server database takes no lock.
 */
#include "tools/ToolCommands.h"

#include "app/AppState.h"
#include "calc/CalcReltoRoof.h"
#include "calc/GraphPasses.h"
#include "calc/Overview.h"
#include "graphs/ChartData.h"
#include "graphs/ChartPicture.h"
#include "logger/LoggerFile.h"
#include "logger/LoggerImport.h"
#include "maintenance/BackupFiles.h"
#include "platform/DataFolder.h"
#include "platform/SingleInstance.h"
#include "readings/ComputedValues.h"
#include "readings/DatasheetModel.h"
#include "reports/GridExport.h"
#include "reports/ReportContent.h"
#include "store/DatabaseFile.h"
#include "store/DatabaseUrl.h"
#include "store/DisplaySettings.h"
#include "store/FileDatabase.h"
#include "store/RunRecordsets.h"
#include "store/Schema.h"
#include "store/ServerBackup.h"
#include "store/ServerMigration.h"
#include "store/ServerSchema.h"
#include "store/SqlStatement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <map>

namespace rv::tool {

namespace {

// Messages of the program's procedures go to standard error; every question
// takes its default answer (nobody is there to answer it).
class ConsolePrompts final : public Prompts {
public:
    explicit ConsolePrompts(QTextStream& err) : err_(err) {}
    // The text goes to standard error with each CRLF turned into a space, so every message fits on
    // one line. The caller's default answer wins; without one, a yes/no question is answered No
    // and anything else OK.
    Answer MsgBox(const QString& text, Buttons buttons, Icon, const QString&,
                  std::optional<Answer> defaultAnswer) override {
        err_ << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << '\n';
        if (defaultAnswer)
            return *defaultAnswer;
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::No : Answer::OK;
    }
    // Nobody can type text or pick a file, so both questions give no answer.
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }

private:
    QTextStream& err_;
};

class NoShell final : public Shell {
public:
    // Nothing is ever opened with the system: this always reports failure.
    bool open(const QString&) override { return false; }
};

class FixedOrSystemClock final : public Clock {
public:
    explicit FixedOrSystemClock(const QDate& today) : today_(today) {}
    // With a fixed day, the date is that day and the time of day is the real one; an invalid date
    // means the system clock is used as it is.
    QDateTime now() const override {
        const QDateTime n = QDateTime::currentDateTime();
        return today_.isValid() ? QDateTime(today_, n.time()) : n;
    }

private:
    QDate today_;
};

// The run-time state of one command over the database of a data folder:
// messages on standard error, the clock (on a fixed day when told), no shell.
class ToolSession {
public:
    // `database`: the server's URL, or the data folder's file.
    ToolSession(const QString& database, const DataFolders& folders, const QDate& today, QTextStream& err)
        : prompts_(err), clock_(today), state(prompts_, clock_, shell_) {
        // The file's path is always set, but DatabaseUrl only for a server address; open() uses
        // the URL whenever it is set.
        state.AppDataFolder = folders.appDataFolder;
        state.DatabasePath = QDir(folders.appDataFolder).filePath(kDatabaseFileName);
        if (isServerUrl(database))
            state.DatabaseUrl = database;
    }
    // Closes the database when the session ends, on every return path of the commands, thrown
    // exceptions included.
    ~ToolSession() { closeDatabase(state); }
    // Not copyable, because `state` was given this object's own prompts, clock and shell.
    ToolSession(const ToolSession&) = delete;
    ToolSession& operator=(const ToolSession&) = delete;

    // Opens the database and checks that it is the program's; throws what is wrong.
    void open() {
        // Throws std::runtime_error when the database cannot be opened or its schema is not the
        // program's; the commands catch it and report it with the database named.
        state.DBConnection = openDatabase(state.DatabaseUrl.isEmpty() ? state.DatabasePath : state.DatabaseUrl);
        if (!state.DBConnection)
            throw std::runtime_error("the database cannot be opened");
        if (const auto problem = schemaProblem(*state.DBConnection))
            throw std::runtime_error(problem->toStdString());
    }
    QDate today() const { return clock_.today(); }

private:
    // Declared before `state`, so they are constructed before the AppState they are handed to and
    // destroyed after it.
    ConsolePrompts prompts_;
    FixedOrSystemClock clock_;
    NoShell shell_;

public:
    AppState state;
};

// A database for messages: the file's path, or the server's address without its password.
QString shownDatabase(const QString& database) {
    return isServerUrl(database) ? shownUrl(database) : QDir::toNativeSeparators(database);
}

// The database of a command: the server named by --database or the data
// folder's Rockvisor.conf, else the data folder's file; empty (and the user
// told) when there is none.
QString databaseOf(const DataFolders& folders, const QStringList& args, const char* command, QTextStream& err) {
    // serverUrlOf may throw; its message is shown and the command gets no database.
    try {
        if (const QString server = serverUrlOf(args, folders.appDataFolder); !server.isEmpty())
            return server;
    } catch (const std::exception& e) {
        err << "rockvisor-tool " << command << ": " << e.what() << '\n';
        return {};
    }
    const QString path = QDir(folders.appDataFolder).filePath(kDatabaseFileName);
    // The file must already exist, since no command here creates the database through this path.
    if (FileExists(path))
        return path;
    err << "rockvisor-tool " << command << ": there is no database " << QDir::toNativeSeparators(path) << '\n';
    return {};
}

// The day of --today (an invalid date when not given); nothing, and the user
// told, when it is not a date.
std::optional<QDate> todayOption(const QStringList& args, const char* command, QTextStream& err) {
    // optionValue gives nothing when --today ends the line without a value, and an empty text when
    // --today is absent. The first fails the command; the second means the system clock.
    const auto text = optionValue(args, QStringLiteral("--today"), QString());
    if (!text)
        return std::nullopt;
    if (text->isEmpty())
        return QDate();
    const QDate day = QDate::fromString(*text, Qt::ISODate);
    if (!day.isValid()) {
        err << "rockvisor-tool " << command << ": \"" << *text << "\" is not a date (yyyy-mm-dd)\n";
        return std::nullopt;
    }
    return day;
}

// The value of --wait in seconds; nothing when it is not a count.
std::optional<int> waitOption(const QStringList& args) {
    // Defaults to kLockWaitMs in whole seconds; a missing value, text that is not an integer, or a
    // negative count fails.
    const auto text = optionValue(args, QStringLiteral("--wait"), QString::number(kLockWaitMs / 1000));
    bool ok = false;
    const int seconds = text ? text->toInt(&ok) : 0;
    if (!ok || seconds < 0)
        return std::nullopt;
    return seconds;
}

// The sensor named on the command line (the argument after the command), or empty.
QString sensorArgument(const QStringList& args) {
    // args[0] is the program and args[1] the command, so the sensor is the third argument: in
    // "tool export 123456789 --computed" it is 123456789. An option in that place gives empty.
    return args.size() >= 3 && !args[2].startsWith(QStringLiteral("--")) ? args[2] : QString();
}

// Makes sensor `id` the current one of the session as the window does when
// it is shown: its record, its type's channels and its anchor positions.
// False (and the user told) when there is no such sensor or reading table.
bool openSensor(AppState& s, const QString& id, const char* command, QTextStream& err) {
    // The sensor's record is opened first, and it must exist and have a sensor number. Only once
    // the reading table is known to exist does the session take the sensor as current, read its
    // type from that record and run CalcReltoRoof.
    openSensorRecordset(s, id);
    if (!isSensorNumber(id) || s.SensorsRS.RecordCount() <= 0) {
        err << "rockvisor-tool " << command << ": there is no sensor " << id << '\n';
        return false;
    }
    if (!s.DBConnection->tableExists(id)) {
        err << "rockvisor-tool " << command << ": sensor " << id
            << " has no reading table (open it once in the window)\n";
        return false;
    }
    s.CurrentInstrumentID = id;
    SetSensorType(s, s.SensorsRS.Field(QStringLiteral("SensorType")).toString());
    CalcReltoRoof(s);
    return true;
}

// Takes the program's lock for a command that writes into the data folder's
// database file, waiting up to `waitSeconds` for a window open on it to end;
// false (and the user told what did not happen) when it does not. A
// database on a server has a writer at each engineer's window: no lock.
bool awaitWindow(SingleInstance& lock, const DataFolders& folders, const QString& database, int waitSeconds,
                 const char* command, const char* notDone, QTextStream& err) {
    // A server database returns at once. Otherwise the wait is given in milliseconds, so --wait 30
    // becomes 30000. The caller keeps `lock` alive for as long as it writes.
    if (isServerUrl(database) || lock.acquire(waitSeconds * 1000))
        return true;
    err << "rockvisor-tool " << command << ": Rockvisor is open on " << QDir::toNativeSeparators(folders.appDataFolder)
        << "; " << notDone << " (close it and try again)\n";
    return false;
}

QString number(const std::optional<double>& v, int decimals) {
    // An absent value becomes an empty field, not zero.
    return v ? QString::number(*v, 'f', decimals) : QString();
}

}  // namespace

// Accepts both "--name value" and "--name=value", and the first occurrence wins. A name at the end
// of the list with no value gives nothing, which callers treat as wrong usage; an absent name
// gives `fallback`. The word after the name is taken whatever it is, so in "--out --pdf" the file
// is "--pdf".
std::optional<QString> optionValue(const QStringList& args, const QString& name, const QString& fallback) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == name)
            return i + 1 < args.size() ? std::optional(args[i + 1]) : std::nullopt;
        if (args[i].startsWith(name + QLatin1Char('=')))
            return args[i].mid(name.size() + 1);
    }
    return fallback;
}

int runStatus(const QStringList& args, QTextStream& out, QTextStream& err) {
    // A wrong --format or --today gives 2 before the database is touched.
    const auto format = optionValue(args, QStringLiteral("--format"), QStringLiteral("table"));
    if (!format ||
        !QStringList{QStringLiteral("table"), QStringLiteral("csv"), QStringLiteral("json")}.contains(*format)) {
        err << "usage: rockvisor-tool status [--format table|csv|json] [--today yyyy-mm-dd] [--data-folder DIR]\n";
        return 2;
    }
    const auto today = todayOption(args, "status", err);
    if (!today)
        return 2;
    const DataFolders folders = resolveDataFolders(args);
    const QString path = databaseOf(folders, args, "status", err);
    if (path.isEmpty())
        return 1;
    std::vector<OverviewRow> rows;
    {
        // The session lives only in this block, so the database is closed before any row is
        // printed.
        ToolSession session(path, folders, *today, err);
        // While the window runs on the same folder the summaries are not kept:
        // nothing is written under it.
        SingleInstance lock(folders.companyFolder);
        // The lock is tried without a wait time, unlike the commands that use awaitWindow. Failing
        // to get it is no error here; it only makes the session read-only.
        session.state.ReadOnly = !lock.acquire();
        try {
            session.open();
            openRunRecordsets(session.state, SensorOrder::LowestFirst);
            rows = loadOverview(session.state, session.today());
        } catch (const std::exception& e) {
            err << "rockvisor-tool status: " << shownDatabase(path) << ": " << e.what() << '\n';
            return 1;
        }
    }

    // Any sensor in alarm or overdue makes the exit code 3 once the rows are printed, whatever the
    // format.
    bool urgent = false;
    for (const OverviewRow& r : rows)
        urgent = urgent || r.status == SensorStatus::Alarm || r.status == SensorStatus::Overdue;
    const QStringList header = {QStringLiteral("InstrumentID"), QStringLiteral("Status"),   QStringLiteral("Level"),
                                QStringLiteral("Location"),     QStringLiteral("Readings"), QStringLiteral("Latest"),
                                QStringLiteral("DaysSince"),    QStringLiteral("DispMm"),   QStringLiteral("LoadKN"),
                                QStringLiteral("RateMmPerDay")};
    // Gives one text per header column, in the same order, with absent values as empty fields.
    // Latest keeps the first 10 characters of the date text; displacement has 2 decimals, load 1
    // and rate 3.
    auto fields = [](const OverviewRow& r) {
        return QStringList{r.id,
                           statusText(r.status),
                           r.level,
                           r.location,
                           QString::number(r.summary.readings),
                           r.summary.latestDate.left(10),
                           r.daysSince ? QString::number(*r.daysSince) : QString(),
                           number(r.summary.maxDisp, 2),
                           number(r.summary.maxLoad, 1),
                           number(r.summary.rate, 3)};
    };
    // JSON is an array of objects keyed by the header names, with every value a string.
    if (*format == QStringLiteral("json")) {
        QJsonArray sensors;
        for (const OverviewRow& r : rows) {
            const QStringList f = fields(r);
            QJsonObject o;
            for (int c = 0; c < header.size(); ++c)
                o.insert(header[c], f[c]);
            sensors.append(o);
        }
        out << QJsonDocument(sensors).toJson(QJsonDocument::Indented);
    } else if (*format == QStringLiteral("csv")) {
        out << header.join(QLatin1Char(',')) << '\n';
        for (const OverviewRow& r : rows) {
            QStringList f = fields(r);
            // Each field goes through csvField before the fields are joined with commas.
            for (QString& field : f)
                field = csvField(field);
            out << f.join(QLatin1Char(',')) << '\n';
        }
    } else {
        // In the table each column is as wide as its longest text, header included, and columns
        // are two spaces apart; trimmed() drops the padding of the last column. With a first
        // column 12 wide, the second starts at position 14.
        std::vector<int> widths(static_cast<std::size_t>(header.size()));
        std::vector<QStringList> table = {header};
        for (const OverviewRow& r : rows)
            table.push_back(fields(r));
        for (const QStringList& line : table)
            for (int c = 0; c < line.size(); ++c)
                widths[static_cast<std::size_t>(c)] =
                    std::max(widths[static_cast<std::size_t>(c)], static_cast<int>(line[c].size()));
        for (const QStringList& line : table) {
            QStringList padded;
            for (int c = 0; c < line.size(); ++c)
                padded << line[c].leftJustified(widths[static_cast<std::size_t>(c)]);
            out << padded.join(QStringLiteral("  ")).trimmed() << '\n';
        }
    }
    return urgent ? 3 : 0;
}

namespace {

// Settings shared by every file an import takes, whether given once or from a watched folder.
struct ImportOptions {
    DateLayout layout = DateLayout::YearMonthDay;
    int interval = 24;
    // An invalid date means the system clock.
    QDate today;
    int waitSeconds = kLockWaitMs / 1000;
    QString database;  // the server's URL, or the data folder's file
};

// Imports one logger file into sensor `id`, as the window's import does.
int importOne(const DataFolders& folders, const QString& id, const QString& file, const ImportOptions& o,
              QTextStream& out, QTextStream& err) {
    const DateLayout layout = o.layout;
    const int interval = o.interval;
    const QDate today = o.today;
    const int waitSeconds = o.waitSeconds;
    // Nothing is written under a running window: its end is awaited a while.
    SingleInstance lock(folders.companyFolder);
    // Without the lock nothing is opened at all, and the exit code is 1.
    if (!awaitWindow(lock, folders, o.database, waitSeconds, "import", "nothing was imported", err))
        return 1;
    ToolSession session(o.database, folders, today, err);
    AppState& s = session.state;
    // Stays 1 unless at least one reading is appended; a refused file, an unknown sensor or a
    // thrown error all leave it at 1.
    int code = 1;
    try {
        session.open();
        if (openSensor(s, id, "import", err)) {
            const LoggerTable rows = readLoggerFile(file);
            // An empty logger file is reported and not archived.
            if (rows.rowCount() == 0) {
                err << "rockvisor-tool import: " << QDir::toNativeSeparators(file) << ": No data was found to append\n";
            } else if (const int unreadable = unreadableRows(rows, layout); unreadable > 0) {
                // The layout is never guessed: the user names the one that reads the file.
                err << "rockvisor-tool import: " << QDir::toNativeSeparators(file) << ": "
                    << dateLayoutNote(rows, layout) << " Nothing was imported; give the layout with --layout.\n";
            } else {
                // The layout passed here is the one unreadableRows has just shown to read every
                // row.
                const LoggerImport result =
                    importLoggerRows(s, id, rows, intervalMarks(rows, layout, interval), layout, nullptr, 0);
                // The duplicate notices and the closing summary go to `out`, with each vbCrLf
                // turned into a newline.
                for (QString text : result.duplicateMessages())
                    out << text.replace(vbCrLf, QStringLiteral("\n")) << '\n';
                out << result.closing(id, layout).trimmed().replace(vbCrLf, QStringLiteral("\n")) << '\n';
                // Only a file that added readings is archived. If archiving throws, the import
                // stays a success and the error is only reported.
                if (result.count.appended >= 1) {
                    code = 0;
                    try {
                        archiveLoggerFile(folders.appDataFolder, id, session.today());
                    } catch (const std::exception& e) {
                        err << "rockvisor-tool import: " << e.what() << '\n';
                    }
                } else {
                    err << "rockvisor-tool import: nothing of " << QDir::toNativeSeparators(file)
                        << " was appended to sensor " << id << '\n';
                }
            }
        }
    } catch (const std::exception& e) {
        err << "rockvisor-tool import: " << QDir::toNativeSeparators(file) << ": " << e.what() << '\n';
        code = 1;
    }
    return code;
}

// A RV<sensor>.txt of a watched folder, while a logger may still write it.
struct Dropped {
    // -1 until the file has been seen, so a new file can never count as still in the round it
    // first appears.
    qint64 size = -1;
    QDateTime modified;
    // True once the file has been imported in its present state.
    bool done = false;
};

int watchFolder(const DataFolders& folders, const QString& folder, const ImportOptions& o, int pollSeconds,
                int stopAfterSeconds, QTextStream& err) {
    // Only RV, nine digits and .txt, in any letter case; the digits name the sensor.
    static const QRegularExpression name(QStringLiteral(R"(^RV(\d{9})\.txt$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Each attempt adds one line to import.log in the data folder; when the log cannot be opened,
    // the line is lost and watching goes on.
    QFile log(QDir(folders.appDataFolder).filePath(QStringLiteral("import.log")));
    // Keyed by file name and never emptied, so a file taken once is not taken again until it
    // changes.
    std::map<QString, Dropped> seen;
    QElapsedTimer running;
    running.start();
    for (;;) {
        const QDir dir(folder);
        // Checked every round: if the folder disappears, watching ends with 1.
        if (!dir.exists()) {
            err << "rockvisor-tool import --watch: there is no folder " << QDir::toNativeSeparators(folder) << '\n';
            return 1;
        }
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            const auto match = name.match(info.fileName());
            if (!match.hasMatch())
                continue;
            Dropped& d = seen[info.fileName()];
            // A file is taken once its size and time held still for a whole
            // round (a logger may still be writing it), and once only.
            const bool still = d.size == info.size() && d.modified == info.lastModified() && info.size() > 0;
            if (d.done && !still)
                d.done = false;  // written again: a new file of the same name
            if (!d.done && still) {
                QString text;
                QTextStream result(&text);
                // Both streams of the import go into one text, which becomes the log line, so the
                // watch prints nothing to the console for it.
                const int code = importOne(folders, match.captured(1), info.filePath(), o, result, result);
                result.flush();
                // Marked done whatever the outcome, so a file that failed is not retried until it
                // changes.
                d.done = true;
                if (log.open(QIODevice::Append | QIODevice::Text)) {
                    QTextStream line(&log);
                    line << QDateTime::currentDateTime().toString(Qt::ISODate) << ' ' << info.fileName() << " ("
                         << (code == 0 ? "imported" : "not imported")
                         << "): " << text.trimmed().replace(QLatin1Char('\n'), QStringLiteral("; ")) << '\n';
                    line.flush();
                    log.close();
                }
            }
            // Remembered for the next round's check for stillness.
            d.size = info.size();
            d.modified = info.lastModified();
        }
        // A negative --stop-after watches until the process is ended. Otherwise the time is
        // checked after each round, so at least one round always runs.
        if (stopAfterSeconds >= 0 && running.elapsed() >= stopAfterSeconds * 1000LL)
            return 0;
        QThread::msleep(static_cast<unsigned long>(pollSeconds) * 1000UL);
    }
}

}  // namespace

int runImport(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString usage =
        QStringLiteral("usage: rockvisor-tool import SENSOR FILE [--layout ymd|dmy|mdy] "
                       "[--interval HOURS] [--today yyyy-mm-dd] [--wait SECONDS] [--data-folder DIR]\n"
                       "       rockvisor-tool import --watch DIR [--poll SECONDS] [--stop-after SECONDS] "
                       "[the options above but SENSOR FILE]\n");
    // Every option is read before any is checked, and any error gets the one usage text and 2.
    const auto watch = optionValue(args, QStringLiteral("--watch"), QString());
    const auto pollText = optionValue(args, QStringLiteral("--poll"), QStringLiteral("5"));
    const auto stopText = optionValue(args, QStringLiteral("--stop-after"), QStringLiteral("-1"));
    const auto layoutText = optionValue(args, QStringLiteral("--layout"), QString());
    const auto intervalText = optionValue(args, QStringLiteral("--interval"), QStringLiteral("24"));
    const auto today = todayOption(args, "import", err);
    const auto waitText = optionValue(args, QStringLiteral("--wait"), QString::number(kLockWaitMs / 1000));
    bool waitOk = false;
    const int waitSeconds = waitText ? waitText->toInt(&waitOk) : 0;
    const bool watching = watch && !watch->isEmpty();
    bool pollOk = false, stopOk = false;
    const int pollSeconds = pollText ? pollText->toInt(&pollOk) : 0;
    const int stopAfter = stopText ? stopText->toInt(&stopOk) : 0;
    // `watch` is nothing only when --watch ends the line without a value. "--watch=" with an empty
    // value means a single file, so SENSOR and FILE are then needed as args[2] and args[3],
    // neither an option. --poll must be at least 1 and --wait not negative.
    if (!waitOk || waitSeconds < 0 || !watch || !pollOk || pollSeconds < 1 || !stopOk ||
        (!watching &&
         (args.size() < 4 || args[2].startsWith(QStringLiteral("--")) || args[3].startsWith(QStringLiteral("--")))) ||
        !layoutText || !intervalText || !today) {
        err << usage;
        return 2;
    }

    // The layout the window preselects is year first.
    DateLayout layout = DateLayout::YearMonthDay;
    // An empty --layout or "ymd" keeps year first; any other text is wrong usage.
    if (*layoutText == QStringLiteral("dmy"))
        layout = DateLayout::DayMonthYear;
    else if (*layoutText == QStringLiteral("mdy"))
        layout = DateLayout::MonthDayYear;
    else if (!layoutText->isEmpty() && *layoutText != QStringLiteral("ymd")) {
        err << usage;
        return 2;
    }
    ImportOptions o;
    o.layout = layout;
    o.interval = intervalHours(*intervalText);
    o.today = *today;
    o.waitSeconds = waitSeconds;
    const DataFolders folders = resolveDataFolders(args);
    // Resolved once, so every file a watch takes goes to the same database.
    o.database = databaseOf(folders, args, "import", err);
    if (o.database.isEmpty())
        return 1;
    if (watching)
        return watchFolder(folders, *watch, o, pollSeconds, stopAfter, err);
    return importOne(folders, args[2], args[3], o, out, err);
}

int runBackup(const QStringList& args, QTextStream& out, QTextStream& err) {
    const auto today = todayOption(args, "backup", err);
    if (!today)
        return 2;
    const DataFolders folders = resolveDataFolders(args);
    const QString path = databaseOf(folders, args, "backup", err);
    if (path.isEmpty())
        return 1;
    // No lock is taken, so a window running on the folder does not hold up or stop the backup.
    ToolSession session(path, folders, *today, err);
    // The copy is the engine's own snapshot: a window open on the folder may go on.
    if (!BackupDB(session.state, folders.appDataFolder + QLatin1Char('/'), kDatabaseFileName)) {
        err << "rockvisor-tool backup: no backup of " << shownDatabase(path) << " was made\n";
        return 1;
    }
    // On success, the path of the day's backup is printed, built from the same folder BackupDB was
    // given.
    out << QDir::toNativeSeparators(dayBackupPath(session.state, folders.appDataFolder + QLatin1Char('/'))) << '\n';
    return 0;
}

int runCheck(const QStringList& args, QTextStream& out, QTextStream& err) {
    // Opens the database directly, without a session or a lock: only reading queries run.
    const DataFolders folders = resolveDataFolders(args);
    const QString path = databaseOf(folders, args, "check", err);
    if (path.isEmpty())
        return 1;
    QStringList problems;
    int sensors = 0;
    try {
        const std::unique_ptr<Database> db = openDatabase(path);
        if (!db)
            throw std::runtime_error("the database cannot be opened");
        if (!db->isServer()) {
            // SQLite's quick_check gives a single "ok" row for a sound file and otherwise one row
            // per fault, and each such row becomes a problem. A server database skips this step.
            SqlStatement quick(*db, "PRAGMA quick_check");
            while (quick.step()) {
                const QString line = quick.string(0);
                if (line != QStringLiteral("ok"))
                    problems << QStringLiteral("the file is damaged: ") + line;
            }
        }
        // When the schema is not the program's, the sensor checks are not run, and the count stays
        // 0.
        if (const auto problem = schemaProblem(*db)) {
            problems << *problem;
        } else {
            const QStringList templateColumns = db->columnsOf(kTemplateTable);
            SqlStatement st(*db, "SELECT InstrumentID FROM Sensors ORDER BY InstrumentID");
            // Every sensor row counts in `sensors`, with or without problems. A bad number or a
            // missing table ends that sensor's checks.
            while (st.step()) {
                ++sensors;
                const QString id = st.string(0);
                if (!isSensorNumber(id)) {
                    problems << QStringLiteral("sensor \"%1\" has no sensor number (nine digits)").arg(id);
                    continue;
                }
                if (!db->tableExists(id)) {
                    problems << QStringLiteral("sensor %1 has no reading table").arg(id);
                    continue;
                }
                // Every column of the template must be in the sensor's table, ignoring case; extra
                // columns are allowed.
                const QStringList columns = db->columnsOf(id);
                QStringList missing;
                for (const QString& c : templateColumns)
                    if (!columns.contains(c, Qt::CaseInsensitive))
                        missing << c;
                if (!missing.isEmpty())
                    problems << QStringLiteral("the reading table of sensor %1 lacks %2")
                                    .arg(id, missing.join(QStringLiteral(", ")));
            }
        }
    } catch (const std::exception& e) {
        err << "rockvisor-tool check: " << shownDatabase(path) << ": " << e.what() << '\n';
        return 1;
    }
    // The count and each problem go to `out`, and the closing note of failure to `err`. The exit
    // code is 1 whenever any problem was found.
    out << shownDatabase(path) << ": " << sensors << " sensors\n";
    for (const QString& p : problems)
        out << "problem: " << p << '\n';
    if (problems.isEmpty()) {
        out << "no problem found\n";
        return 0;
    }
    err << "rockvisor-tool check: " << problems.size() << " problem(s) found in " << shownDatabase(path) << '\n';
    return 1;
}

int runExport(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString usage = QStringLiteral(
        "usage: rockvisor-tool export SENSOR [--computed] [--format xlsx|csv] [--out FILE] [--wait SECONDS] "
        "[--data-folder DIR]\n");
    const QString id = sensorArgument(args);
    const auto format = optionValue(args, QStringLiteral("--format"), QStringLiteral("xlsx"));
    const auto outPath = optionValue(args, QStringLiteral("--out"), QString());
    const auto wait = waitOption(args);
    // Only xlsx and csv are accepted. A missing sensor, --out without a value, or a bad --wait is
    // also wrong usage.
    if (id.isEmpty() || !format || (*format != QStringLiteral("xlsx") && *format != QStringLiteral("csv")) ||
        !outPath || !wait) {
        err << usage;
        return 2;
    }
    const bool computed = args.contains(QStringLiteral("--computed"));
    const bool csv = *format == QStringLiteral("csv");
    const DataFolders folders = resolveDataFolders(args);
    const QString database = databaseOf(folders, args, "export", err);
    if (database.isEmpty())
        return 1;
    // The computed values are brought up to date by the preparation pass,
    // which writes into the database: never under a running window.
    SingleInstance lock(folders.companyFolder);
    // Without --computed nothing is written into the database, so no lock is waited for.
    if (computed &&
        !awaitWindow(lock, folders, database, *wait, "export", "the computed values cannot be brought up to date", err))
        return 1;
    // No fixed day, since export does not read --today.
    ToolSession session(database, folders, QDate(), err);
    AppState& s = session.state;
    // --out is made absolute before the work starts. Without it, the file is whatever s.dataFile
    // gives for Datasheet.csv or for the workbook name.
    const QString path = !outPath->isEmpty() ? QFileInfo(*outPath).absoluteFilePath()
                                             : s.dataFile(csv ? QStringLiteral("Datasheet.csv") : kGridWorkbookName);
    try {
        session.open();
        if (!openSensor(s, id, "export", err))
            return 1;
        DatasheetModel datasheet;
        // The readings fill the grid model first; a failure or an empty sheet ends the command
        // with 1 and writes no file.
        if (!PopulateFlexGrid(datasheet, *s.DBConnection, id)) {
            err << "rockvisor-tool export: the readings of sensor " << id << " cannot be read\n";
            return 1;
        }
        if (datasheet.noReadings()) {
            err << "rockvisor-tool export: sensor " << id << " has no readings; nothing was exported\n";
            return 1;
        }
        ComputedValuesGrid withValues(datasheet);
        // withValues is built on `datasheet`, but its values are prepared only with --computed; if
        // that fails, nothing is written.
        if (computed && !prepareComputedValues(s, withValues)) {
            err << "rockvisor-tool export: no computed values for sensor " << id << "; nothing was exported\n";
            return 1;
        }
        // The columns the window's export copies: the workbook every column,
        // both plot flags as "Yes" and "No"; the text file the grid's but the
        // PlotSpatial column, as its texts show them.
        const QAbstractItemModel& grid = computed ? static_cast<const QAbstractItemModel&>(withValues) : datasheet;
        if (csv)
            writeGridCsv(grid, path, computed ? withValues.columnCount() : datasheet.columnCount() - 1);
        else
            writeGridWorkbook(grid, grid.rowCount() + 1, grid.columnCount() + 1, id, path);
        // The count printed is the datasheet's readings, with or without computed values.
        out << QDir::toNativeSeparators(path) << ": " << datasheet.readingCount() << " readings of sensor " << id
            << (computed ? QStringLiteral(" with computed values") : QString()) << '\n';
    } catch (const std::exception& e) {
        err << "rockvisor-tool export: " << QDir::toNativeSeparators(path) << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}

int runReport(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString usage = QStringLiteral(
        "usage: rockvisor-tool report SENSOR [--pdf] [--out FILE] [--no-cover] [--no-time] [--no-length] [--loads] "
        "[--today yyyy-mm-dd] [--wait SECONDS] [--data-folder DIR]\n");
    const QString id = sensorArgument(args);
    const auto outPath = optionValue(args, QStringLiteral("--out"), QString());
    const auto wait = waitOption(args);
    const auto today = todayOption(args, "report", err);
    // A missing sensor, --out without a value, or a bad --wait or --today gives the usage text and
    // 2.
    if (id.isEmpty() || !outPath || !wait || !today) {
        err << usage;
        return 2;
    }
    ReportRequest request;
    request.pdf = args.contains(QStringLiteral("--pdf"));
    request.cover = !args.contains(QStringLiteral("--no-cover"));
    request.temporal = !args.contains(QStringLiteral("--no-time"));
    request.spatial = !args.contains(QStringLiteral("--no-length"));
    // --loads asks for both load charts at once.
    request.loadTime = request.loadLength = args.contains(QStringLiteral("--loads"));
    if (!outPath->isEmpty())
        request.path = QFileInfo(*outPath).absoluteFilePath();
    const DataFolders folders = resolveDataFolders(args);
    const QString database = databaseOf(folders, args, "report", err);
    if (database.isEmpty())
        return 1;
    // The charts' preparation passes write into the database: never under a running window.
    SingleInstance lock(folders.companyFolder);
    // A report asking for none of the four charts runs without waiting for the lock.
    if ((request.temporal || request.spatial || request.loadTime || request.loadLength) &&
        !awaitWindow(lock, folders, database, *wait, "report", "the charts cannot be brought up to date", err))
        return 1;
    ToolSession session(database, folders, *today, err);
    AppState& s = session.state;
    QString written;
    try {
        session.open();
        if (!openSensor(s, id, "report", err))
            return 1;
        ChartChoices choices;
        // The temperature axis follows the display setting the window stored; when there is none,
        // ChartChoices keeps its default.
        if (const auto own = readDisplaySetting(*s.DBConnection, QStringLiteral("TemperatureOwnAxis")))
            choices.temperatureOwnAxis = *own == QStringLiteral("1");
        // Each chart as its tab draws it for the choices the window keeps.
        const auto chartPicture = [&](int tab, const QString& path, QString* whyNotDrawn) {
            // Tabs 3 and 5 draw over time, any other tab over length, and tabs 5 and 6 show loads.
            // With too few readings the message goes through the console prompts to standard
            // error, and the chart is left out just like a refused one.
            switch (PrepareGraphData(s, tab, whyNotDrawn)) {
            case GraphReadiness::Ready:
                break;
            case GraphReadiness::TooFew:
                s.prompts->MsgBox(tooFewReadingsMessage(tab == 3 || tab == 5), Buttons::OK);
                return ChartPictureResult::NotDrawn;
            case GraphReadiness::Refused:
            case GraphReadiness::Unreadable:
                return ChartPictureResult::NotDrawn;
            }
            const bool loads = tab == 5 || tab == 6;
            const ChartData chart =
                tab == 3 || tab == 5 ? timeChartData(s, loads, choices) : lengthChartData(s, loads, choices);
            return writeChartPicture(chart, path) ? ChartPictureResult::Written : ChartPictureResult::NotWritten;
        };
        // WriteSensorReport calls chartPicture for each chart it wants and returns the written
        // file's path, which is empty when nothing was written.
        written = WriteSensorReport(s, request, chartPicture);
    } catch (const std::exception& e) {
        err << "rockvisor-tool report: sensor " << id << ": " << e.what() << '\n';
        return 1;
    }
    if (written.isEmpty()) {
        err << "rockvisor-tool report: no report of sensor " << id << " was written\n";
        return 1;
    }
    out << QDir::toNativeSeparators(written) << '\n';
    return 0;
}

namespace {

// Prints each table's rows and checksum on both sides; true when all agree.
bool printChecks(const std::vector<TableCheck>& checks, QTextStream& out) {
    // In arg, a negative width left-aligns and a positive one right-aligns: table names take 16
    // columns, row counts 10, and the checksum 64, the length of a SHA-256 in hex.
    bool equal = true;
    out << QStringLiteral("%1 %2 %3  %4\n")
               .arg(QStringLiteral("table"), -16)
               .arg(QStringLiteral("rows"), 10)
               .arg(QStringLiteral("SHA-256"), -64)
               .arg(QStringLiteral("both sides"));
    for (const TableCheck& c : checks) {
        // Every table is printed even after a difference. The source side fills the columns, and a
        // difference adds the target's rows and checksum.
        equal = equal && c.equal();
        out << QStringLiteral("%1 %2 %3  %4\n")
                   .arg(c.table, -16)
                   .arg(c.sourceRows, 10)
                   .arg(c.sourceSum, -64)
                   .arg(c.equal() ? QStringLiteral("equal")
                                  : QStringLiteral("DIFFERENT: %1 rows, %2").arg(c.targetRows).arg(c.targetSum));
    }
    return equal;
}

}  // namespace

int runMigrate(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString usage = QStringLiteral("usage: rockvisor-tool migrate --to URL | --from URL [--data-folder DIR]\n");
    const auto to = optionValue(args, QStringLiteral("--to"), QString());
    const auto from = optionValue(args, QStringLiteral("--from"), QString());
    // Exactly one of --to and --from must have a value. Both empty, both given, or either ending
    // the line without a value is wrong usage.
    if (!to || !from || to->isEmpty() == from->isEmpty()) {
        err << usage;
        return 2;
    }
    const QString url = to->isEmpty() ? *from : *to;
    // Only a server address is accepted here; the other side is always the data folder's database
    // file.
    if (!isServerUrl(url)) {
        err << "rockvisor-tool migrate: " << url << " is no server address (postgresql://user@host/dbname)\n";
        return 2;
    }
    const DataFolders folders = resolveDataFolders(args);
    const QString path = QDir(folders.appDataFolder).filePath(kDatabaseFileName);
    // The file is neither read half-changed nor written under a running window.
    SingleInstance lock(folders.companyFolder);
    // The lock is tried without a wait time, in both directions; a running window ends the command
    // with 1.
    if (!lock.acquire()) {
        err << "rockvisor-tool migrate: Rockvisor is open on " << QDir::toNativeSeparators(folders.appDataFolder)
            << "; close it and try again\n";
        return 1;
    }
    try {
        ServerDatabase server(url);
        // --to copies the existing file, opened read-only, to the server. The exit code is 0 only
        // when every table's rows and checksum agree.
        if (!to->isEmpty()) {
            if (!FileExists(path)) {
                err << "rockvisor-tool migrate: there is no database " << QDir::toNativeSeparators(path) << '\n';
                return 1;
            }
            FileDatabase file(path, FileDatabase::Mode::ReadOnly);
            out << "Copying " << QDir::toNativeSeparators(path) << " to " << shownUrl(url) << '\n';
            if (printChecks(copyFileToServer(file, server), out))
                return 0;
            err << "rockvisor-tool migrate: the copy differs from the file; nothing was kept on the server\n";
            return 1;
        }
        // --from never overwrites an existing database file.
        if (QFileInfo::exists(path)) {
            err << "rockvisor-tool migrate: " << QDir::toNativeSeparators(path)
                << " already exists; it was left as it is (move it away first)\n";
            return 1;
        }
        // The new file appears whole, under its name, once every table agrees.
        QDir().mkpath(folders.appDataFolder);
        // The copy is built under the name with ".partial" added, and a leftover from an earlier
        // run is removed first.
        const QString partial = path + QStringLiteral(".partial");
        QFile::remove(partial);
        bool equal = false;
        // The FileDatabase lives only inside this block, so it is gone before replaceFile runs.
        // Any exception removes the partial file and passes on to the outer handler, which reports
        // it with 1.
        try {
            FileDatabase file(partial, FileDatabase::Mode::Create);
            createSchema(file);
            out << "Copying " << shownUrl(url) << " to " << QDir::toNativeSeparators(path) << '\n';
            equal = printChecks(copyServerToFile(server, file), out);
        } catch (...) {
            QFile::remove(partial);
            throw;
        }
        if (!equal) {
            QFile::remove(partial);
            err << "rockvisor-tool migrate: the copy differs from the server; no database file was written\n";
            return 1;
        }
        // Only a copy that matched on every table takes the database file's name.
        replaceFile(partial, path);
        return 0;
    } catch (const std::exception& e) {
        err << "rockvisor-tool migrate: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace rv::tool
