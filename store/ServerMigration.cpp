#include "store/ServerMigration.h"

#include "platform/Errors.h"
#include "store/Columns.h"
#include "store/Monitoring.h"
#include "store/Schema.h"
#include "store/ServerSchema.h"
#include "store/SqlStatement.h"

#include <QCryptographicHash>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace rv {

namespace {

using Value = std::optional<QString>;
using Row = std::vector<Value>;

// The readings of every sensor, counted and summed as one table.
const QString kReadings = QStringLiteral("readings");

// The tables copied one by one: the fixed ones and the settings. The
// sensors' reading tables follow (the template's columns); what is kept to
// answer quickly is made again from them and is not copied.
std::vector<TableDef> copiedTables() {
    std::vector<TableDef> tables = programTables();
    tables.pop_back();  // the reading-table template
    for (const TableDef& t : settingsTables())
        tables.push_back(t);
    return tables;
}

std::vector<ColumnDef> readingColumns() { return programTables().back().columns; }

// A value as text: numbers at full precision.
Value valueOf(const SqlStatement& st, int column) {
    switch (st.type(column)) {
    case ValueType::Null:
        return std::nullopt;
    case ValueType::Integer:
        return QString::number(st.integer(column));
    case ValueType::Real:
        return QString::number(st.number(column), 'g', 17);
    default:
        return st.string(column);
    }
}

// A value as the checksum takes it: numbers by their value at full
// precision (a REAL 12 and 12.0 are one number), text as it is.
QString sumText(const QString& type, const Value& v) {
    if (!v)
        return QStringLiteral("\\N");
    if (type.startsWith(QStringLiteral("REAL"))) {
        bool ok = false;
        const double d = v->toDouble(&ok);
        return ok ? QString::number(d, 'g', 17) : QStringLiteral("text:") + *v;
    }
    if (type.startsWith(QStringLiteral("INTEGER"))) {
        bool ok = false;
        const qlonglong n = v->toLongLong(&ok);
        return ok ? QString::number(n) : QStringLiteral("text:") + *v;
    }
    return *v;
}

// Row count and checksum of a table, rows given in key order.
class TableSum {
public:
    explicit TableSum(std::vector<ColumnDef> columns)
        : columns_(std::move(columns)), hash_(QCryptographicHash::Sha256) {}
    // `prefix`: the sensor of a reading, summed before its values.
    void add(const QString& prefix, const Row& row) {
        QString line = prefix;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0 || !prefix.isEmpty())
                line += QChar(0x1f);
            line += sumText(columns_[c].type, row[c]);
        }
        line += QChar(0x1e);
        hash_.addData(line.toUtf8());
        ++rows_;
    }
    std::int64_t rows() const { return rows_; }
    QString sum() const { return QString::fromLatin1(hash_.result().toHex()); }

private:
    std::vector<ColumnDef> columns_;
    QCryptographicHash hash_;
    std::int64_t rows_ = 0;
};

// The sensors' reading tables of a database, by number.
QStringList readingTables(Database& db) {
    QStringList tables;
    for (const QString& t : db.userTables())
        if (isSensorNumber(t))
            tables << t;
    std::sort(tables.begin(), tables.end());
    return tables;
}

// Reads a table row by row in key order (text compared byte by byte on
// both engines), `columns` in the order given; NULL for a column the table lacks.
void readTable(Database& db, const QString& table, const std::vector<ColumnDef>& columns,
               const std::function<void(const Row&)>& take) {
    const QStringList have = db.columnsOf(table);
    QStringList list;
    for (const ColumnDef& c : columns)
        list << (have.contains(c.name, Qt::CaseInsensitive) ? db.quoted(c.name) : QStringLiteral("NULL"));
    SqlStatement st(db, QStringLiteral("SELECT ") + list.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                            db.quoted(table) + QStringLiteral(" ORDER BY ") + db.quoted(columns.front().name));
    Row row;
    while (st.step()) {
        row.clear();
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            row.push_back(valueOf(st, c));
        take(row);
    }
}

// Every column of a table copied must have its place in the program's
// definition of it: a column the target does not have would be lost.
// `what` names the table ("The reading table of sensor 260361001").
void requireKnownColumns(Database& db, const QString& table, const std::vector<ColumnDef>& columns,
                         const QString& what) {
    for (const QString& have : db.columnsOf(table))
        if (std::none_of(columns.begin(), columns.end(),
                         [&](const ColumnDef& c) { return c.name.compare(have, Qt::CaseInsensitive) == 0; }))
            throw RvError(err::TypeMismatch, what + QStringLiteral(" has a column ") + have +
                                                 QStringLiteral(" that Rockvisor does not know: it would be lost."));
}

// Rows written into one table of the target: streamed to a server, inserted into a file.
class RowWriter {
public:
    RowWriter(Database& db, const QString& table, const std::vector<ColumnDef>& columns) : columns_(columns) {
        QStringList names;
        QStringList marks;
        for (const ColumnDef& c : columns) {
            names << c.name;
            marks << QStringLiteral("?");
        }
        if (auto* server = dynamic_cast<ServerDatabase*>(&db)) {
            copy_ = std::make_unique<ServerCopy>(*server, table, names);
            return;
        }
        insert_ = std::make_unique<SqlStatement>(db, QStringLiteral("INSERT INTO ") + db.quoted(table) +
                                                         QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                                                         QStringLiteral(") VALUES (") +
                                                         marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    void put(const Row& row) {
        if (copy_) {
            copy_->put(row);
            return;
        }
        insert_->clearBindings();
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const int at = static_cast<int>(c) + 1;
            if (!row[c])
                continue;
            // Numbers as numbers: what the file holds is what the server held.
            const QString& type = columns_[c].type;
            bool ok = false;
            if (type.startsWith(QStringLiteral("REAL"))) {
                if (const double d = row[c]->toDouble(&ok); ok) {
                    insert_->bind(at, d);
                    continue;
                }
            } else if (type.startsWith(QStringLiteral("INTEGER"))) {
                if (const qlonglong n = row[c]->toLongLong(&ok); ok) {
                    insert_->bind(at, n);
                    continue;
                }
            }
            insert_->bind(at, *row[c]);
        }
        insert_->exec();
    }
    void finish() {
        if (copy_)
            copy_->finish();
    }

private:
    const std::vector<ColumnDef>& columns_;
    std::unique_ptr<ServerCopy> copy_;
    std::unique_ptr<SqlStatement> insert_;
};

// Nothing of a site may be mixed with another's: the target holds no rows
// but a new database's own site levels.
void requireEmpty(Database& target, const std::vector<TableDef>& tables) {
    for (const TableDef& t : tables) {
        if (!target.tableExists(t.name))
            continue;
        const QString condition =
            t.name == kSiteLevelsTable ? QStringLiteral(" WHERE ") + notSiteDefaultsSql() : QString();
        if (target.queryValue(QStringLiteral("SELECT count(*) FROM ") + t.name + condition).toLongLong() != 0)
            throw RvError(err::TypeMismatch, QStringLiteral("The target database is not empty (table ") + t.name +
                                                 QStringLiteral(" has rows); nothing was copied."));
    }
    if (!readingTables(target).isEmpty())
        throw RvError(err::TypeMismatch,
                      QStringLiteral("The target database already has sensors' readings; nothing was copied."));
}

// Reads every table of `db` again and sums it.
std::deque<TableSum> sumsOf(Database& db, const std::vector<TableDef>& tables) {
    std::deque<TableSum> sums;
    for (const TableDef& t : tables) {
        TableSum& sum = sums.emplace_back(t.columns);
        if (db.tableExists(t.name))
            readTable(db, t.name, t.columns, [&](const Row& r) { sum.add(QString(), r); });
    }
    TableSum& readings = sums.emplace_back(readingColumns());
    const std::vector<ColumnDef> columns = readingColumns();
    for (const QString& id : readingTables(db))
        readTable(db, id, columns, [&](const Row& r) { readings.add(id, r); });
    return sums;
}

// Copies every table of `from` into `to` in one transaction and compares them afterwards.
std::vector<TableCheck> copyTables(Database& from, Database& to) {
    // A server's tables are read as they stood at one moment, whatever its
    // engineers write meanwhile (the file is held by the program's lock).
    std::optional<Transaction> snapshot;
    if (from.isServer()) {
        snapshot.emplace(from);
        from.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    }
    const std::vector<TableDef> tables = copiedTables();
    const std::vector<ColumnDef> columns = readingColumns();
    requireEmpty(to, tables);
    const QStringList sensors = readingTables(from);
    for (const TableDef& t : tables)
        if (from.tableExists(t.name))
            requireKnownColumns(from, t.name, t.columns, QStringLiteral("The table ") + t.name);
    for (const QString& id : sensors)
        requireKnownColumns(from, id, columns, QStringLiteral("The reading table of sensor ") + id);
    Transaction tx(to);
    to.exec("DELETE FROM SiteLevels");
    for (const TableDef& t : tables) {
        if (!from.tableExists(t.name))
            continue;
        if (!to.tableExists(t.name))
            to.exec(createTableSql(t, true));
        RowWriter writer(to, t.name, t.columns);
        readTable(from, t.name, t.columns, [&](const Row& r) { writer.put(r); });
        writer.finish();
    }
    for (const QString& id : sensors) {
        createReadingTable(to, id);
        RowWriter writer(to, id, columns);
        readTable(from, id, columns, [&](const Row& r) { writer.put(r); });
        writer.finish();
    }

    // Compared before the copy is committed: a copy that differs is not kept.
    const std::deque<TableSum> source = sumsOf(from, tables);
    const std::deque<TableSum> target = sumsOf(to, tables);
    std::vector<TableCheck> checks;
    for (std::size_t i = 0; i < source.size(); ++i)
        checks.push_back({i < tables.size() ? tables[i].name : kReadings, source[i].rows(), target[i].rows(),
                          source[i].sum(), target[i].sum()});
    if (std::all_of(checks.begin(), checks.end(), [](const TableCheck& c) { return c.equal(); }))
        tx.commit();
    if (snapshot)
        snapshot->commit();
    return checks;
}

}  // namespace

std::vector<TableCheck> copyFileToServer(Database& file, ServerDatabase& server) {
    ensureServerSchema(server);
    return copyTables(file, server);
}

std::vector<TableCheck> copyServerToFile(ServerDatabase& server, Database& file) {
    const int version = serverSchemaVersion(server);
    if (version == 0)
        throw RvError(err::ItemNotFound, QStringLiteral("The database on the server holds no Rockvisor tables."));
    if (version > kServerSchemaVersion)
        throw RvError(err::TypeMismatch, QStringLiteral("The tables on the server were written by a newer Rockvisor."));
    return copyTables(server, file);
}

}  // namespace rv
