/*
 * Describes every table the program owns as name-and-type lists and turns them into SQL: CREATE
 * TABLE text, an upsert statement keyed on the first column, and the whole schema of a new file. A
 * sensor's reading table is made by copying the stored definition of the sensordata template under
 * the sensor's nine-digit number, and only numbers that pass isSensorNumber are ever written into
 * SQL as table names. schemaProblem measures a database against the fixed tables built in memory
 * from these same definitions, and writeProblem probes whether a write would succeed and then
 * rolls it back. The remaining functions copy a file database into memory and act on a sensor's
 * rows.
 */
#include "store/Schema.h"

#include "platform/Errors.h"
#include "store/Columns.h"
#include "store/FileDatabase.h"
#include "store/Monitoring.h"
#include "store/PassState.h"
#include "store/ServerSchema.h"
#include "store/SqlStatement.h"

#include <QRegularExpression>

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <vector>

namespace rv {

namespace {

// Adds the columns name(from) … name(to) of one type.
void addNumbered(std::vector<ColumnDef>& columns, QString (*name)(int), int from, int to, const QString& type) {
    // Both ends are inclusive: from 1 to 5 adds five columns, and from greater than to adds none.
    for (int i = from; i <= to; ++i)
        columns.push_back({name(i), type});
}

}  // namespace

QStringList fixedTableNames() {
    return {QStringLiteral("Configuration"), QStringLiteral("Sensors"), QStringLiteral("NetworkConfig"),
            QStringLiteral("Prefs"), kTemplateTable};
}

std::vector<TableDef> programTables() {
    namespace c = column;
    const QString text = QStringLiteral("TEXT");
    const QString real = QStringLiteral("REAL");
    const QString integer = QStringLiteral("INTEGER");
    const QString key = QStringLiteral("TEXT NOT NULL PRIMARY KEY");

    std::vector<ColumnDef> sensorColumns = {
        {c::InstrumentID(), key}, {c::DateID(), text},        {c::TypeID(), text}, {c::SensorNo(), text},
        {c::SensorType(), text},  {c::Family(), text},        {c::Model(), text},  {c::Eval(), real},
        {c::Xarea(), text},       {c::LengthofCable(), text}, {c::Recess(), real}, {c::HeadLocation(), integer}};
    // The node locations come between HeadLocation and Level, one TEXT column for each of
    // 1…kNodeLocations.
    addNumbered(sensorColumns, c::NodeLocation, 1, c::kNodeLocations, text);
    sensorColumns.insert(sensorColumns.end(), {{c::Level(), text},
                                               {c::Location(), text},
                                               {c::Borehole(), text},
                                               {c::InstallDate(), text},
                                               {c::InstallBy(), text},
                                               {c::Purpose(), text},
                                               {c::Notes(), text},
                                               {c::Destroyed(), text},
                                               {c::DestructionDate(), text}});

    // The first eleven columns keep their order: the datasheet addresses them by position.
    std::vector<ColumnDef> readingColumns = {
        {c::DateTimeKey(), key}, {c::ReadingDate(), text}, {c::ReadingTime(), text}, {c::ChannelT(), text}};
    // With these five channels, the key, ReadingDate, ReadingTime and ChannelT make nine columns;
    // Plottemporal and PlotSpatial then bring the count to the eleven fixed ones, and FullDate is
    // the twelfth.
    addNumbered(readingColumns, c::Channel, 1, 5, text);
    readingColumns.insert(readingColumns.end(),
                          {{c::Plottemporal(), integer}, {c::PlotSpatial(), integer}, {c::FullDate(), text}});
    // The channels after the fifth go after FullDate, so they stay outside the positional block.
    addNumbered(readingColumns, c::Channel, 6, c::kChannels, text);
    addNumbered(readingColumns, c::zero, 1, c::kChannels, real);
    readingColumns.push_back({c::NumTemp(), real});
    // Stretch, Load and Disp each get one REAL column for every anchor, one block after another.
    addNumbered(readingColumns, c::Stretch, 1, c::kAnchors, real);
    addNumbered(readingColumns, c::Load, 1, c::kAnchors, real);
    addNumbered(readingColumns, c::Disp, 1, c::kAnchors, real);
    readingColumns.insert(readingColumns.end(), {{c::Reference(), real}, {c::IsDirty(), integer}});

    // The template must stay the last entry: allProgramTables inserts before it, and createSchema
    // creates the tables in this order.
    return {
        {QStringLiteral("Configuration"),
         {{QStringLiteral("SensorType"), key},
          {QStringLiteral("Family"), text},
          {QStringLiteral("Description"), text},
          {QStringLiteral("ChannelCount"), integer},
          {QStringLiteral("NodeCount"), integer}}},
        {QStringLiteral("Sensors"), sensorColumns},
        {QStringLiteral("NetworkConfig"),
         {{QStringLiteral("SensorID"), key},
          {QStringLiteral("LoggerName"), text},
          {QStringLiteral("LoggerChannel"), integer},
          {QStringLiteral("Interval"), text}}},
        {QStringLiteral("Prefs"),
         {{QStringLiteral("PrefID"), QStringLiteral("INTEGER PRIMARY KEY")},
          {QStringLiteral("MaxY"), text},
          {QStringLiteral("MinY"), text},
          {QStringLiteral("MinX"), text},
          {QStringLiteral("MaxX"), text}}},
        {kTemplateTable, readingColumns},
    };
}

std::vector<TableDef> settingsTables() {
    const QString real = QStringLiteral("REAL");
    // Both level tables are built by this one helper and differ only in their key column.
    const auto levels = [&](const QString& name, const QString& keyColumn, const QString& keyType) {
        return TableDef{name,
                        {{keyColumn, keyType},
                         {QStringLiteral("AlertDisp"), real},
                         {QStringLiteral("AlarmDisp"), real},
                         {QStringLiteral("AlertLoad"), real},
                         {QStringLiteral("AlarmLoad"), real},
                         {QStringLiteral("ReadingInterval"), real}}};
    };
    // The CHECK on SiteID allows only the value 1, so SiteLevels can hold a single row.
    return {
        levels(QStringLiteral("TriggerLevels"), column::InstrumentID(), QStringLiteral("TEXT NOT NULL PRIMARY KEY")),
        levels(QStringLiteral("SiteLevels"), QStringLiteral("SiteID"),
               QStringLiteral("INTEGER NOT NULL PRIMARY KEY CHECK (SiteID = 1)")),
        {QStringLiteral("DisplaySettings"),
         {{QStringLiteral("Name"), QStringLiteral("TEXT NOT NULL PRIMARY KEY")},
          {QStringLiteral("Value"), QStringLiteral("TEXT")}}},
    };
}

std::vector<TableDef> allProgramTables() {
    std::vector<TableDef> tables = programTables();
    // Each group goes in just before the last entry, so the order becomes the fixed tables,
    // settings, kept tables, then the template.
    for (const auto& more : {settingsTables(), keptTables()})
        tables.insert(tables.end() - 1, more.begin(), more.end());
    return tables;
}

std::vector<TableDef> keptTables() {
    const QString text = QStringLiteral("TEXT");
    const QString real = QStringLiteral("REAL");
    const QString integer = QStringLiteral("INTEGER");
    // Both kept tables are keyed by the sensor number through this one shared column.
    const ColumnDef key{column::InstrumentID(), QStringLiteral("TEXT NOT NULL PRIMARY KEY")};
    return {
        {QStringLiteral("SensorSummaries"),
         {key,
          {QStringLiteral("Inputs"), text},
          {QStringLiteral("ReadingCount"), integer},
          {QStringLiteral("LatestDate"), text},
          {QStringLiteral("LatestPlotted"), text},
          {QStringLiteral("MaxDisp"), real},
          {QStringLiteral("MaxLoad"), real},
          {QStringLiteral("Rate"), real}}},
        {QStringLiteral("PassStates"),
         {key,
          {QStringLiteral("Signature"), text},
          {QStringLiteral("Reference"), integer},
          {QStringLiteral("StoppedAt"), integer}}},
    };
}

TableDef keptTable(const QString& name) {
    // The list is built afresh on each call and a copy is returned; an unknown name throws
    // ItemNotFound.
    for (TableDef& table : keptTables())
        if (table.name == name)
            return table;
    throw RvError(err::ItemNotFound, QStringLiteral("No such table ") + name);
}

// For example, table T with columns {InstrumentID, Inputs, Rate} and no key gives "INSERT INTO T
// (InstrumentID, Inputs, Rate) VALUES (?, ?, ?) ON CONFLICT (InstrumentID) DO UPDATE SET Inputs =
// excluded.Inputs, Rate = excluded.Rate".
QString upsertSql(const QString& table, const QStringList& columns, const QString& key) {
    QStringList values;
    QStringList sets;
    for (int i = 0; i < columns.size(); ++i) {
        // The key text goes into the SQL as it stands, not as a bound parameter, so the caller
        // must pass a valid SQL expression.
        values << (i == 0 && !key.isEmpty() ? key : QStringLiteral("?"));
        if (i > 0)
            sets << columns[i] + QStringLiteral(" = excluded.") + columns[i];
    }
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QStringLiteral(") ON CONFLICT (") +
           columns[0] + QStringLiteral(") DO UPDATE SET ") + sets.join(QStringLiteral(", "));
}

// For example, a table A with columns x TEXT and y REAL gives "CREATE TABLE A (\n  x TEXT,\n  y
// REAL\n)".
QString createTableSql(const TableDef& table, bool ifNotExists) {
    QStringList lines;
    for (const auto& c : table.columns)
        lines << c.name + QLatin1Char(' ') + c.type;
    return (ifNotExists ? QStringLiteral("CREATE TABLE IF NOT EXISTS ") : QStringLiteral("CREATE TABLE ")) +
           table.name + QStringLiteral(" (\n  ") + lines.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)");
}

void createSchema(Database& db) {
    // Only the fixed tables and the template are made here; settings and kept tables are made when
    // first needed.
    for (const TableDef& table : programTables())
        db.exec(createTableSql(table).toStdString());
    ensureMonitoringTables(db);
}

bool isSensorNumber(const QString& text) {
    // The length is checked first; each character must then be an ASCII digit, so "012345678"
    // passes and "12345678" or a digit from another script fails.
    if (text.size() != 9)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

const QString& checkedSensorNumber(const QString& id) {
    if (!isSensorNumber(id))
        throw RvError(err::TypeMismatch, QStringLiteral("Invalid sensor number '%1'").arg(id));
    return id;
}

// The checked id holds only digits, so no quote inside it ever needs escaping.
QString quotedTable(const QString& id) {
    // Double quotes: the standard's quoting, which every SQL engine reads.
    return QLatin1Char('"') + checkedSensorNumber(id) + QLatin1Char('"');
}

void createReadingTable(Database& db, const QString& id) {
    const QString table = quotedTable(id);
    // A server gets its own statement and no index step from this function.
    if (db.isServer()) {
        db.exec(createServerReadingTableSql(id));
        return;
    }
    // The template is among the first entries: the search ends there.
    SqlStatement def(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? LIMIT 1");
    def.bind(1, kTemplateTable);
    if (!def.step())
        throw RvError(err::ItemNotFound, QStringLiteral("The template table sensordata is missing"));
    QString sql = def.string(0);
    // The pattern accepts the four ways the template's name can be quoted, and \b keeps a longer
    // name beginning with sensordata from matching.
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(?:`sensordata`|"sensordata"|\[sensordata\]|sensordata)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(sql);
    if (!m.hasMatch())
        throw RvError(err::TypeMismatch, QStringLiteral("The template table sensordata cannot be copied"));
    // Only the head is replaced: "CREATE TABLE sensordata (…" becomes "CREATE TABLE \"123456789\"
    // (…", with the column list kept as it is.
    sql = QStringLiteral("CREATE TABLE ") + table + sql.mid(m.capturedEnd());
    db.exec(sql);
    // The id was already checked by quotedTable above, so only digits reach the index name.
    db.exec(QStringLiteral("CREATE INDEX \"ix") + id + QLatin1Char('_') + column::FullDate() +
            QStringLiteral("\" ON ") + table + QStringLiteral(" (") + column::FullDate() + QLatin1Char(')'));
}

void dropReadingTable(Database& db, const QString& id) {
    // In SQLite, dropping the table also drops its index; the cached summary and pass state are
    // forgotten afterwards so that they never outlive the table.
    db.exec((QStringLiteral("DROP TABLE ") + quotedTable(id)).toStdString());
    db.noteTableChanged(id);
    forgetSensorSummary(db, id);
    forgetPassState(db, id);
}

std::optional<QString> schemaProblem(Database& db) {
    // The tables as delivered, made once in memory.
    static const std::vector<std::pair<QString, QStringList>> delivered = [] {
        FileDatabase model(QStringLiteral(":memory:"), FileDatabase::Mode::Create);
        createSchema(model);
        std::vector<std::pair<QString, QStringList>> tables;
        // Only the fixed tables and the template are compared; the settings, kept and monitoring
        // tables are not required.
        for (const QString& name : fixedTableNames())
            tables.emplace_back(name, model.columnsOf(name));
        return tables;
    }();
    // SQLite ignores the case of table and column names; so does the check.
    for (const auto& [table, columns] : delivered) {
        if (!db.tableExists(table))
            return QStringLiteral("it has no table ") + table;
        const QStringList have = db.columnsOf(table);
        for (const QString& column : columns)
            if (!have.contains(column, Qt::CaseInsensitive))
                return QStringLiteral("its table ") + table + QStringLiteral(" has no column ") + column;
    }
    return std::nullopt;
}

std::optional<QString> writeProblem(Database& db) {
    auto* file = dynamic_cast<FileDatabase*>(&db);
    // Any database that is not a file is asked as a server.
    if (!file) {
        // The server says whether this user may write the program's rows.
        // (Each privilege on its own: a list asks whether any one is held.)
        if (db.queryValue(QStringLiteral("SELECT has_table_privilege('sensors', 'INSERT') AND "
                                         "has_table_privilege('sensors', 'UPDATE') AND "
                                         "has_table_privilege('sensors', 'DELETE')"))
                .toInt() != 1)
            return QStringLiteral("the server lets user %1 read the database but not change it").arg(db.user());
        return std::nullopt;
    }
    // sqlite3_db_readonly returns 1 for read-only, 0 for writable, and -1 when there is no "main"
    // database; only 1 is treated as read-only here.
    if (sqlite3_db_readonly(file->sqlite().getHandle(), "main") == 1)
        return QStringLiteral("the file is read-only");
    try {
        // Re-storing the user version writes the file's first page, which needs
        // the journal beside the file too. A table created and rolled back would
        // do the same but make the engine re-read the whole schema afterwards.
        const int version = db.queryValue(QStringLiteral("PRAGMA user_version")).toInt();
        // BEGIN IMMEDIATE takes the write lock at once, so a locked or unwritable file already
        // fails at this step.
        db.exec("BEGIN IMMEDIATE");
        db.exec("PRAGMA user_version = " + std::to_string(version));
        db.exec("ROLLBACK");
    } catch (const std::exception& e) {
        // The rollback may fail when no transaction was started; its own error is dropped, and the
        // first error's message is returned.
        try {
            db.exec("ROLLBACK");
        } catch (...) {
        }
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

std::unique_ptr<Database> memoryCopy(Database& db) {
    auto* file = dynamic_cast<FileDatabase*>(&db);
    if (!file)
        throw RvError(err::TypeMismatch, QStringLiteral("A database on a server is not copied into memory"));
    auto copy = std::make_unique<FileDatabase>(QStringLiteral(":memory:"), FileDatabase::Mode::Create);
    // executeStep(-1) copies every page in a single step, so the copy is complete when this
    // returns.
    SQLite::Backup backup(copy->sqlite(), file->sqlite());
    backup.executeStep(-1);
    return copy;
}

void deleteNetworkConfig(Database& db, const QString& id) {
    // The id is bound as a parameter and is not checked as a sensor number, so any id can be
    // removed.
    SqlStatement del(db, "DELETE FROM NetworkConfig WHERE SensorID = ?");
    del.bind(1, id.toStdString());
    del.exec();
}

bool sensorExists(Database& db, const QString& id) {
    SqlStatement st(db,
                    (QStringLiteral("SELECT 1 FROM Sensors WHERE ") + column::InstrumentID() + QStringLiteral(" = ?"))
                        .toStdString());
    st.bind(1, id.toStdString());
    // step() is true as soon as a first row exists, so one step is enough to answer.
    return st.step();
}

}  // namespace rv
