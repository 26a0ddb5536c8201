#include "store/PassState.h"

#include "store/Schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace rv {

namespace {

constexpr const char* kTable = "PassStates";

}  // namespace

std::optional<PassState> readPassState(SQLite::Database& db, const QString& id) {
    if (!tableExists(db, QString::fromLatin1(kTable)))
        return std::nullopt;
    SQLite::Statement st(db, "SELECT Signature, Reference, StoppedAt FROM PassStates WHERE InstrumentID = ?");
    st.bind(1, id.toStdString());
    if (!st.executeStep())
        return std::nullopt;
    return PassState{QString::fromStdString(st.getColumn(0).getString()), st.getColumn(1).getInt64(),
                     st.getColumn(2).getInt64()};
}

void writePassState(SQLite::Database& db, const QString& id, const PassState& state) {
    db.exec("CREATE TABLE IF NOT EXISTS PassStates (\n  InstrumentID TEXT NOT NULL PRIMARY KEY,\n"
            "  Signature TEXT,\n  Reference INTEGER,\n  StoppedAt INTEGER\n)");
    SQLite::Statement st(db, "INSERT OR REPLACE INTO PassStates (InstrumentID, Signature, Reference, StoppedAt) "
                             "VALUES (?, ?, ?, ?)");
    st.bind(1, id.toStdString());
    st.bind(2, state.signature.toStdString());
    st.bind(3, static_cast<std::int64_t>(state.reference));
    st.bind(4, static_cast<std::int64_t>(state.stoppedAt));
    st.exec();
}

void forgetPassState(SQLite::Database& db, const QString& id) {
    if (!tableExists(db, QString::fromLatin1(kTable)))
        return;
    SQLite::Statement st(db, "DELETE FROM PassStates WHERE InstrumentID = ?");
    st.bind(1, id.toStdString());
    st.exec();
}

}  // namespace rv
