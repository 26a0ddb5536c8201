/*
 * Reads and writes single named choices in the DisplaySettings table. A read on a database without
 * that table gives nothing; a write first runs that one table's create statement from
 * settingsTables(), then upserts the name and value.
 */
#include "store/DisplaySettings.h"

#include "store/Schema.h"
#include "store/SqlStatement.h"

namespace rv {

std::optional<QString> readDisplaySetting(Database& db, const QString& name) {
    if (!db.tableExists(kDisplaySettingsTable))
        return std::nullopt;
    SqlStatement st(db, "SELECT Value FROM DisplaySettings WHERE Name = ?");
    st.bind(1, name.toStdString());
    // No row and a stored NULL both count as never stored.
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.string(0);
}

void writeDisplaySetting(Database& db, const QString& name, const QString& value) {
    for (const TableDef& table : settingsTables())
        if (table.name == kDisplaySettingsTable)
            db.exec(createTableSql(table, true));
    SqlStatement st(db, upsertSql(kDisplaySettingsTable, {QStringLiteral("Name"), QStringLiteral("Value")}));
    st.bind(1, name.toStdString());
    st.bind(2, value.toStdString());
    st.exec();
}

}  // namespace rv
