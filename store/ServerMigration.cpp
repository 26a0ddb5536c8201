#include "store/ServerMigration.h"

#include "platform/Errors.h"
#include "store/Columns.h"
#include "store/Schema.h"
#include "store/ServerDatabase.h"

#include <QCryptographicHash>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <functional>
#include <memory>

#include <algorithm>
#include <map>
#include <optional>

namespace rv {

namespace {

using Value = std::optional<QString>;
using Row = std::vector<Value>;

// The tables copied: the fixed ones, the settings, and (last) the readings,
// whose columns on the server begin with the sensor.
std::vector<TableDef> copiedTables() {
    std::vector<TableDef> tables = programTables();
    const TableDef readings = tables.back();
    tables.pop_back();
    for (const TableDef& t : settingsTables())
        tables.push_back(t);
    TableDef shared{kServerReadingsTable, {{QStringLiteral("sensor"), QStringLiteral("TEXT")}}};
    shared.columns.insert(shared.columns.end(), readings.columns.begin(), readings.columns.end());
    tables.push_back(shared);
    return tables;
}

bool isReadings(const TableDef& t) { return t.name == kServerReadingsTable; }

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
    explicit TableSum(const TableDef& table) : table_(table), hash_(QCryptographicHash::Sha256) {}
    void add(const Row& row) {
        QString line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += QChar(0x1f);
            line += sumText(table_.columns[c].type, row[c]);
        }
        line += QChar(0x1e);
        hash_.addData(line.toUtf8());
        ++rows_;
    }
    std::int64_t rows() const { return rows_; }
    QString sum() const { return QString::fromLatin1(hash_.result().toHex()); }

private:
    const TableDef& table_;
    QCryptographicHash hash_;
    std::int64_t rows_ = 0;
};

// A file value as text: numbers at full precision.
Value fileValue(SQLite::Statement& st, int column) {
    const SQLite::Column c = st.getColumn(column);
    switch (c.getType()) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return QString::number(c.getInt64());
    case SQLITE_FLOAT:
        return QString::number(c.getDouble(), 'g', 17);
    default:
        return QString::fromUtf8(c.getText(), c.getBytes());
    }
}

// The file's columns of a table, in the definition's order; NULL for one it lacks.
QString fileSelectList(SQLite::Database& file, const QString& table, const std::vector<ColumnDef>& columns) {
    const QStringList have = columnsOf(file, table);
    QStringList list;
    for (const ColumnDef& c : columns) {
        const bool there = std::any_of(have.begin(), have.end(),
                                       [&](const QString& h) { return h.compare(c.name, Qt::CaseInsensitive) == 0; });
        list << (there ? QLatin1Char('"') + c.name + QLatin1Char('"') : QStringLiteral("NULL"));
    }
    return list.join(QStringLiteral(", "));
}

// The sensors' reading tables of the file, by name.
QStringList fileReadingTables(SQLite::Database& file) {
    QStringList tables;
    for (const QString& t : userTables(file))
        if (isSensorNumber(t))
            tables << t;
    std::sort(tables.begin(), tables.end());
    return tables;
}

// Reads a table of the file row by row in key order.
void readFileTable(SQLite::Database& file, const TableDef& table, const std::function<void(const Row&)>& take) {
    Row row;
    if (isReadings(table)) {
        const std::vector<ColumnDef> own(table.columns.begin() + 1, table.columns.end());
        for (const QString& id : fileReadingTables(file)) {
            // A column the server's readings do not have would be lost: refused.
            for (const QString& have : columnsOf(file, id))
                if (std::none_of(own.begin(), own.end(),
                                 [&](const ColumnDef& c) { return c.name.compare(have, Qt::CaseInsensitive) == 0; }))
                    throw RvError(err::TypeMismatch, QStringLiteral("The reading table of sensor ") + id +
                                                         QStringLiteral(" has a column ") + have +
                                                         QStringLiteral(" that the server's readings do not have."));
            SQLite::Statement st(file,
                                 (QStringLiteral("SELECT ") + fileSelectList(file, id, own) + QStringLiteral(" FROM ") +
                                  quotedTable(id) + QStringLiteral(" ORDER BY ") + column::DateTimeKey())
                                     .toStdString());
            while (st.executeStep()) {
                row.assign(1, id);
                for (int c = 0; c < static_cast<int>(own.size()); ++c)
                    row.push_back(fileValue(st, c));
                take(row);
            }
        }
        return;
    }
    if (!tableExists(file, table.name))
        return;
    SQLite::Statement st(file, (QStringLiteral("SELECT ") + fileSelectList(file, table.name, table.columns) +
                                QStringLiteral(" FROM ") + table.name + QStringLiteral(" ORDER BY ") +
                                table.columns.front().name)
                                   .toStdString());
    while (st.executeStep()) {
        row.clear();
        for (int c = 0; c < static_cast<int>(table.columns.size()); ++c)
            row.push_back(fileValue(st, c));
        take(row);
    }
}

// The server's SELECT of a table in key order (text compared byte by byte,
// as the file compares it).
QString serverSelect(const TableDef& table) {
    QStringList names;
    for (const ColumnDef& c : table.columns)
        names << serverName(c.name);
    const auto key = [&](const QString& name) {
        return serverName(name) +
               (table.columns.front().type.startsWith(QStringLiteral("INTEGER")) && !isReadings(table)
                    ? QString()
                    : QStringLiteral(" COLLATE \"C\""));
    };
    const QString order = isReadings(table) ? key(QStringLiteral("sensor")) + QStringLiteral(", ") +
                                                  serverName(column::DateTimeKey()) + QStringLiteral(" COLLATE \"C\"")
                                            : key(table.columns.front().name);
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           serverName(table.name) + QStringLiteral(" ORDER BY ") + order;
}

std::map<QString, TableSum> fileSums(SQLite::Database& file, const std::vector<TableDef>& tables) {
    std::map<QString, TableSum> sums;
    for (const TableDef& t : tables) {
        TableSum& sum = sums.try_emplace(t.name, t).first->second;
        readFileTable(file, t, [&](const Row& r) { sum.add(r); });
    }
    return sums;
}

std::map<QString, TableSum> serverSums(ServerDatabase& server, const std::vector<TableDef>& tables) {
    std::map<QString, TableSum> sums;
    for (const TableDef& t : tables) {
        TableSum& sum = sums.try_emplace(t.name, t).first->second;
        server.forEachRow(serverSelect(t), [&](const ServerRow& r) { sum.add(r); });
    }
    return sums;
}

std::vector<TableCheck> compare(const std::vector<TableDef>& tables, const std::map<QString, TableSum>& source,
                                const std::map<QString, TableSum>& target) {
    std::vector<TableCheck> checks;
    for (const TableDef& t : tables) {
        const TableSum& s = source.at(t.name);
        const TableSum& d = target.at(t.name);
        checks.push_back({t.name, s.rows(), d.rows(), s.sum(), d.sum()});
    }
    return checks;
}

}  // namespace

std::vector<TableCheck> copyFileToServer(SQLite::Database& file, ServerDatabase& server) {
    ensureServerSchema(server);
    const std::vector<TableDef> tables = copiedTables();
    // Nothing of a site may be mixed with another's: the target holds no rows
    // but the new database's own site levels.
    for (const TableDef& t : tables) {
        const QString condition = t.name == QStringLiteral("SiteLevels")
                                      ? QStringLiteral(" WHERE NOT (\"siteid\" = 1 AND \"readinginterval\" = 7 AND "
                                                       "\"alertdisp\" IS NULL AND \"alarmdisp\" IS NULL AND "
                                                       "\"alertload\" IS NULL AND \"alarmload\" IS NULL)")
                                      : QString();
        const auto rows = server.query(QStringLiteral("SELECT count(*) FROM ") + serverName(t.name) + condition);
        if (!rows.empty() && rows[0][0] && *rows[0][0] != QStringLiteral("0"))
            throw RvError(err::TypeMismatch, QStringLiteral("The database on the server is not empty (table ") +
                                                 t.name + QStringLiteral(" has rows); nothing was copied."));
    }
    server.exec(QStringLiteral("BEGIN"));
    try {
        server.exec(QStringLiteral("DELETE FROM \"sitelevels\""));
        for (const TableDef& t : tables) {
            QStringList names;
            for (const ColumnDef& c : t.columns)
                names << c.name;
            // The rows sent as they are read from the file.
            ServerCopy copy(server, t.name, names);
            readFileTable(file, t, [&](const Row& r) { copy.put(r); });
            copy.finish();
        }
        // Each sensor's readings under its own name, as in the file.
        QStringList sensors = fileReadingTables(file);
        SQLite::Statement ids(file, "SELECT InstrumentID FROM Sensors");
        while (ids.executeStep()) {
            const QString id = QString::fromStdString(ids.getColumn(0).getString());
            if (isSensorNumber(id) && !sensors.contains(id))
                sensors << id;
        }
        for (const QString& id : sensors)
            createServerReadingView(server, id);
        server.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        server.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    return compare(tables, fileSums(file, tables), serverSums(server, tables));
}

std::vector<TableCheck> copyServerToFile(ServerDatabase& server, SQLite::Database& file) {
    const int version = serverSchemaVersion(server);
    if (version == 0)
        throw RvError(err::ItemNotFound, QStringLiteral("The database on the server holds no Rockvisor tables."));
    if (version > kServerSchemaVersion)
        throw RvError(err::TypeMismatch, QStringLiteral("The tables on the server were written by a newer Rockvisor."));
    const std::vector<TableDef> tables = copiedTables();
    SQLite::Transaction tx(file);
    for (const TableDef& t : tables) {
        const bool readings = isReadings(t);
        const std::vector<ColumnDef> own(t.columns.begin() + (readings ? 1 : 0), t.columns.end());
        QStringList names, marks;
        for (const ColumnDef& c : own) {
            names << c.name;
            marks << QStringLiteral("?");
        }
        const QString insertHead = QStringLiteral("INSERT OR REPLACE INTO ");
        const QString insertTail = QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                                   QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        std::unique_ptr<SQLite::Statement> insert;
        QString table;
        if (!readings) {
            if (!tableExists(file, t.name))
                file.exec(createTableSql(t, true).toStdString());
            insert = std::make_unique<SQLite::Statement>(file, (insertHead + t.name + insertTail).toStdString());
        }
        server.forEachRow(serverSelect(t), [&](const ServerRow& r) {
            if (readings) {
                const QString id = r[0].value_or(QString());
                if (id != table) {
                    if (!isSensorNumber(id))
                        throw RvError(err::TypeMismatch, QStringLiteral("A reading on the server belongs to \"") + id +
                                                             QStringLiteral("\", which is no sensor number."));
                    if (!tableExists(file, id))
                        createReadingTable(file, id);
                    insert = std::make_unique<SQLite::Statement>(
                        file, (insertHead + quotedTable(id) + insertTail).toStdString());
                    table = id;
                }
            }
            insert->reset();
            insert->clearBindings();
            for (std::size_t c = 0; c < own.size(); ++c) {
                const Value& v = r[c + (readings ? 1 : 0)];
                const int at = static_cast<int>(c) + 1;
                if (!v)
                    continue;
                const QString& type = own[c].type;
                bool ok = false;
                if (type.startsWith(QStringLiteral("REAL"))) {
                    const double d = v->toDouble(&ok);
                    if (ok) {
                        insert->bind(at, d);
                        continue;
                    }
                } else if (type.startsWith(QStringLiteral("INTEGER"))) {
                    const qlonglong n = v->toLongLong(&ok);
                    if (ok) {
                        insert->bind(at, static_cast<int64_t>(n));
                        continue;
                    }
                }
                insert->bind(at, v->toStdString());
            }
            insert->exec();
        });
    }
    tx.commit();
    return compare(tables, serverSums(server, tables), fileSums(file, tables));
}

}  // namespace rv
