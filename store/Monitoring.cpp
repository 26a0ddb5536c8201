/*
 * Stores and reads the trigger levels of the site and of each sensor, and the per-sensor
 * summaries, in tables of their own, with SQL NULL standing for a level that is not set. Reads on
 * a database without the table give empty levels or an empty map. The level writers first call
 * ensureMonitoringTables, while writeSensorSummary expects its table to exist. The five level
 * columns are always read and bound in one order (alert and alarm displacement, alert and alarm
 * load, interval), so levelsFrom and bindLevels need only the index of the first one.
 */
#include "store/Monitoring.h"

#include "store/DisplaySettings.h"
#include "store/Schema.h"
#include "store/SqlStatement.h"

namespace rv {

namespace {

std::optional<double> optionalNumber(const SqlStatement& st, int col) {
    if (st.isNull(col))
        return std::nullopt;
    return st.number(col);
}

void bindOptional(SqlStatement& st, int index, const std::optional<double>& v) {
    if (v)
        st.bind(index, *v);
    else
        st.bindNull(index);
}

// Reads five consecutive columns: with first 1 it reads columns 1 to 5, after an id in column 0.
TriggerLevels levelsFrom(SqlStatement& st, int first) {
    TriggerLevels l;
    l.alertDisp = optionalNumber(st, first);
    l.alarmDisp = optionalNumber(st, first + 1);
    l.alertLoad = optionalNumber(st, first + 2);
    l.alarmLoad = optionalNumber(st, first + 3);
    l.interval = optionalNumber(st, first + 4);
    return l;
}

void bindLevels(SqlStatement& st, int first, const TriggerLevels& l) {
    bindOptional(st, first, l.alertDisp);
    bindOptional(st, first + 1, l.alarmDisp);
    bindOptional(st, first + 2, l.alertLoad);
    bindOptional(st, first + 3, l.alarmLoad);
    bindOptional(st, first + 4, l.interval);
}

}  // namespace

// Each level comes from the sensor where it is set and from the site elsewhere; presence is what
// is tested, so a level of 0 still counts as set. For example, sensor alertDisp 12 with site 10
// gives 12, and an interval missing from both becomes 7 days.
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

QString siteDefaultsSql() {
    // ON CONFLICT DO NOTHING keeps a site row that already exists, so running this again never
    // loses stored levels.
    return QStringLiteral("INSERT INTO SiteLevels (SiteID, ReadingInterval) VALUES (1, %1) ON CONFLICT (SiteID) DO "
                          "NOTHING")
        .arg(kDefaultReadingInterval);
}

QString notSiteDefaultsSql() {
    // With the default interval of 7 this reads "... ReadingInterval = 7 ..."; it describes the
    // row that siteDefaultsSql inserts.
    return QStringLiteral("NOT (SiteID = 1 AND ReadingInterval = %1 AND AlertDisp IS NULL AND AlarmDisp IS NULL AND "
                          "AlertLoad IS NULL AND AlarmLoad IS NULL)")
        .arg(kDefaultReadingInterval);
}

void ensureMonitoringTables(Database& db) {
    // Returns early only when all three tables exist; otherwise every statement below runs.
    if (db.tableExists(QStringLiteral("TriggerLevels")) && db.tableExists(QStringLiteral("SiteLevels")) &&
        db.tableExists(QStringLiteral("SensorSummaries")))
        return;
    // Each statement is whole on its own and may be repeated: no transaction
    // of its own (the delivery of a new database runs this in its own).
    for (const TableDef& table : settingsTables())
        if (table.name != kDisplaySettingsTable)
            db.exec(createTableSql(table, true));
    // Runs after the tables are made, so SiteLevels gets its row with the default interval.
    db.exec(siteDefaultsSql());
    // SensorSummaries comes from keptTable, not from settingsTables, so the loop above does not
    // make it.
    db.exec(createTableSql(keptTable(QStringLiteral("SensorSummaries")), true));
}

TriggerLevels readSiteLevels(Database& db) {
    if (!db.tableExists(QStringLiteral("SiteLevels")))
        return {};
    SqlStatement st(db, "SELECT AlertDisp, AlarmDisp, AlertLoad, AlarmLoad, ReadingInterval FROM SiteLevels "
                        "WHERE SiteID = 1");
    // A missing site row gives all-empty levels, not the default interval; effectiveLevels fills
    // in the interval.
    return st.step() ? levelsFrom(st, 0) : TriggerLevels{};
}

void writeSiteLevels(Database& db, const TriggerLevels& levels) {
    ensureMonitoringTables(db);
    // Per the bind indices, SiteID takes the value "1" given as the third argument, so the five
    // levels are parameters 1 to 5.
    SqlStatement st(
        db, upsertSql(QStringLiteral("SiteLevels"),
                      {QStringLiteral("SiteID"), QStringLiteral("AlertDisp"), QStringLiteral("AlarmDisp"),
                       QStringLiteral("AlertLoad"), QStringLiteral("AlarmLoad"), QStringLiteral("ReadingInterval")},
                      QStringLiteral("1")));
    bindLevels(st, 1, levels);
    st.exec();
}

TriggerLevels readSensorLevels(Database& db, const QString& id) {
    if (!db.tableExists(QStringLiteral("TriggerLevels")))
        return {};
    SqlStatement st(db, "SELECT AlertDisp, AlarmDisp, AlertLoad, AlarmLoad, ReadingInterval FROM TriggerLevels "
                        "WHERE InstrumentID = ?");
    st.bind(1, id.toStdString());
    return st.step() ? levelsFrom(st, 0) : TriggerLevels{};
}

std::map<QString, TriggerLevels> readAllSensorLevels(Database& db) {
    std::map<QString, TriggerLevels> all;
    if (!db.tableExists(QStringLiteral("TriggerLevels")))
        return all;
    SqlStatement st(db, "SELECT InstrumentID, AlertDisp, AlarmDisp, AlertLoad, AlarmLoad, ReadingInterval "
                        "FROM TriggerLevels");
    while (st.step())
        all[st.string(0)] = levelsFrom(st, 1);
    return all;
}

void writeSensorLevels(Database& db, const QString& id, const TriggerLevels& levels) {
    ensureMonitoringTables(db);
    // All five unset means the sensor follows the site entirely, so its row is deleted rather than
    // kept full of NULLs; readSensorLevels then gives the same empty levels.
    if (levels == TriggerLevels{}) {
        SqlStatement del(db, "DELETE FROM TriggerLevels WHERE InstrumentID = ?");
        del.bind(1, id.toStdString());
        del.exec();
        return;
    }
    SqlStatement st(
        db, upsertSql(QStringLiteral("TriggerLevels"),
                      {QStringLiteral("InstrumentID"), QStringLiteral("AlertDisp"), QStringLiteral("AlarmDisp"),
                       QStringLiteral("AlertLoad"), QStringLiteral("AlarmLoad"), QStringLiteral("ReadingInterval")}));
    // The id is parameter 1 and the levels are parameters 2 to 6.
    st.bind(1, id.toStdString());
    bindLevels(st, 2, levels);
    st.exec();
}

std::map<QString, KeptSummary> readSensorSummaries(Database& db) {
    std::map<QString, KeptSummary> all;
    if (!db.tableExists(QStringLiteral("SensorSummaries")))
        return all;
    SqlStatement st(db, "SELECT InstrumentID, Inputs, ReadingCount, LatestDate, LatestPlotted, MaxDisp, MaxLoad, "
                        "Rate FROM SensorSummaries");
    while (st.step()) {
        KeptSummary k;
        k.inputs = st.string(1);
        k.summary.readings = st.integer(2);
        k.summary.latestDate = st.string(3);
        k.summary.latestPlotted = st.string(4);
        k.summary.maxDisp = optionalNumber(st, 5);
        k.summary.maxLoad = optionalNumber(st, 6);
        k.summary.rate = optionalNumber(st, 7);
        all[st.string(0)] = k;
    }
    return all;
}

void writeSensorSummary(Database& db, const QString& id, const QString& inputs, const SensorSummary& summary) {
    // Unlike the level writers, this does not call ensureMonitoringTables, so SensorSummaries must
    // already exist.
    SqlStatement st(db,
                    upsertSql(QStringLiteral("SensorSummaries"),
                              {QStringLiteral("InstrumentID"), QStringLiteral("Inputs"), QStringLiteral("ReadingCount"),
                               QStringLiteral("LatestDate"), QStringLiteral("LatestPlotted"), QStringLiteral("MaxDisp"),
                               QStringLiteral("MaxLoad"), QStringLiteral("Rate")}));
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

void forgetSensorSummary(Database& db, const QString& id) {
    // Without the table there is nothing to forget, and no table is made.
    if (!db.tableExists(QStringLiteral("SensorSummaries")))
        return;
    SqlStatement st(db, "DELETE FROM SensorSummaries WHERE InstrumentID = ?");
    st.bind(1, id.toStdString());
    st.exec();
}

}  // namespace rv
