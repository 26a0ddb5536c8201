/*
 * Builds the engine-independent parts of a connection on its virtual calls: SQL text goes on as
 * UTF-8, names come from the catalogue, and a single value comes from one step of a statement. A
 * Transaction begins when made and rolls back when destroyed unless commit succeeded.
 */
#include "store/Database.h"

#include "store/SqlStatement.h"

namespace rv {

void Database::exec(const QString& sql) { exec(std::string_view(sql.toUtf8().toStdString())); }

QStringList Database::columnsOf(const QString& table) {
    QStringList names;
    for (const Column& c : columnInfo(table))
        names << c.name;
    return names;
}

QVariant Database::queryValue(const QString& sql) {
    SqlStatement st(*this, sql);
    if (!st.step())
        return {};
    // Integers come back as qlonglong, reals as double, and text and blobs through string(0).
    switch (st.type(0)) {
    case ValueType::Integer:
        return QVariant::fromValue<qlonglong>(st.integer(0));
    case ValueType::Real:
        return st.number(0);
    case ValueType::Null:
        return {};
    default:
        return st.string(0);
    }
}

Transaction::~Transaction() {
    if (!done_ && db_.inTransaction()) {
        try {
            db_.rollback();
        } catch (...) {
            // Nothing more can be done: the connection lets the transaction go when closed.
        }
    }
}

// done_ is set only after commit returns, so a commit that throws still leaves the destructor to
// roll back.
void Transaction::commit() {
    db_.commit();
    done_ = true;
}

}  // namespace rv
