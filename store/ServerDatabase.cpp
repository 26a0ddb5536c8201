#include "store/ServerDatabase.h"

#include "platform/Errors.h"
#include "store/DatabaseUrl.h"
#include "store/Schema.h"
#include "store/SqlStatement.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <memory>

namespace rv {

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

QString serverMessage(const pg_conn* conn) { return QString::fromUtf8(PQerrorMessage(conn)).trimmed(); }

// What the server refused, numbered as the file's engine numbers it where
// the meaning is the same (a key or a constraint broken).
[[noreturn]] void fail(pg_conn* conn, const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    // The server's message itself, without its severity and the place in the statement.
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const std::string message = (primary ? QString::fromUtf8(primary) : serverMessage(conn)).toStdString();
    throw DatabaseError(code.starts_with("23") ? DatabaseError::kConstraint : 1, message);
}

Result checked(pg_conn* conn, PGresult* raw) {
    Result r(raw);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(conn, r.get());
    return r;
}

// The server's type numbers (pg_type) of the values the program reads.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700
};

ValueType valueTypeOf(Oid type) {
    switch (type) {
    case kBool:
    case kInt8:
    case kInt2:
    case kInt4:
    case kOid:
        return ValueType::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return ValueType::Real;
    case kBytea:
        return ValueType::Blob;
    default:
        return ValueType::Text;
    }
}

// The number at the start of a text, as the file's engine reads one (0 when none).
double leadingNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? value : 0;
}

}  // namespace

// A statement of the program on the server: run with its parameters as
// text (the server gives each the type its place asks for), prepared on the
// server once it runs a second time, its whole answer kept until the next run.
class ServerStatement final : public StatementCore {
public:
    ServerStatement(ServerDatabase& db, std::string_view sql) : db_(db) {
        NumberedSql numbered = numberedParameters(sql);
        sql_ = std::move(numbered.text);
        params_ = numbered.parameters;
        values_.resize(static_cast<std::size_t>(params_));
        nulls_.assign(static_cast<std::size_t>(params_), 1);
    }
    ~ServerStatement() override {
        if (!name_.empty() && PQtransactionStatus(db_.conn_) != PQTRANS_INERROR)
            Result(PQexec(db_.conn_, ("DEALLOCATE " + name_).c_str()));
    }

    bool step() override {
        if (!result_)
            run();
        return ++row_ < rows_;
    }
    int changes() const override { return result_ ? std::atoi(PQcmdTuples(result_.get())) : 0; }
    void reset() override {
        result_.reset();
        row_ = -1;
        rows_ = 0;
    }
    void clearBindings() override { nulls_.assign(nulls_.size(), 1); }
    void bindNull(int index) override { slot(index) = 1; }
    void bind(int index, double value) override {
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        set(index, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    }
    void bind(int index, std::int64_t value) override { set(index, std::to_string(value)); }
    void bind(int index, std::string_view utf8) override { set(index, utf8); }

    // Asked before the first step, the columns are those the server
    // describes the statement with (prepared then, nothing run).
    int columnCount() const override { return PQnfields(columns()); }
    QString columnName(int col) const override { return db_.spelt(PQfname(columns(), col)); }
    ValueType type(int col) const override {
        return PQgetisnull(result_.get(), row_, col) ? ValueType::Null : types_[static_cast<std::size_t>(col)];
    }
    double number(int col) const override {
        if (PQgetisnull(result_.get(), row_, col))
            return 0;
        if (isBool(col))
            return *PQgetvalue(result_.get(), row_, col) == 't' ? 1 : 0;
        return leadingNumber(raw(col));
    }
    std::int64_t integer(int col) const override {
        if (PQgetisnull(result_.get(), row_, col))
            return 0;
        if (isBool(col))
            return *PQgetvalue(result_.get(), row_, col) == 't' ? 1 : 0;
        const std::string_view t = raw(col);
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (ec == std::errc() && end == t.data() + t.size())
            return value;
        return static_cast<std::int64_t>(leadingNumber(t));
    }
    std::string_view text(int col) const override {
        if (PQgetisnull(result_.get(), row_, col))
            return {};
        if (isBool(col))
            return *PQgetvalue(result_.get(), row_, col) == 't' ? "1" : "0";
        return raw(col);
    }

private:
    char& slot(int index) {
        if (index < 1 || index > params_)
            throw DatabaseError(25, "column index out of range");
        return nulls_[static_cast<std::size_t>(index - 1)];
    }
    const PGresult* columns() const {
        if (result_)
            return result_.get();
        if (!described_) {
            prepare();
            described_ = checked(db_.conn_, PQdescribePrepared(db_.conn_, name_.c_str()));
        }
        return described_.get();
    }
    void prepare() const {
        if (!name_.empty())
            return;
        const std::string name = "rv" + std::to_string(++db_.statements_);
        checked(db_.conn_, PQprepare(db_.conn_, name.c_str(), sql_.c_str(), params_, nullptr));
        name_ = name;
    }
    void set(int index, std::string_view value) {
        slot(index) = 0;
        values_[static_cast<std::size_t>(index - 1)].assign(value);
    }
    std::string_view raw(int col) const {
        return std::string_view(PQgetvalue(result_.get(), row_, col),
                                static_cast<std::size_t>(PQgetlength(result_.get(), row_, col)));
    }
    bool isBool(int col) const { return PQftype(result_.get(), col) == kBool; }

    void run() const {
        std::vector<const char*> values(static_cast<std::size_t>(params_));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = nulls_[i] ? nullptr : values_[i].c_str();
        pg_conn* conn = db_.conn_;
        // Run once as it is; a statement run again is worth preparing.
        if (runs_ > 0)
            prepare();
        ++runs_;
        result_ =
            name_.empty()
                ? checked(conn, PQexecParams(conn, sql_.c_str(), params_, nullptr, values.data(), nullptr, nullptr, 0))
                : checked(conn, PQexecPrepared(conn, name_.c_str(), params_, values.data(), nullptr, nullptr, 0));
        db_.counted(result_.get());
        rows_ = PQntuples(result_.get());
        row_ = -1;
        const int columns = PQnfields(result_.get());
        types_.resize(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            types_[static_cast<std::size_t>(c)] = valueTypeOf(PQftype(result_.get(), c));
    }

    ServerDatabase& db_;
    std::string sql_;
    int params_ = 0;
    std::vector<std::string> values_;
    std::vector<char> nulls_;   // 1 where NULL
    mutable std::string name_;  // once prepared on the server
    mutable int runs_ = 0;
    mutable Result described_;  // the columns, when asked for before a run
    mutable Result result_;
    mutable int rows_ = 0;
    mutable int row_ = -1;
    mutable std::vector<ValueType> types_;
};

NumberedSql numberedParameters(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 8);
    int highest = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            out += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        // ?N keeps its number; a bare ? takes the one after the highest so far.
        std::size_t j = i + 1;
        int n = 0;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9')
            n = n * 10 + (sql[j++] - '0');
        if (j == i + 1)
            n = highest + 1;
        highest = std::max(highest, n);
        out += '$';
        out += std::to_string(n);
        i = j - 1;
    }
    return {out, highest};
}

QString serverName(const QString& name) {
    // In lower case, as the server folds a name the program's SQL writes
    // without quotes (SELECT InstrumentID FROM Sensors).
    return QLatin1Char('"') + name.toLower().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

ServerDatabase::ServerDatabase(const QString& url) : shown_(shownUrl(url)) {
    conn_ = PQconnectdb(url.toUtf8().constData());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString why = conn_ ? serverMessage(conn_) : QStringLiteral("out of memory");
        PQfinish(conn_);
        conn_ = nullptr;
        throw RvError(err::PermissionDenied, QStringLiteral("The database server cannot be reached: ") + why);
    }
    // Whatever the role or the database sets: numbers given back to the last
    // bit, text in UTF-8, dates written and read year first.
    const Result set(PQexec(conn_, "SET extra_float_digits = 3; SET client_encoding = 'UTF8'; "
                                   "SET DateStyle = 'ISO, YMD'"));
    if (PQresultStatus(set.get()) != PGRES_COMMAND_OK) {
        const QString why = serverMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw RvError(err::PermissionDenied,
                      QStringLiteral("The database server refused the session's settings: ") + why);
    }
    // Quiet about what it does itself (notices of IF NOT EXISTS and the like).
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    // The names the program gives its tables and columns, as it spells them.
    for (const TableDef& table : allProgramTables()) {
        spellings_.insert(table.name.toLower().toUtf8(), table.name);
        for (const ColumnDef& c : table.columns)
            spellings_.insert(c.name.toLower().toUtf8(), c.name);
    }
}

ServerDatabase::~ServerDatabase() { PQfinish(conn_); }

QString ServerDatabase::spelt(const char* serverName) const {
    const QByteArray name(serverName);
    const auto found = spellings_.constFind(name);
    return found != spellings_.cend() ? *found : QString::fromUtf8(name);
}

QString ServerDatabase::quoted(const QString& name) const {
    if (spellings_.contains(name.toLower().toUtf8()))
        return serverName(name);
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

std::unique_ptr<StatementCore> ServerDatabase::prepare(std::string_view sql) {
    return std::make_unique<ServerStatement>(*this, sql);
}

void ServerDatabase::exec(std::string_view sql) {
    counted(checked(conn_, PQexec(conn_, std::string(sql).c_str())).get());
}

void ServerDatabase::counted(const PGresult* r) {
    const std::string_view command = PQcmdStatus(const_cast<PGresult*>(r));
    if (command.starts_with("INSERT") || command.starts_with("UPDATE") || command.starts_with("DELETE"))
        changes_ += std::atoll(PQcmdTuples(const_cast<PGresult*>(r)));
}

void ServerDatabase::begin() {
    // As the file's engine: no transaction within another.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
        throw DatabaseError(1, "cannot start a transaction within a transaction");
    exec("BEGIN");
}

void ServerDatabase::commit() {
    // A transaction in which a statement failed is rolled back by COMMIT:
    // that is no commit.
    const bool failed = PQtransactionStatus(conn_) == PQTRANS_INERROR;
    const auto result = checked(conn_, PQexec(conn_, "COMMIT"));
    if (failed || std::string_view(PQcmdStatus(result.get())) != "COMMIT")
        throw DatabaseError(1, "the transaction was rolled back after a failed statement; nothing of it was stored");
}
void ServerDatabase::rollback() { exec("ROLLBACK"); }
bool ServerDatabase::inTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

bool ServerDatabase::tableExists(const QString& name) {
    // A table, not a view or an index.
    SqlStatement st(*this, "SELECT count(*) FROM pg_class WHERE oid = to_regclass(?) AND relkind IN ('r', 'p')");
    st.bind(1, quoted(name));
    return st.step() && st.integer(0) == 1;
}

std::vector<Database::Column> ServerDatabase::columnInfo(const QString& table) {
    // The server's own bookkeeping on every row (its number, version and
    // last writer) is not one of the program's columns.
    SqlStatement st(*this, "SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
                           "to_regclass(?) AND attnum > 0 AND NOT attisdropped AND attname NOT IN ('_rowid_', "
                           "'row_version', 'changed_by') ORDER BY attnum");
    st.bind(1, quoted(table));
    std::vector<Column> columns;
    while (st.step())
        columns.push_back({spelt(st.text(0).data()), st.string(1)});
    return columns;
}

QStringList ServerDatabase::userTables() {
    SqlStatement st(*this, "SELECT relname FROM pg_class WHERE relkind = 'r' AND relnamespace = "
                           "current_schema()::regnamespace AND relname NOT LIKE 'rockvisor\\_%' ORDER BY oid");
    QStringList names;
    while (st.step())
        names << spelt(st.text(0).data());
    return names;
}

long long ServerDatabase::tableChanges(const QString& table) {
    SqlStatement st(*this, "SELECT changes FROM rockvisor_changes WHERE name = ?");
    st.bind(1, table.toLower());
    return st.step() ? st.integer(0) : 0;
}

void ServerDatabase::noteTableChanged(const QString& table) {
    // As the tables' own statement trigger counts (a table dropped and made
    // again is not seen by it).
    SqlStatement st(*this, "INSERT INTO rockvisor_changes (name, changes) VALUES (?, 1) ON CONFLICT (name) DO "
                           "UPDATE SET changes = rockvisor_changes.changes + 1");
    st.bind(1, table.toLower());
    st.exec();
}

QString ServerDatabase::user() const { return QString::fromUtf8(PQuser(conn_)); }

ServerCopy::ServerCopy(ServerDatabase& db, const QString& table, const QStringList& columns) : conn_(db.handle()) {
    QStringList names;
    for (const QString& c : columns)
        names << serverName(c);
    const Result start(PQexec(conn_, (QStringLiteral("COPY ") + serverName(table) + QStringLiteral(" (") +
                                      names.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN"))
                                         .toUtf8()
                                         .constData()));
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN)
        fail(conn_, nullptr);
}

ServerCopy::~ServerCopy() {
    if (open_)
        end("abandoned");
}

void ServerCopy::escape(std::string& out, std::string_view value) {
    // Each value escaped as the text form wants it.
    for (const char ch : value) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += ch;
        }
    }
}

void ServerCopy::put(const std::vector<std::optional<QString>>& row) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0)
            line += '\t';
        if (row[c])
            escape(line, row[c]->toStdString());
        else
            line += "\\N";
    }
    line += '\n';
    putLine(line);
}

void ServerCopy::putLine(std::string_view line) {
    block_.append(line.data(), static_cast<qsizetype>(line.size()));
    if (block_.size() > (1 << 20))
        send();
}

void ServerCopy::send() {
    if (!block_.isEmpty() && PQputCopyData(conn_, block_.constData(), static_cast<int>(block_.size())) != 1)
        fail(conn_, nullptr);
    block_.clear();
}

void ServerCopy::end(const char* failure) {
    open_ = false;
    PQputCopyEnd(conn_, failure);
    QString refused;
    while (PGresult* r = PQgetResult(conn_)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && refused.isEmpty())
            refused = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)
                                            ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)
                                            : PQresultErrorMessage(r))
                          .trimmed();
        PQclear(r);
    }
    if (!failure && !refused.isEmpty())
        throw DatabaseError(1, refused.toStdString());
}

void ServerCopy::finish() {
    send();
    end(nullptr);
}

}  // namespace rv
