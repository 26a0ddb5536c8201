#include "store/DisplaySettings.h"

#include "store/Schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace rv {

std::optional<QString> readDisplaySetting(SQLite::Database& db, const QString& name) {
    if (!tableExists(db, kDisplaySettingsTable))
        return std::nullopt;
    SQLite::Statement st(db, "SELECT Value FROM DisplaySettings WHERE Name = ?");
    st.bind(1, name.toStdString());
    if (!st.executeStep() || st.getColumn(0).isNull())
        return std::nullopt;
    return QString::fromStdString(st.getColumn(0).getString());
}

void writeDisplaySetting(SQLite::Database& db, const QString& name, const QString& value) {
    for (const TableDef& table : settingsTables())
        if (table.name == kDisplaySettingsTable)
            db.exec(createTableSql(table, true).toStdString());
    SQLite::Statement st(db, "INSERT OR REPLACE INTO DisplaySettings (Name, Value) VALUES (?, ?)");
    st.bind(1, name.toStdString());
    st.bind(2, value.toStdString());
    st.exec();
}

}  // namespace rv
