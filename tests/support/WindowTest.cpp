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

QStringList WindowTest::dump(const QString& table) const {
    auto db = env.open();
    QString name = table;
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    SQLite::Statement st(*db, (QStringLiteral("SELECT * FROM \"") + name + QStringLiteral("\" ORDER BY _rowid_"))
                                  .toStdString());
    QStringList rows;
    while (st.executeStep()) {
        QStringList values;
        for (int c = 0; c < st.getColumnCount(); ++c) {
            const QVariant v = columnValue(st, c);
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace rv::test
