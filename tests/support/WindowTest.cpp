#include "support/WindowTest.h"

#include "platform/Recordset.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace rv::test {

QVariant WindowTest::stored(const QString& id, const QString& column) const {
    auto db = env.open();
    SQLite::Statement st(*db, (QStringLiteral("SELECT \"") + column +
                               QStringLiteral("\" FROM Sensors WHERE InstrumentID = ?"))
                                  .toStdString());
    st.bind(1, id.toStdString());
    if (!st.executeStep())
        return QStringLiteral("<no such sensor>");
    return columnValue(st, 0);
}

int WindowTest::count(const QString& sql) const {
    auto db = env.open();
    return db->execAndGet(sql.toStdString()).getInt();
}

} // namespace rv::test
