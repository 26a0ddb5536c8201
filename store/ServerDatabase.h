#pragma once
// A connection to the PostgreSQL server that holds a shared database, and
// the program's tables there: the same logical tables as in the database
// file (the same names and columns, in lower case as the server folds the
// program's unquoted names), the readings of every sensor in one table keyed by sensor and
// DateTimeKey, a row version and the name of the last writer on every row
// of Sensors and of the readings, and the schema's version.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct pg_conn;

namespace rv {

// One row of a result: each column as text, nothing for NULL.
using ServerRow = std::vector<std::optional<QString>>;

class ServerDatabase {
public:
    // Connects; throws RvError with the server's own words when it cannot.
    explicit ServerDatabase(const QString& url);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // Runs one statement (or several, without parameters); throws with the
    // server's message when it fails.
    void exec(const QString& sql);
    // Runs a statement with parameters $1, $2, … (each text, or NULL when
    // nothing) and returns its rows.
    std::vector<ServerRow> query(const QString& sql, const std::vector<std::optional<QString>>& params = {});

    // Runs a query and hands its rows over one by one as they arrive (a
    // table of a million readings is never held whole).
    void forEachRow(const QString& sql, const std::function<void(const ServerRow&)>& take);

    // The user name the server knows this connection by.
    QString user() const;

private:
    friend class ServerCopy;
    pg_conn* conn_ = nullptr;
};

// Rows sent to a table of the server in one stream (COPY … FROM STDIN, text
// form), as they are read: put() each row's values (nothing for NULL), then
// finish(). A stream not finished is abandoned, and no row of it stays.
class ServerCopy {
public:
    ServerCopy(ServerDatabase& db, const QString& table, const QStringList& columns);
    ~ServerCopy();
    ServerCopy(const ServerCopy&) = delete;
    ServerCopy& operator=(const ServerCopy&) = delete;
    void put(const std::vector<std::optional<QString>>& row);
    // Throws with the server's message when it refused a row.
    void finish();

private:
    void send();
    void end(const char* failure);
    pg_conn* conn_;
    QByteArray block_;
    bool open_ = true;
};

// A name as the server keeps it: quoted, in lower case ("sensors"), the
// same table or column as the program's SQL names without quotes.
QString serverName(const QString& name);

// The version of the program's tables this program writes.
inline constexpr int kServerSchemaVersion = 1;

// The readings of every sensor, in one table.
inline const QString kServerReadingsTable = QStringLiteral("readings");

// The readings of sensor `id` as a table of its own, named by its number
// like the sensor's table in the file: a view of its rows of the readings
// table that takes rows written into it as the sensor's.
void createServerReadingView(ServerDatabase& db, const QString& id);

// The version of the program's tables on the server; 0 when there are none.
int serverSchemaVersion(ServerDatabase& db);

// What init did: created the tables, upgraded them from an older version,
// or found them as this program writes them.
enum class SchemaOutcome { Created, Upgraded, Current };

// Creates the program's tables on an empty database, or brings older ones
// up to this version step by step, each step in one transaction. Refuses
// (throws) a database whose tables a newer program wrote, and one holding
// other tables of the same names that are not the program's.
SchemaOutcome ensureServerSchema(ServerDatabase& db);

}  // namespace rv
