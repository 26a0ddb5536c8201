/*
 * Keeps one PassState row per sensor id in the PassStates table, keyed by InstrumentID. Reading
 * and forgetting accept a database that lacks the table. Writing builds the table from its kept
 * definition before each write, then stores the state through the statement upsertSql builds.
 */
#include "store/PassState.h"

#include "store/Schema.h"
#include "store/SqlStatement.h"

namespace rv {

namespace {

constexpr const char* kTable = "PassStates";

}  // namespace

std::optional<PassState> readPassState(Database& db, const QString& id) {
    // A database with no pass yet has no table, and that reads as no state rather than as an
    // error.
    if (!db.tableExists(QString::fromLatin1(kTable)))
        return std::nullopt;
    SqlStatement st(db, "SELECT Signature, Reference, StoppedAt FROM PassStates WHERE InstrumentID = ?");
    st.bind(1, id.toStdString());
    // No row for this id means no pass is recorded, so the next pass computes every reading.
    if (!st.step())
        return std::nullopt;
    return PassState{st.string(0), st.integer(1), st.integer(2)};
}

void writePassState(Database& db, const QString& id, const PassState& state) {
    // The table is made before the write, so an older database gets it at its first pass.
    db.exec(createTableSql(keptTable(QString::fromLatin1(kTable)), true));
    SqlStatement st(db,
                    upsertSql(QString::fromLatin1(kTable), {QStringLiteral("InstrumentID"), QStringLiteral("Signature"),
                                                            QStringLiteral("Reference"), QStringLiteral("StoppedAt")}));
    st.bind(1, id.toStdString());
    st.bind(2, state.signature.toStdString());
    st.bind(3, static_cast<std::int64_t>(state.reference));
    st.bind(4, static_cast<std::int64_t>(state.stoppedAt));
    st.exec();
}

void forgetPassState(Database& db, const QString& id) {
    if (!db.tableExists(QString::fromLatin1(kTable)))
        return;
    SqlStatement st(db, "DELETE FROM PassStates WHERE InstrumentID = ?");
    st.bind(1, id.toStdString());
    st.exec();
}

}  // namespace rv
