// The preparation passes after a pass over the same inputs recompute only
// the readings changed since: the values stored must stay exactly those of a
// pass over every reading, whatever happened in between.

#include "calc/CalcReltoRoof.h"
#include "calc/GraphPasses.h"
#include "logger/LoggerAppend.h"
#include "logger/LoggerFile.h"
#include "store/FileDatabase.h"
#include "store/KeptReadings.h"
#include "store/PassState.h"
#include "store/ReadingTable.h"
#include "store/RunRecordsets.h"
#include "support/TestEnv.h"

#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace rv;
using rv::test::TestEnv;

namespace {

const QString kId = QStringLiteral("260361002");

// One database whose passes either follow the changes (incremental) or
// always start afresh (every reading recomputed).
struct Side {
    explicit Side(bool everyReading) : full(everyReading) {
        env.useDemoDatabase();
        env.connect();
        showSensor();
    }
    Database& db() { return *env.state->DBConnection; }
    // The sensor as the window shows it: its record, channels and anchors.
    void showSensor() {
        AppState& s = *env.state;
        openSensorRecordset(s, kId);
        SetSensorType(s, s.SensorsRS.Field(QStringLiteral("SensorType")).toString());
        CalcReltoRoof(s);
    }
    // Opening graph tab \"tab\"; the number of rows the database changed.
    int open(int tab) {
        if (full)
            forgetPassState(db(), kId);
        const int before = db().totalChanges();
        EXPECT_EQ(PrepareGraphData(*env.state, tab), GraphReadiness::Ready);
        return db().totalChanges() - before;
    }
    // Every computed value of every reading, in table order (NaN for null).
    std::vector<std::vector<std::optional<double>>> computed() {
        SqlStatement st(db(), "SELECT _rowid_, zero1, zero2, zero3, zero4, zero5, zero6, zero7, zero8, zero9, "
                              "zero10, NumTemp, Disp1, Disp2, Disp3, Disp4, Disp5, Stretch1, Stretch2, "
                              "Stretch3, Stretch4, Stretch5, Load1, Load2, Load3, Load4, Load5 "
                              "FROM \"260361002\" ORDER BY _rowid_");
        std::vector<std::vector<std::optional<double>>> rows;
        while (st.step()) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < st.columnCount(); ++c)
                row.push_back(st.isNull(c) ? std::nullopt : std::optional(st.number(c)));
        }
        return rows;
    }
    bool full;
    TestEnv env;
};

// The program's writers, as the window and the import use them.
void editReading(Database& db, const char* readingDate, const QStringList& columns, const QStringList& values) {
    SqlStatement find(db, "SELECT _rowid_ FROM \"260361002\" WHERE ReadingDate = ?");
    find.bind(1, readingDate);
    ASSERT_TRUE(find.step()) << readingDate;
    const std::int64_t rowid = find.integer(0);
    DatasheetRowUpdate update(db, kId, columns);
    int k = 1;
    for (const QString& v : values)
        update.bind(k++, v.toStdString());
    update.bind(k, rowid);
    EXPECT_EQ(update.exec(), 1);
}

void importLines(Database& db, const QString& folder, const QByteArray& lines) {
    const QString path = folder + QStringLiteral("/lines.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines);
    f.close();
    const LoggerTable rows = readLoggerFile(path);
    const std::vector<char> marks(static_cast<std::size_t>(rows.rowCount()), 1);
    EXPECT_EQ(appendLoggerRows(db, kId, rows, marks, DateLayout::YearMonthDay, LoggerFieldsWritten{true, 5}).appended,
              rows.rowCount());
}

// The first difference between two sets of stored values, or nothing.
using Values = std::vector<std::vector<std::optional<double>>>;
std::string firstDifference(const Values& a, const Values& b) {
    if (a.size() != b.size())
        return "the tables hold " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " readings";
    for (std::size_t r = 0; r < a.size(); ++r)
        for (std::size_t c = 0; c < a[r].size(); ++c)
            if (a[r][c] != b[r][c])
                return "reading " + std::to_string(r) + ", column " + std::to_string(c) + ": " +
                       (a[r][c] ? std::to_string(*a[r][c]) : "null") + " against " +
                       (b[r][c] ? std::to_string(*b[r][c]) : "null");
    return {};
}

// Whether the readings a pass over every reading kept for the time graph
// are those the graph would read from the database (checked when kept).
bool keptAsStored(Side& side, bool loads, const char* what) {
    const QStringList columns = timeChartColumns(std::clamp(side.env.state->profile.ChannelCount, 0, 5), loads);
    const auto kept = keptPlottedRows(side.db(), kId, QStringLiteral("Plottemporal"), columns, 0);
    if (!kept)
        return false;
    const PlottedRows read = readPlottedRows(side.db(), kId, QStringLiteral("Plottemporal"), columns);
    const auto same = [](const QVector<double>& a, const QVector<double>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
    };
    EXPECT_TRUE(same(kept->seconds, read.seconds)) << what;
    EXPECT_EQ(kept->dates, read.dates) << what;
    EXPECT_EQ(kept->columns.size(), read.columns.size()) << what;
    for (std::size_t c = 0; c < std::min(kept->columns.size(), read.columns.size()); ++c)
        EXPECT_TRUE(same(kept->columns[c], read.columns[c]))
            << what << ", " << columns[static_cast<qsizetype>(c)].toStdString();
    return true;
}

TEST(IncrementalPasses, StoreExactlyWhatAPassOverEveryReadingStores) {
    Side changes(false);
    Side fresh(true);
    // Each step is done on both databases by the program's own writers, then
    // a graph tab is opened on both and every stored value compared.
    const std::vector<std::pair<const char*, std::function<void(Side&)>>> steps = {
        {"first opening", [](Side&) {}},
        {"readings imported",
         [](Side& side) {
             importLines(side.db(), side.env.dataFolder(),
                         "2026/12/01 08:00:00,SLUG07,61,001,19.5,12.40,15.95,19.50,23.00,26.70,0.000\n"
                         "2026/12/02 08:00:00,SLUG07,61,001,19.6,12.41,15.97,19.53,23.04,26.72,0.000\n");
         }},
        {"a reading edited",
         [](Side& side) {
             editReading(side.db(), "2026/08/01", {QStringLiteral("Channel2")}, {QStringLiteral("16.10")});
         }},
        {"a channel that is not a number",
         [](Side& side) {
             editReading(side.db(), "2026/09/01", {QStringLiteral("Channel3")}, {QStringLiteral("abc")});
         }},
        {"readings deleted",
         [](Side& side) { deleteReadingsBetween(side.db(), kId, QDate(2026, 10, 1), QDate(2026, 10, 10)); }},
        {"the selection changed",
         [](Side& side) {
             editReading(side.db(), "2026/07/01", {QStringLiteral("Plottemporal")}, {QStringLiteral("0")});
             editReading(side.db(), "2026/10/20", {QStringLiteral("Plottemporal")}, {QStringLiteral("1")});
         }},
        {"a new reading whose channel is not a number stops the pass",
         [](Side& side) {
             importLines(side.db(), side.env.dataFolder(),
                         "2026/12/03 08:00:00,SLUG07,61,001,19.7,12.42,15.99,19.55,23.06,26.74,0.000\n"
                         "2026/12/04 08:00:00,SLUG07,61,001,19.8,12.43,16.01,19.57,23.08,26.76,0.000\n");
             editReading(side.db(), "2026/12/03", {QStringLiteral("Channel2")}, {QStringLiteral("abc")});
         }},
        {"readings after the stop",
         [](Side& side) {
             importLines(side.db(), side.env.dataFolder(),
                         "2026/12/05 08:00:00,SLUG07,61,001,19.9,12.44,16.03,19.59,23.10,26.78,0.000\n");
         }},
        {"the stopping reading corrected",
         [](Side& side) {
             editReading(side.db(), "2026/12/03", {QStringLiteral("Channel2")}, {QStringLiteral("15.99")});
         }},
        {"the geometry and E changed",
         [](Side& side) {
             side.db().exec("UPDATE Sensors SET NodeLocation2 = '0.90', Eval = '200' WHERE InstrumentID = '260361002'");
             side.showSensor();
         }},
        {"a reading before the reference",
         [](Side& side) {
             importLines(side.db(), side.env.dataFolder(),
                         "2026/06/01 08:00:00,SLUG07,61,001,17.0,11.90,15.40,18.90,22.40,25.90,0.000\n");
         }},
        {"the reference deleted",
         [](Side& side) { deleteReadingsBetween(side.db(), kId, QDate(2026, 6, 1), QDate(2026, 6, 1)); }},
        {"the other graph opened", [](Side& side) { side.open(4); }},
    };
    int keptPlottedAfterEveryStep = 0;
    for (const auto& [what, step] : steps) {
        step(changes);
        step(fresh);
        changes.open(5);
        fresh.open(5);
        // A pass over every reading that went to the end keeps what the graph draws.
        keptPlottedAfterEveryStep += keptAsStored(fresh, true, what) ? 1 : 0;
        const Values a = changes.computed();
        ASSERT_EQ(firstDifference(a, fresh.computed()), std::string()) << what;
        // Opened again with nothing changed: nothing is written.
        EXPECT_EQ(changes.open(5), 0) << what;
        EXPECT_EQ(firstDifference(changes.computed(), a), std::string()) << what;
    }
    // Every pass but the two stopped by a channel that is not a number kept them.
    EXPECT_EQ(keptPlottedAfterEveryStep, static_cast<int>(steps.size()) - 2);
    fresh.open(3);
    EXPECT_TRUE(keptAsStored(fresh, false, "displacements"));
}

TEST(IncrementalPasses, OnlyTheChangedReadingsAreWritten) {
    Side side(false);
    ASSERT_GT(side.open(3), 100);  // the first opening computes every plotted reading
    importLines(side.db(), side.env.dataFolder(),
                "2026/12/01 08:00:00,SLUG07,61,001,19.5,12.40,15.95,19.50,23.00,26.70,0.000\n"
                "2026/12/02 08:00:00,SLUG07,61,001,19.6,12.41,15.97,19.53,23.04,26.72,0.000\n");
    // The two readings, and the kept state of the pass.
    EXPECT_EQ(side.open(3), 3);
    EXPECT_EQ(side.open(3), 0);
    // Another pass (the loads) over the same readings computes them all again.
    EXPECT_GT(side.open(5), 100);
}

}  // namespace
