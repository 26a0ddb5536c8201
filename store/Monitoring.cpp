#include "store/Monitoring.h"

#include "store/DisplaySettings.h"
#include "store/Schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace rv {

namespace {

std::optional<double> optionalNumber(const SQLite::Column& c) {
    if (c.isNull())
        return std::nullopt;
    return c.getDouble();
}

void bindOptional(SQLite::Statement& st, int index, const std::optional<double>& v) {
    if (v)
        st.bind(index, *v);
    else
        st.bind(index);
}

TriggerLevels levelsFrom(SQLite::Statement& st, int first) {
    TriggerLevels l;
    l.alertDisp = optionalNumber(st.getColumn(first));
    l.alarmDisp = optionalNumber(st.getColumn(first + 1));
    l.alertLoad = optionalNumber(st.getColumn(first + 2));
    l.alarmLoad = optionalNumber(st.getColumn(first + 3));
    l.interval = optionalNumber(st.getColumn(first + 4));
    return l;
}

void bindLevels(SQLite::Statement& st, int first, const TriggerLevels& l) {
    bindOptional(st, first, l.alertDisp);
    bindOptional(st, first + 1, l.alarmDisp);
    bindOptional(st, first + 2, l.alertLoad);
    bindOptional(st, first + 3, l.alarmLoad);
    bindOptional(st, first + 4, l.interval);
}

}  // namespace

TriggerLevels effectiveLevels(const TriggerLevels& sensor, const TriggerLevels& site) {
    TriggerLevels l;
    l.alertDisp = sensor.alertDisp ? sensor.alertDisp : site.alertDisp;
    l.alarmDisp = sensor.alarmDisp ? sensor.alarmDisp : site.alarmDisp;
    l.alertLoad = sensor.alertLoad ? sensor.alertLoad : site.alertLoad;
    l.alarmLoad = sensor.alarmLoad ? sensor.alarmLoad : site.alarmLoad;
    l.interval = sensor.interval ? sensor.interval : site.interval;
    if (!l.interval)
        l.interval = kDefaultReadingInterval;
    return l;
}

void ensureMonitoringTables(SQLite::Database& db) {
    if (tableExists(db, QStringLiteral("TriggerLevels")) && tableExists(db, QStringLiteral("SiteLevels")) &&
        tableExists(db, QStringLiteral("SensorSummaries")))
        return;
    // Each statement is whole on its own and may be repeated: no transaction
    // of its own (the delivery of a new database runs this in its own).
    for (const TableDef& table : settingsTables())
        if (table.name != kDisplaySettingsTable)
            db.exec(createTableSql(table, true).toStdString());
    db.exec("INSERT OR IGNORE INTO SiteLevels (SiteID, ReadingInterval) VALUES (1, 7)");
    db.exec("CREATE TABLE IF NOT EXISTS SensorSummaries (\n  InstrumentID TEXT NOT NULL PRIMARY KEY,\n"
            "  Inputs TEXT,\n  ReadingCount INTEGER,\n  LatestDate TEXT,\n  LatestPlotted TEXT,\n"
            "  MaxDisp REAL,\n  MaxLoad REAL,\n  Rate REAL\n)");
}

TriggerLevels readSiteLevels(SQLite::Database& db) {
    if (!tableExists(db, QStringLiteral("SiteLevels")))
        return {};
    SQLite::Statement st(db, "SELECT AlertDisp, AlarmDisp, AlertLoad, AlarmLoad, ReadingInterval FROM SiteLevels "
                             "WHERE SiteID = 1");
    return st.executeStep() ? levelsFrom(st, 0) : TriggerLevels{};
}

void writeSiteLevels(SQLite::Database& db, const TriggerLevels& levels) {
    ensureMonitoringTables(db);
    SQLite::Statement st(db, "INSERT OR REPLACE INTO SiteLevels (SiteID, AlertDisp, AlarmDisp, AlertLoad, AlarmLoad, "
                             "ReadingInterval) VALUES (1, ?, ?, ?, ?, ?)");
    bindLevels(st, 1, levels);
    st.exec();
}

TriggerLevels readSensorLevels(SQLite::Database& db, const QString& id) {
    if (!tableExists(db, QStringLiteral("TriggerLevels")))
        return {};
    SQLite::Statement st(db, "SELECT AlertDisp, AlarmDisp, AlertLoad, AlarmLoad, ReadingInterval FROM TriggerLevels "
                             "WHERE InstrumentID = ?");
    st.bind(1, id.toStdString());
    return st.executeStep() ? levelsFrom(st, 0) : TriggerLevels{};
}

std::map<QString, TriggerLevels> readAllSensorLevels(SQLite::Database& db) {
    std::map<QString, TriggerLevels> all;
    if (!tableExists(db, QStringLiteral("TriggerLevels")))
        return all;
    SQLite::Statement st(db, "SELECT InstrumentID, AlertDisp, AlarmDisp, AlertLoad, AlarmLoad, ReadingInterval "
                             "FROM TriggerLevels");
    while (st.executeStep())
        all[QString::fromStdString(st.getColumn(0).getString())] = levelsFrom(st, 1);
    return all;
}

void writeSensorLevels(SQLite::Database& db, const QString& id, const TriggerLevels& levels) {
    ensureMonitoringTables(db);
    if (levels == TriggerLevels{}) {
        SQLite::Statement del(db, "DELETE FROM TriggerLevels WHERE InstrumentID = ?");
        del.bind(1, id.toStdString());
        del.exec();
        return;
    }
    SQLite::Statement st(db, "INSERT OR REPLACE INTO TriggerLevels (InstrumentID, AlertDisp, AlarmDisp, AlertLoad, "
                             "AlarmLoad, ReadingInterval) VALUES (?, ?, ?, ?, ?, ?)");
    st.bind(1, id.toStdString());
    bindLevels(st, 2, levels);
    st.exec();
}

std::map<QString, KeptSummary> readSensorSummaries(SQLite::Database& db) {
    std::map<QString, KeptSummary> all;
    if (!tableExists(db, QStringLiteral("SensorSummaries")))
        return all;
    SQLite::Statement st(db, "SELECT InstrumentID, Inputs, ReadingCount, LatestDate, LatestPlotted, MaxDisp, MaxLoad, "
                             "Rate FROM SensorSummaries");
    while (st.executeStep()) {
        KeptSummary k;
        k.inputs = QString::fromStdString(st.getColumn(1).getString());
        k.summary.readings = st.getColumn(2).getInt();
        k.summary.latestDate = QString::fromStdString(st.getColumn(3).getString());
        k.summary.latestPlotted = QString::fromStdString(st.getColumn(4).getString());
        k.summary.maxDisp = optionalNumber(st.getColumn(5));
        k.summary.maxLoad = optionalNumber(st.getColumn(6));
        k.summary.rate = optionalNumber(st.getColumn(7));
        all[QString::fromStdString(st.getColumn(0).getString())] = k;
    }
    return all;
}

void writeSensorSummary(SQLite::Database& db, const QString& id, const QString& inputs, const SensorSummary& summary) {
    SQLite::Statement st(db, "INSERT OR REPLACE INTO SensorSummaries (InstrumentID, Inputs, ReadingCount, LatestDate, "
                             "LatestPlotted, MaxDisp, MaxLoad, Rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    st.bind(1, id.toStdString());
    st.bind(2, inputs.toStdString());
    st.bind(3, summary.readings);
    st.bind(4, summary.latestDate.toStdString());
    st.bind(5, summary.latestPlotted.toStdString());
    bindOptional(st, 6, summary.maxDisp);
    bindOptional(st, 7, summary.maxLoad);
    bindOptional(st, 8, summary.rate);
    st.exec();
}

void forgetSensorSummary(SQLite::Database& db, const QString& id) {
    if (!tableExists(db, QStringLiteral("SensorSummaries")))
        return;
    SQLite::Statement st(db, "DELETE FROM SensorSummaries WHERE InstrumentID = ?");
    st.bind(1, id.toStdString());
    st.exec();
}

}  // namespace rv
