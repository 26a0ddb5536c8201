#include "store/ServerBackup.h"

#include "platform/Errors.h"
#include "platform/Progress.h"
#include "store/Schema.h"
#include "store/ServerDatabase.h"
#include "store/SqlStatement.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace rv {

namespace {

// A client program of the server, with the password (if the URL holds one)
// handed over in its environment rather than on its command line.
class Client {
public:
    Client(const QString& program, const QString& url) {
        QUrl parsed(url);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!parsed.password().isEmpty()) {
            env.insert(QStringLiteral("PGPASSWORD"), parsed.password());
            parsed.setPassword(QString());
        }
        QUrlQuery parameters(parsed);
        if (parameters.hasQueryItem(QStringLiteral("password"))) {
            env.insert(QStringLiteral("PGPASSWORD"),
                       parameters.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded));
            parameters.removeAllQueryItems(QStringLiteral("password"));
            parsed.setQuery(parameters);
        }
        url_ = parsed.isValid() ? parsed.toString() : url;
        process_.setProcessEnvironment(env);
        process_.setProgram(program);
    }
    // Runs the program with `args` (the database's URL where "%url" stands)
    // to its end; its output, or a thrown RvError with its own words.
    QByteArray run(const QStringList& args, ProgressTask* progress = nullptr) {
        if (progress && !progress->advance(0))
            throw RvError(err::PermissionDenied, QStringLiteral("cancelled"));
        start(args);
        process_.closeWriteChannel();
        QByteArray output;
        while (!process_.waitForFinished(100)) {
            output += process_.readAllStandardOutput();
            cancelIf(progress);
        }
        output += process_.readAllStandardOutput();
        finished();
        return output;
    }
    // Starts the program with `args`, its input left open for write().
    void start(QStringList args) {
        for (QString& a : args)
            a.replace(QStringLiteral("%url"), url_);
        process_.setArguments(args);
        process_.start();
        if (!process_.waitForStarted(30000))
            throw RvError(err::FileNotFound, process_.program() + QStringLiteral(" cannot be started (the server's "
                                                                                 "client programs are needed)"));
    }
    // Feeds the running program; waits while much is still unread by it.
    void write(const QByteArray& bytes) {
        process_.write(bytes);
        while (process_.bytesToWrite() > kHeldBack && process_.state() == QProcess::Running)
            process_.waitForBytesWritten(100);
        process_.readAllStandardOutput();  // (what it says is not needed; its pipe must not fill)
    }
    // The program's output come so far, waiting up to `ms` for some.
    QByteArray read(int ms) {
        process_.waitForReadyRead(ms);
        return process_.readAllStandardOutput();
    }
    bool running() const { return process_.state() == QProcess::Running; }
    void closeInput() { process_.closeWriteChannel(); }
    void stop() {
        process_.kill();
        process_.waitForFinished();
    }
    // Stops the program and throws when the user cancelled.
    void cancelIf(ProgressTask* progress) {
        if (progress && !progress->advance(0)) {
            stop();
            throw RvError(err::PermissionDenied, QStringLiteral("cancelled"));
        }
    }
    // Waits for the program's end; throws with its own words when it failed.
    void finished() {
        process_.waitForFinished(-1);
        if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
            throw RvError(err::PermissionDenied, QFileInfo(process_.program()).fileName() + QStringLiteral(": ") +
                                                     QString::fromLocal8Bit(process_.readAllStandardError()).trimmed());
    }

private:
    static constexpr qint64 kHeldBack = 4 << 20;
    QProcess process_;
    QString url_;
};

// The tables a dump holds, by name, from its table of contents.
QStringList dumpedTables(const QByteArray& contents) {
    static const QRegularExpression table(QStringLiteral(R"(^\d+; \d+ \d+ TABLE \S+ (\S+) )"),
                                          QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = table.globalMatch(QString::fromUtf8(contents)); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// The program's tables on the server beside the sensors' reading tables.
QStringList programTableNames() {
    QStringList names = {QStringLiteral("rockvisor_schema"), QStringLiteral("rockvisor_changes")};
    for (const TableDef& t : allProgramTables())
        names << t.name;
    return names;
}

}  // namespace

void dumpServerDatabase(const QString& url, const QString& target, ProgressTask* progress) {
    // The program's tables only (with their keys, indexes, row numbers and
    // triggers): whatever else the database holds is not Rockvisor's to keep.
    QStringList args = {
        QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
        QStringLiteral("--no-privileges"), QStringLiteral("--file=") + target,
        QStringLiteral("--dbname=%url"),   QStringLiteral("--table=[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]")};
    for (const QString& t : programTableNames())
        args << QStringLiteral("--table=") + t.toLower();
    Client(QStringLiteral("pg_dump"), url).run(args, progress);
}

std::optional<QString> serverDumpProblem(const QString& path) {
    const QString notOurs =
        QStringLiteral("The file ") + QFileInfo(path).fileName() + QStringLiteral(" is not a Rockvisor backup");
    if (!QFileInfo(path).isFile())
        throw RvError(err::FileNotFound, QStringLiteral("File not found ") + QDir::toNativeSeparators(path));
    QByteArray contents;
    try {
        contents = Client(QStringLiteral("pg_restore"), QString()).run({QStringLiteral("--list"), path});
    } catch (const RvError&) {
        return notOurs + QStringLiteral(" of a shared database.");
    }
    const QStringList tables = dumpedTables(contents);
    for (const char* needed : {"rockvisor_schema", "sensors", "configuration", "sensordata"})
        if (!tables.contains(QLatin1String(needed)))
            return notOurs + QStringLiteral(" (it has no table ") + QLatin1String(needed) + QStringLiteral(").");
    return std::nullopt;
}

void restoreServerDatabase(ServerDatabase& db, const QString& url, const QString& path, ProgressTask* progress) {
    const QByteArray contents = Client(QStringLiteral("pg_restore"), QString()).run({QStringLiteral("--list"), path});
    // Every table of the program now there and every table of the dump go
    // first, then the dump's own, in one transaction (the functions of the
    // tables stay: the dump holds the tables only).
    const QStringList program = programTableNames();
    QStringList tables = dumpedTables(contents);
    for (const QString& t : db.userTables())
        if (isSensorNumber(t) || program.contains(t, Qt::CaseInsensitive))
            tables << t;
    tables.removeDuplicates();
    // The tables are made again as the role that owns them now, whoever of
    // the site's engineers restores: each of them can go on using them.
    QString first = QStringLiteral("SET client_min_messages = warning;\n");
    const QString owner = db.queryValue("SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = "
                                        "to_regclass('sensors')")
                              .toString();
    if (!owner.isEmpty() && owner != db.user())
        first += QStringLiteral("SET ROLE ") + serverName(owner) + QStringLiteral(";\n");
    for (const QString& t : tables)
        first += QStringLiteral("DROP TABLE IF EXISTS ") + serverName(t) + QStringLiteral(" CASCADE;\n");
    // The tables' change counts go on from above every count before (what a
    // program kept of a table at a count is never taken for the restored
    // table's): each restored count is raised by more than the highest.
    QStringList counted;
    std::int64_t highest = 0;
    {
        SqlStatement before(db, "SELECT name, changes FROM rockvisor_changes");
        while (before.step()) {
            counted << QStringLiteral("('") + before.string(0).replace(QLatin1Char('\''), QStringLiteral("''")) +
                           QStringLiteral("', %1)");
            highest = std::max(highest, before.integer(1));
        }
    }
    const QString offset = QString::number(highest + 1);
    // (The dump's statements leave the search path empty.)
    QString last = QStringLiteral("RESET search_path;\nUPDATE rockvisor_changes SET changes = changes + ") + offset +
                   QStringLiteral(";\n");
    if (!counted.isEmpty())
        last += QStringLiteral("INSERT INTO rockvisor_changes (name, changes) VALUES ") +
                counted.join(QStringLiteral(", ")).replace(QStringLiteral("%1"), offset) +
                QStringLiteral(" ON CONFLICT (name) DO NOTHING;\n");
    // The dump's statements go from pg_restore into psql as they come, never
    // held whole; psql's transaction is committed only once pg_restore has
    // given the whole dump (a damaged one ends without COMMIT: the server
    // then rolls everything back).
    Client dump(QStringLiteral("pg_restore"), QString());
    Client psql(QStringLiteral("psql"), url);
    psql.start({QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"), QStringLiteral("--set=ON_ERROR_STOP=1"),
                QStringLiteral("--dbname=%url"), QStringLiteral("--file=-")});
    try {
        dump.start({QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--file=-"), path});
        dump.closeInput();
        psql.write(QByteArrayLiteral("BEGIN;\n") + first.toUtf8());
        while (dump.running() && psql.running()) {
            psql.write(dump.read(100));
            dump.cancelIf(progress);
        }
        if (!psql.running()) {  // it stopped at a statement the server refused
            dump.stop();
            psql.finished();
        }
        psql.write(dump.read(0));
        dump.finished();
        psql.write(last.toUtf8() + QByteArrayLiteral("COMMIT;\n"));
        psql.closeInput();
        psql.finished();
    } catch (...) {
        psql.stop();
        throw;
    }
}

}  // namespace rv
