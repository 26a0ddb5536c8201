#include "store/ServerSchema.h"

#include "platform/Errors.h"
#include "store/Columns.h"
#include "store/DatabaseFile.h"
#include "store/DatabaseUrl.h"
#include "store/Monitoring.h"
#include "store/ReadingTable.h"
#include "store/Schema.h"
#include "store/SqlStatement.h"

#include <functional>

namespace rv {

namespace {

QString quoted(const QString& name) { return serverName(name); }

// The server's type of a column declared so in the database file: the same
// precision (text, 64-bit integers, double precision); text compared and
// sorted byte by byte, as the file's engine does.
QString serverType(const QString& fileType) {
    QString type = fileType;
    type.replace(QStringLiteral("INTEGER"), QStringLiteral("bigint"));
    type.replace(QStringLiteral("REAL"), QStringLiteral("double precision"));
    type.replace(QStringLiteral("TEXT"), QStringLiteral("text COLLATE \"C\""));
    return type;
}

// What the server keeps on every row: its own number, as the file's engine
// numbers every row (_rowid_); on sensors and readings also the row's
// version and who wrote it last.
const QString kRowNumber = QStringLiteral("\"_rowid_\" bigserial NOT NULL UNIQUE");
const QStringList kRowVersion = {QStringLiteral("\"row_version\" bigint NOT NULL DEFAULT 1"),
                                 QStringLiteral("\"changed_by\" text NOT NULL DEFAULT current_user")};

QString serverTableSql(const TableDef& table) {
    QStringList lines;
    for (const ColumnDef& c : table.columns)
        lines << quoted(c.name) + QLatin1Char(' ') + serverType(c.type);
    if (table.name == QStringLiteral("Sensors") || table.name == kTemplateTable)
        lines << kRowVersion;
    lines << kRowNumber;
    return QStringLiteral("CREATE TABLE ") + quoted(table.name) + QStringLiteral(" (\n  ") +
           lines.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)");
}

// The statements of version 1.
QStringList versionOneSql() {
    QStringList sql;
    // Every change of a sensor or a reading counts up its row version and
    // records who made it: a save of what another user changed since it was
    // shown finds another version and is refused. (The triggers below call
    // this only when a value a user gives changed.)
    sql << QStringLiteral("CREATE FUNCTION \"rockvisor_row_written\"() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                          "BEGIN\n"
                          "  NEW.\"row_version\" := OLD.\"row_version\" + 1;\n"
                          "  NEW.\"changed_by\" := current_user;\n"
                          "  RETURN NEW;\n"
                          "END $$");
    // Every statement that changes a sensor or a reading table counts up that
    // table's changes: what a program keeps of a table stays only while the
    // count is the same, whoever wrote.
    sql << QStringLiteral("CREATE TABLE \"rockvisor_changes\" (\n  \"name\" text COLLATE \"C\" PRIMARY KEY,\n"
                          "  \"changes\" bigint NOT NULL\n)")
        << QStringLiteral(
               "CREATE FUNCTION \"rockvisor_table_changed\"() RETURNS trigger LANGUAGE plpgsql AS $$\n"
               "BEGIN\n"
               "  INSERT INTO \"rockvisor_changes\" VALUES (TG_TABLE_NAME, 1)\n"
               "    ON CONFLICT (\"name\") DO UPDATE SET \"changes\" = \"rockvisor_changes\".\"changes\" + 1;\n"
               "  RETURN NULL;\n"
               "END $$");
    // `changed`: when the row version counts up; the table's triggers.
    const auto watched = [](const QString& table, const QString& changed) {
        return QStringList{
            QStringLiteral("CREATE TRIGGER \"row_written\" BEFORE UPDATE ON ") + table +
                QStringLiteral(" FOR EACH ROW WHEN (") + changed +
                QStringLiteral(") EXECUTE FUNCTION \"rockvisor_row_written\"()"),
            QStringLiteral("CREATE TRIGGER \"table_changed\" AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON ") +
                table + QStringLiteral(" FOR EACH STATEMENT EXECUTE FUNCTION \"rockvisor_table_changed\"()")};
    };
    for (const TableDef& table : allProgramTables())
        sql << serverTableSql(table);
    // A sensor: any value changed.
    sql << watched(quoted(QStringLiteral("Sensors")), QStringLiteral("OLD.* IS DISTINCT FROM NEW.*"));
    // A reading: a value a user gives changed, not one the graphs' passes
    // compute from them (a pass is no edit of another user's). Compared in
    // the trigger's condition, without calling a function for every row.
    QStringList computed = computedColumnNames(true);
    computed << column::Reference() << column::IsDirty();
    QStringList oldValues, newValues;
    const std::vector<TableDef> tables = programTables();
    for (const ColumnDef& c : tables.back().columns) {
        if (computed.contains(c.name))
            continue;
        oldValues << QStringLiteral("OLD.") + quoted(c.name);
        newValues << QStringLiteral("NEW.") + quoted(c.name);
    }
    const QString readingChanged = QStringLiteral("ROW(") + oldValues.join(QStringLiteral(", ")) +
                                   QStringLiteral(") IS DISTINCT FROM ROW(") + newValues.join(QStringLiteral(", ")) +
                                   QLatin1Char(')');
    // A sensor's reading table: the template's columns, key and row number,
    // its date index (in the readings' time order: undated first, then by
    // row), and the triggers above; made as the owner of the program's
    // tables, whichever engineer adds the sensor, so that every member of
    // the owner's role may use it. (In a format() string: quotes doubled.)
    const auto formatted = [](QString sql) { return sql.replace(QLatin1Char('\''), QStringLiteral("''")); };
    sql << QStringLiteral(
               "CREATE FUNCTION \"rockvisor_reading_table\"(id text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER "
               "SET search_path FROM CURRENT AS $$\n"
               "BEGIN\n"
               "  IF id !~ '^[0-9]{9}$' THEN\n"
               "    RAISE EXCEPTION 'not a sensor number: %', id;\n"
               "  END IF;\n"
               "  EXECUTE format('CREATE TABLE %I (LIKE \"sensordata\" INCLUDING ALL)', id);\n"
               "  EXECUTE format('CREATE INDEX %I ON %I (\"fulldate\" NULLS FIRST, \"_rowid_\")', 'ix' || id || "
               "'_FullDate', id);\n") +
               QStringLiteral("  EXECUTE format('%1', id);\n  EXECUTE format('%2', id);\n")
                   .arg(formatted(watched(QStringLiteral("%I"), readingChanged)[0]),
                        formatted(watched(QStringLiteral("%I"), QString())[1])) +
               QStringLiteral("END $$");
    // Only the owner's role (the site's engineers) makes tables through it.
    sql << QStringLiteral("REVOKE EXECUTE ON FUNCTION \"rockvisor_reading_table\"(text) FROM PUBLIC");
    // What the program's SQL takes from the database file's engine: likely(),
    // a flag compared with True (1) or False (0), datetime(date, modifier).
    sql << QStringLiteral("CREATE FUNCTION likely(boolean) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT $1'")
        << QStringLiteral("CREATE FUNCTION rockvisor_flag_is(bigint, boolean) RETURNS boolean LANGUAGE sql IMMUTABLE "
                          "AS 'SELECT $1 = CASE WHEN $2 THEN 1 ELSE 0 END'")
        << QStringLiteral("CREATE OPERATOR = (LEFTARG = bigint, RIGHTARG = boolean, FUNCTION = rockvisor_flag_is)")
        << QStringLiteral("CREATE FUNCTION datetime(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                          "'SELECT to_char($1::timestamp + $2::interval, ''YYYY-MM-DD HH24:MI:SS'')'")
        // strftime('%s', date): the seconds since 1970 of a date in any form
        // the server reads, NULL for what is no date.
        << QStringLiteral("CREATE FUNCTION strftime(text, text) RETURNS text LANGUAGE plpgsql STABLE AS $$\n"
                          "BEGIN\n"
                          "  IF $1 <> '%s' THEN RETURN NULL; END IF;\n"
                          "  RETURN extract(epoch FROM $2::timestamp)::bigint::text;\n"
                          "EXCEPTION WHEN others THEN RETURN NULL;\n"
                          "END $$");
    sql << siteDefaultsSql() << QStringLiteral("CREATE TABLE \"rockvisor_schema\" (\n  \"version\" integer NOT NULL\n)")
        << QStringLiteral("INSERT INTO \"rockvisor_schema\" (\"version\") VALUES (1)");
    return sql;
}

// The steps from each version to the next (none yet: version 1 is the first).
const std::vector<std::function<QStringList()>>& upgradeSteps() {
    static const std::vector<std::function<QStringList()>> steps;
    return steps;
}

}  // namespace

std::unique_ptr<ServerDatabase> openServerDatabase(const QString& url) {
    auto db = std::make_unique<ServerDatabase>(url);
    if (serverSchemaVersion(*db) == 0)
        throw RvError(err::ItemNotFound,
                      QStringLiteral("The database %1 holds no Rockvisor tables yet; make them with \"rockvisor-tool "
                                     "init --database %1\".")
                          .arg(shownUrl(url)));
    ensureServerSchema(*db);
    return db;
}

std::unique_ptr<Database> openDatabase(const QString& urlOrPath) {
    if (isServerUrl(urlOrPath))
        return openServerDatabase(urlOrPath);
    return openDatabaseFile(urlOrPath);
}

QString createServerReadingTableSql(const QString& id) {
    return QStringLiteral("SELECT \"rockvisor_reading_table\"('") + checkedSensorNumber(id) + QStringLiteral("')");
}

int serverSchemaVersion(ServerDatabase& db) {
    if (!db.tableExists(QStringLiteral("rockvisor_schema")))
        return 0;
    return db.queryValue(QStringLiteral("SELECT max(version) FROM rockvisor_schema")).toInt();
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
        Transaction tx(db);
        for (const QString& sql : statements)
            db.exec(sql);
        tx.commit();
    };
    if (version == 0) {
        // Tables of the same names that are not the program's stay as they are.
        for (const TableDef& table : allProgramTables()) {
            if (db.tableExists(table.name))
                throw RvError(err::TypeMismatch, QStringLiteral("The database already holds a table ") + table.name +
                                                     QStringLiteral(" that Rockvisor did not make; nothing was "
                                                                    "created. Use an empty database."));
        }
        inTransaction(versionOneSql());
        return SchemaOutcome::Created;
    }
    if (version == kServerSchemaVersion)
        return SchemaOutcome::Current;
    // One step from each version to the next, from the first on.
    static_assert(kServerSchemaVersion >= 1);
    if (upgradeSteps().size() != static_cast<std::size_t>(kServerSchemaVersion - 1))
        throw RvError(err::TypeMismatch, QStringLiteral("This program lacks the steps that bring the tables on the "
                                                        "server up to date"));
    for (int v = version; v < kServerSchemaVersion; ++v) {
        QStringList step = upgradeSteps()[static_cast<std::size_t>(v - 1)]();
        step << QStringLiteral("UPDATE \"rockvisor_schema\" SET \"version\" = %1").arg(v + 1);
        inTransaction(step);
    }
    return SchemaOutcome::Upgraded;
}

}  // namespace rv
