#include "store/ServerDatabase.h"

#include "platform/Errors.h"
#include "store/Columns.h"
#include "store/Schema.h"

#include <libpq-fe.h>

#include <functional>
#include <memory>

namespace rv {

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

QString serverMessage(const pg_conn* conn) { return QString::fromUtf8(PQerrorMessage(conn)).trimmed(); }

QString quoted(const QString& name) { return serverName(name); }

// The server's type of a column declared so in the database file: the same
// precision (text, 64-bit integers, double precision).
QString serverType(const QString& fileType) {
    QString type = fileType;
    type.replace(QStringLiteral("INTEGER"), QStringLiteral("bigint"));
    type.replace(QStringLiteral("REAL"), QStringLiteral("double precision"));
    type.replace(QStringLiteral("TEXT"), QStringLiteral("text"));
    return type;
}

QString createTableSql(const QString& name, const QStringList& lines) {
    return QStringLiteral("CREATE TABLE ") + quoted(name) + QStringLiteral(" (\n  ") +
           lines.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)");
}

// The statements of version 1: the fixed tables with a row version and the
// last writer on Sensors, the readings of every sensor in one table.
QStringList versionOneSql() {
    QStringList sql;
    std::vector<TableDef> tables = programTables();
    const std::vector<TableDef> settings = settingsTables();
    tables.insert(tables.end() - 1, settings.begin(), settings.end());
    for (const TableDef& table : tables) {
        QStringList lines;
        if (table.name == kTemplateTable) {
            // Keyed by sensor and DateTimeKey, as each sensor's table is by DateTimeKey.
            lines << QStringLiteral("\"sensor\" text NOT NULL");
            for (const ColumnDef& c : table.columns)
                lines << quoted(c.name) + QLatin1Char(' ') +
                             (c.name == column::DateTimeKey() ? QStringLiteral("text NOT NULL") : serverType(c.type));
            // _rowid_: the row's own number, as the file's engine gives every row one.
            lines << QStringLiteral("\"row_version\" bigint NOT NULL DEFAULT 1")
                  << QStringLiteral("\"changed_by\" text NOT NULL DEFAULT current_user")
                  << QStringLiteral("\"_rowid_\" bigserial NOT NULL UNIQUE")
                  << QStringLiteral("PRIMARY KEY (\"sensor\", ") + quoted(column::DateTimeKey()) + QLatin1Char(')');
            sql << createTableSql(kServerReadingsTable, lines);
            sql << QStringLiteral("CREATE INDEX \"readings_sensor_fulldate\" ON ") + quoted(kServerReadingsTable) +
                       QStringLiteral(" (\"sensor\", ") + quoted(column::FullDate()) + QLatin1Char(')');
            continue;
        }
        for (const ColumnDef& c : table.columns)
            lines << quoted(c.name) + QLatin1Char(' ') + serverType(c.type);
        if (table.name == QStringLiteral("Sensors"))
            lines << QStringLiteral("\"row_version\" bigint NOT NULL DEFAULT 1")
                  << QStringLiteral("\"changed_by\" text NOT NULL DEFAULT current_user");
        sql << createTableSql(table.name, lines);
    }
    // Every change of a sensor or a reading counts up its row version and
    // records who made it: a save of what another user changed since it was
    // shown finds another version and is refused.
    sql << QStringLiteral("CREATE FUNCTION \"rockvisor_row_written\"() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                          "BEGIN\n"
                          "  NEW.\"row_version\" := OLD.\"row_version\" + 1;\n"
                          "  NEW.\"changed_by\" := current_user;\n"
                          "  RETURN NEW;\n"
                          "END $$");
    for (const QString& table : {QStringLiteral("Sensors"), kServerReadingsTable})
        sql << QStringLiteral("CREATE TRIGGER \"%1_written\" BEFORE UPDATE ON ").arg(table) + quoted(table) +
                   QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION \"rockvisor_row_written\"()");
    // What the program's SQL takes from the database file's engine: likely(),
    // a flag compared with True, datetime(date, modifier).
    sql << QStringLiteral("CREATE FUNCTION likely(boolean) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT $1'")
        << QStringLiteral("CREATE FUNCTION rockvisor_flag_is(bigint, boolean) RETURNS boolean LANGUAGE sql IMMUTABLE "
                          "AS 'SELECT ($1 <> 0) = $2'")
        << QStringLiteral("CREATE OPERATOR = (LEFTARG = bigint, RIGHTARG = boolean, FUNCTION = rockvisor_flag_is)")
        << QStringLiteral("CREATE FUNCTION datetime(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                          "'SELECT to_char($1::timestamp + $2::interval, ''YYYY-MM-DD HH24:MI:SS'')'");
    sql << QStringLiteral("INSERT INTO \"sitelevels\" (\"siteid\", \"readinginterval\") VALUES (1, 7)")
        << QStringLiteral("CREATE TABLE \"rockvisor_schema\" (\n  \"version\" integer NOT NULL\n)")
        << QStringLiteral("INSERT INTO \"rockvisor_schema\" (\"version\") VALUES (1)");
    return sql;
}

// The steps from each version to the next (none yet: version 1 is the first).
const std::vector<std::function<QStringList()>>& upgradeSteps() {
    static const std::vector<std::function<QStringList()>> steps;
    return steps;
}

}  // namespace

QString serverName(const QString& name) {
    // In lower case, as the server folds a name the program's SQL writes
    // without quotes (SELECT InstrumentID FROM Sensors).
    return QLatin1Char('"') + name.toLower().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

ServerDatabase::ServerDatabase(const QString& url) {
    conn_ = PQconnectdb(url.toUtf8().constData());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString why = conn_ ? serverMessage(conn_) : QStringLiteral("out of memory");
        PQfinish(conn_);
        conn_ = nullptr;
        throw RvError(err::PermissionDenied, QStringLiteral("The database server cannot be reached: ") + why);
    }
    // Quiet about what it does itself (notices of IF NOT EXISTS and the like).
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

ServerDatabase::~ServerDatabase() { PQfinish(conn_); }

void ServerDatabase::exec(const QString& sql) {
    const Result r(PQexec(conn_, sql.toUtf8().constData()));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw RvError(err::TypeMismatch, serverMessage(conn_));
}

std::vector<ServerRow> ServerDatabase::query(const QString& sql, const std::vector<std::optional<QString>>& params) {
    std::vector<QByteArray> utf8;
    utf8.reserve(params.size());
    std::vector<const char*> values;
    for (const auto& p : params) {
        utf8.push_back(p ? p->toUtf8() : QByteArray());
        values.push_back(p ? utf8.back().constData() : nullptr);
    }
    const Result r(PQexecParams(conn_, sql.toUtf8().constData(), static_cast<int>(values.size()), nullptr,
                                values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw RvError(err::TypeMismatch, serverMessage(conn_));
    std::vector<ServerRow> rows;
    const int n = PQntuples(r.get());
    const int columns = PQnfields(r.get());
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        ServerRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(PQgetisnull(r.get(), i, c)
                              ? std::nullopt
                              : std::optional<QString>(QString::fromUtf8(PQgetvalue(r.get(), i, c))));
        rows.push_back(std::move(row));
    }
    return rows;
}

void ServerDatabase::forEachRow(const QString& sql, const std::function<void(const ServerRow&)>& take) {
    if (!PQsendQuery(conn_, sql.toUtf8().constData()) || !PQsetSingleRowMode(conn_))
        throw RvError(err::TypeMismatch, serverMessage(conn_));
    QString failure;
    ServerRow row;
    while (PGresult* raw = PQgetResult(conn_)) {
        const Result r(raw);
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_SINGLE_TUPLE && failure.isEmpty()) {
            const int columns = PQnfields(raw);
            row.clear();
            for (int c = 0; c < columns; ++c)
                row.push_back(PQgetisnull(raw, 0, c)
                                  ? std::nullopt
                                  : std::optional<QString>(QString::fromUtf8(PQgetvalue(raw, 0, c))));
            try {
                take(row);
            } catch (const std::exception& e) {
                // The rest of the answer is read and let go before saying so.
                failure = QString::fromUtf8(e.what());
            }
        } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && failure.isEmpty()) {
            failure = QString::fromUtf8(PQresultErrorMessage(raw)).trimmed();
        }
    }
    if (!failure.isEmpty())
        throw RvError(err::TypeMismatch, failure);
}

ServerCopy::ServerCopy(ServerDatabase& db, const QString& table, const QStringList& columns) : conn_(db.conn_) {
    QStringList names;
    for (const QString& c : columns)
        names << serverName(c);
    const Result start(PQexec(conn_, (QStringLiteral("COPY ") + serverName(table) + QStringLiteral(" (") +
                                      names.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN"))
                                         .toUtf8()
                                         .constData()));
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN)
        throw RvError(err::TypeMismatch, serverMessage(conn_));
}

ServerCopy::~ServerCopy() {
    if (open_)
        end("abandoned");
}

void ServerCopy::put(const std::vector<std::optional<QString>>& row) {
    // Each value escaped as the text form wants it.
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0)
            block_ += '\t';
        if (!row[c]) {
            block_ += "\\N";
            continue;
        }
        for (const char ch : row[c]->toUtf8()) {
            switch (ch) {
            case '\\':
                block_ += "\\\\";
                break;
            case '\t':
                block_ += "\\t";
                break;
            case '\n':
                block_ += "\\n";
                break;
            case '\r':
                block_ += "\\r";
                break;
            default:
                block_ += ch;
            }
        }
    }
    block_ += '\n';
    if (block_.size() > (1 << 20))
        send();
}

void ServerCopy::send() {
    if (!block_.isEmpty() && PQputCopyData(conn_, block_.constData(), static_cast<int>(block_.size())) != 1)
        throw RvError(err::TypeMismatch, serverMessage(conn_));
    block_.clear();
}

void ServerCopy::end(const char* failure) {
    open_ = false;
    PQputCopyEnd(conn_, failure);
    QString refused;
    while (PGresult* r = PQgetResult(conn_)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && refused.isEmpty())
            refused = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    if (!failure && !refused.isEmpty())
        throw RvError(err::TypeMismatch, refused);
}

void ServerCopy::finish() {
    send();
    end(nullptr);
}

QString ServerDatabase::user() const { return QString::fromUtf8(PQuser(conn_)); }

void createServerReadingView(ServerDatabase& db, const QString& id) {
    const QString name = quotedTable(id);  // refuses what is no sensor number
    db.exec(QStringLiteral("CREATE VIEW ") + name + QStringLiteral(" AS SELECT * FROM ") +
            quoted(kServerReadingsTable) + QStringLiteral(" WHERE \"sensor\" = '") + id + QStringLiteral("'"));
    db.exec(QStringLiteral("ALTER VIEW ") + name + QStringLiteral(" ALTER COLUMN \"sensor\" SET DEFAULT '") + id +
            QStringLiteral("'"));
}

int serverSchemaVersion(ServerDatabase& db) {
    const auto there = db.query(QStringLiteral("SELECT to_regclass('\"rockvisor_schema\"') IS NOT NULL"));
    if (there.empty() || !there[0][0] || *there[0][0] != QStringLiteral("t"))
        return 0;
    const auto rows = db.query(QStringLiteral("SELECT max(\"version\") FROM \"rockvisor_schema\""));
    return rows.empty() || !rows[0][0] ? 0 : rows[0][0]->toInt();
}

SchemaOutcome ensureServerSchema(ServerDatabase& db) {
    const int version = serverSchemaVersion(db);
    if (version > kServerSchemaVersion)
        throw RvError(err::TypeMismatch,
                      QStringLiteral("The tables on the server are of version %1, written by a newer Rockvisor; this "
                                     "program knows version %2 and changes nothing.")
                          .arg(version)
                          .arg(kServerSchemaVersion));
    const auto inTransaction = [&](const QStringList& statements) {
        db.exec(QStringLiteral("BEGIN"));
        try {
            for (const QString& sql : statements)
                db.exec(sql);
            db.exec(QStringLiteral("COMMIT"));
        } catch (...) {
            db.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    };
    if (version == 0) {
        // Tables of the same names that are not the program's stay as they are.
        std::vector<TableDef> tables = programTables();
        const std::vector<TableDef> settings = settingsTables();
        tables.insert(tables.end(), settings.begin(), settings.end());
        for (const TableDef& table : tables) {
            const QString name = table.name == kTemplateTable ? kServerReadingsTable : table.name;
            const auto there = db.query(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {quoted(name)});
            if (!there.empty() && there[0][0] && *there[0][0] == QStringLiteral("t"))
                throw RvError(err::TypeMismatch, QStringLiteral("The database already holds a table ") + name +
                                                     QStringLiteral(" that Rockvisor did not make; nothing was "
                                                                    "created. Use an empty database."));
        }
        inTransaction(versionOneSql());
        return SchemaOutcome::Created;
    }
    if (version == kServerSchemaVersion)
        return SchemaOutcome::Current;
    for (int v = version; v < kServerSchemaVersion; ++v) {
        QStringList step = upgradeSteps()[static_cast<std::size_t>(v - 1)]();
        step << QStringLiteral("UPDATE \"rockvisor_schema\" SET \"version\" = %1").arg(v + 1);
        inTransaction(step);
    }
    return SchemaOutcome::Upgraded;
}

}  // namespace rv
