// Watching the site: trigger levels, the kept summaries of the sensors'
// readings, the status of every sensor and the upgrade of an older database.

#include "calc/Overview.h"
#include "overview/OverviewModel.h"
#include "overview/SiteOverview.h"
#include "overview/frmCompare.h"
#include "sensors/SensorNavigation.h"
#include "store/Delivery.h"
#include "store/Monitoring.h"
#include "store/NumberFormat.h"
#include "store/ReadingTable.h"
#include "store/RunRecordsets.h"
#include "store/Schema.h"
#include "support/WindowTest.h"
#include "ui_frmCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace rv;
using rv::test::TestEnv;
using rv::test::WindowTest;

namespace {

// The fixed clock of the tests reads 2015-06-30.
const QDate kToday(2015, 6, 30);

// A reading whose channels 1–4 read 10 and channel 5 reads 10 + \"ring\": with
// the head at the collar every anchor and the welded ring then moved \"ring\" mm
// since a reference of all 10.
DemoReading reading(const QDate& day, double ring, bool plotted = true) {
    DemoReading r;
    r.at = QDateTime(day, QTime(8, 0));
    r.temperature = 20;
    for (double& c : r.channels)
        c = 10;
    r.channels[4] = 10 + ring;
    r.plotTemporal = plotted;
    return r;
}

void addSensor(Database& db, const QString& id, const std::vector<DemoReading>& readings, bool destroyed = false) {
    insertSensor(db, id, QStringLiteral("Level 1040"), QStringLiteral("Drift 12"), QStringLiteral("SS47"), true,
                 QDate(2015, 5, 1), destroyed);
    createReadingTable(db, id);
    insertReadings(db, id, readings);
}

TEST(TriggerLevels, ASensorsOwnLevelsStandBeforeTheSitesOneByOne) {
    TestEnv env;
    auto db = env.open();
    // A delivered database has the tables, with the site's interval of 7 days.
    EXPECT_EQ(readSiteLevels(*db).interval, 7.0);
    TriggerLevels site;
    site.alertDisp = 2;
    site.alarmDisp = 5;
    site.alertLoad = 50;
    site.interval = 14;
    writeSiteLevels(*db, site);
    TriggerLevels own;
    own.alarmDisp = 4;
    own.alarmLoad = 80;
    writeSensorLevels(*db, QStringLiteral("150361001"), own);

    EXPECT_EQ(readSiteLevels(*db), site);
    EXPECT_EQ(readSensorLevels(*db, QStringLiteral("150361001")), own);
    const TriggerLevels in = effectiveLevels(own, site);
    EXPECT_EQ(in.alertDisp, 2.0);
    EXPECT_EQ(in.alarmDisp, 4.0);
    EXPECT_EQ(in.alertLoad, 50.0);
    EXPECT_EQ(in.alarmLoad, 80.0);
    EXPECT_EQ(in.interval, 14.0);
    // Without any interval the site's default of 7 days holds.
    EXPECT_EQ(effectiveLevels({}, {}).interval, 7.0);

    // Levels all emptied: the sensor has no row of its own any more.
    writeSensorLevels(*db, QStringLiteral("150361001"), {});
    EXPECT_TRUE(readAllSensorLevels(*db).empty());
}

TEST(Overview, EveryStatusFromTheLatestReadingTheLevelsAndTheClock) {
    TestEnv env;
    {
        auto db = env.open();
        const QDate d(2015, 6, 1);
        // The levels are crossed by an earlier reading only: the sensor is OK.
        addSensor(*db, QStringLiteral("150361001"),
                  {reading(d, 0), reading(d.addDays(20), 9), reading(d.addDays(28), 1)});
        addSensor(*db, QStringLiteral("150361002"), {reading(d, 0), reading(d.addDays(28), 3)});        // alert
        addSensor(*db, QStringLiteral("150361003"), {reading(d, 0), reading(d.addDays(28), -6)});       // alarm
        addSensor(*db, QStringLiteral("150361004"), {reading(d, 0), reading(d.addDays(10), 1)});        // overdue
        addSensor(*db, QStringLiteral("150361005"), {reading(d, 0), reading(d.addDays(10), 9)}, true);  // destroyed
        addSensor(*db, QStringLiteral("150361006"), {});                                                // no readings
        // An unplotted latest reading counts for the date, not for the values.
        addSensor(*db, QStringLiteral("150361007"),
                  {reading(d, 0), reading(d.addDays(27), 1), reading(d.addDays(29), 8, false)});
        TriggerLevels site;
        site.alertDisp = 2;
        site.alarmDisp = 5;
        writeSiteLevels(*db, site);
    }
    env.connect();
    openRunRecordsets(*env.state, SensorOrder::LowestFirst);
    const auto rows = loadOverview(*env.state, kToday);
    ASSERT_EQ(rows.size(), 7U);
    const std::vector<std::pair<SensorStatus, std::optional<double>>> expected = {
        {SensorStatus::OK, 1.0},      {SensorStatus::Alert, 3.0},     {SensorStatus::Alarm, -6.0},
        {SensorStatus::Overdue, 1.0}, {SensorStatus::Destroyed, 9.0}, {SensorStatus::NoReadings, std::nullopt},
        {SensorStatus::OK, 1.0}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id.toStdString());
        EXPECT_EQ(rows[i].status, expected[i].first) << statusText(rows[i].status).toStdString();
        ASSERT_EQ(rows[i].summary.maxDisp.has_value(), expected[i].second.has_value());
        if (expected[i].second) {
            EXPECT_NEAR(*rows[i].summary.maxDisp, *expected[i].second, 1e-9);
        }
    }
    EXPECT_EQ(rows[3].daysSince, 19);
    EXPECT_EQ(rows[5].daysSince, std::nullopt);
    EXPECT_EQ(rows[6].summary.readings, 3);
    EXPECT_EQ(rows[6].daysSince, 0);
    // The rate: 1 mm over the 8 days from 2015-06-21 to 2015-06-29, of which
    // the last 7 days hold only the latest plotted reading.
    EXPECT_FALSE(rows[0].summary.rate.has_value());
    // SS47, E 205 and the delivered geometry give loads.
    EXPECT_TRUE(rows[1].summary.maxLoad.has_value());
}

TEST(Overview, AKeptSummaryIsUsedUntilTheSensorsReadingsOrBoltChange) {
    TestEnv env;
    const QString id = QStringLiteral("150361001");
    const QDate d(2015, 6, 20);
    {
        auto db = env.open();
        addSensor(*db, id, {reading(d, 0), reading(d.addDays(5), 1), reading(d.addDays(8), 4)});
    }
    env.connect();
    openRunRecordsets(*env.state, SensorOrder::LowestFirst);
    auto rows = loadOverview(*env.state, kToday);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_NEAR(*rows[0].summary.rate, 1.0, 1e-9);  // 1 → 4 mm in the 3 days from 2015-06-25
    auto db = env.open();
    ASSERT_EQ(readSensorSummaries(*db).count(id), 1U);

    // A kept summary stands for the readings: one made up here is shown as kept.
    {
        SqlStatement st(*db, "UPDATE SensorSummaries SET MaxDisp = 42 WHERE InstrumentID = '150361001'");
        st.exec();
    }
    rows = loadOverview(*env.state, kToday);
    EXPECT_EQ(rows[0].summary.maxDisp, 42.0);
    // Deleting readings forgets it: the summary is computed again.
    deleteReadingsBetween(*db, id, d.addDays(8), d.addDays(8));
    rows = loadOverview(*env.state, kToday);
    EXPECT_NEAR(*rows[0].summary.maxDisp, 1.0, 1e-9);
    // So does another bolt (the head at the toe reads the same channels otherwise).
    {
        SqlStatement st(*db, "UPDATE Sensors SET HeadLocation = 0");
        st.exec();
    }
    openRunRecordsets(*env.state, SensorOrder::LowestFirst);
    rows = loadOverview(*env.state, kToday);
    EXPECT_FALSE(rows[0].headAtCollar);
    EXPECT_NEAR(*rows[0].summary.maxDisp, 1.0, 1e-9);  // anchor 5's own zero reading
}

class OverviewWindow : public WindowTest {};

TEST_F(OverviewWindow, AnOlderDatabaseGetsTheNewTablesAndKeepsEveryOtherRow) {
    env.useDemoDatabase();
    QStringList before;
    {
        auto db = env.open();
        for (const char* table : {"TriggerLevels", "SiteLevels", "SensorSummaries"})
            db->exec(std::string("DROP TABLE IF EXISTS ") + table);
        for (const QString& table : db->userTables())
            before << table + QStringLiteral(": ") + dump(table).join(QLatin1Char('\n'));
    }
    start();
    auto db = env.open();
    for (const char* table : {"TriggerLevels", "SiteLevels", "SensorSummaries"})
        EXPECT_TRUE(db->tableExists(QLatin1String(table))) << table;
    QStringList after;
    for (const QString& table : db->userTables())
        if (!QStringList{kTriggerLevelsTable, kSiteLevelsTable, kSensorSummaryTable}.contains(table))
            after << table + QStringLiteral(": ") + dump(table).join(QLatin1Char('\n'));
    EXPECT_EQ(after, before);
    EXPECT_EQ(readSiteLevels(*db).interval, 7.0);
}

TEST_F(OverviewWindow, TheSummaryHoldsWhatTheGraphTabsStoreForTheLatestReading) {
    env.useDemoDatabase();
    start();
    const auto rows = loadOverview(*env.state, env.clock.today());
    // Each demonstration sensor's load tab runs its pass; the largest stored
    // displacement and load of its latest plotted reading are the summary's.
    for (const OverviewRow& row : rows) {
        SCOPED_TRACE(row.id.toStdString());
        // The sensor chosen in the selector, as a user would.
        ui->cboSensors->setEditText(row.id);
        window->navigation().cboSensors_Click();
        ASSERT_EQ(ui->txtSensor->text(), row.id);
        ui->SSTab1->setCurrentIndex(3);  // displacements
        ui->SSTab1->setCurrentIndex(5);  // loads
        ui->SSTab1->setCurrentIndex(0);
        auto db = env.open();
        SqlStatement st(*db, ("SELECT Disp1, Disp2, Disp3, Disp4, Disp5, zero5, Load1, Load2, Load3, Load4, "
                              "Load5 FROM \"" +
                              row.id.toStdString() + "\" WHERE Plottemporal = True ORDER BY FullDate DESC LIMIT 1"));
        ASSERT_TRUE(st.step());
        double disp = 0, load = 0;
        for (int c = 0; c < 5; ++c)
            if (std::fabs(st.number(c)) > std::fabs(disp))
                disp = st.number(c);
        if (row.headAtCollar && std::fabs(st.number(5)) > std::fabs(disp))
            disp = st.number(5);
        for (int c = 6; c < 11; ++c)
            if (std::fabs(st.number(c)) > std::fabs(load))
                load = st.number(c);
        ASSERT_TRUE(row.summary.maxDisp.has_value());
        ASSERT_TRUE(row.summary.maxLoad.has_value());
        EXPECT_NEAR(*row.summary.maxDisp, disp, 1e-9);
        EXPECT_NEAR(*row.summary.maxLoad, load, 1e-6);
    }
}

}  // namespace

namespace {

class OverviewTabTest : public WindowTest {
protected:
    QString readSensorValue(const QString& id, const QString& column) const { return stored(id, column).toString(); }
    template <class T> T* control(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The instrument IDs of the rows shown, top to bottom.
    QStringList shownIds() const {
        auto* view = control<QTableView>("grdOverview");
        QStringList ids;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            ids << view->model()->index(r, OverviewModel::Id).data().toString();
        return ids;
    }
};

TEST_F(OverviewTabTest, ShowsEverySensorFiltersSearchesAndOpensTheGraphOfADoubleClickedOne) {
    env.useDemoDatabase();
    {
        auto db = env.open();
        TriggerLevels site;
        site.alertDisp = 0.5;
        site.alarmDisp = 1.0;
        writeSiteLevels(*db, site);
    }
    start();
    show();
    clickTab(8);
    ASSERT_EQ(ui->SSTab1->currentIndex(), 8);
    const QStringList all = shownIds();
    EXPECT_EQ(all.size(), 4);

    // Searching on the level keeps the sensors of that level only.
    typeInto(control<QLineEdit>("txtSearch"), QStringLiteral("1040"));
    const QStringList found = shownIds();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_LT(found.size(), all.size());
    for (const QString& id : found)
        EXPECT_EQ(readSensorValue(id, QStringLiteral("Level")), QStringLiteral("Level 1040"));
    typeInto(control<QLineEdit>("txtSearch"), QString());
    EXPECT_EQ(shownIds().size(), 4);

    // The status filter shows one status at a time.
    auto* status = control<QComboBox>("cboStatus");
    status->setCurrentIndex(status->findText(QStringLiteral("Destroyed")));
    EXPECT_EQ(shownIds().size(), 1);
    for (const QString& id : shownIds())
        EXPECT_EQ(readSensorValue(id, QStringLiteral("Destroyed")), QStringLiteral("Yes"));
    status->setCurrentIndex(0);

    // A double-click makes the sensor current and opens its Disp v Time graph.
    auto* view = control<QTableView>("grdOverview");
    const int row = 2;
    const QString chosen = view->model()->index(row, OverviewModel::Id).data().toString();
    const QRect cell = view->visualRect(view->model()->index(row, OverviewModel::Level));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(ui->txtSensor->text(), chosen);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 3);
}

TEST_F(OverviewTabTest, TheExportWritesTheRowsShownAsAWorkbookAndCommaSeparatedText) {
    env.useDemoDatabase();
    start();
    ui->SSTab1->setCurrentIndex(8);
    typeInto(control<QLineEdit>("txtSearch"), QStringLiteral("260361001"));
    control<QPushButton>("cmdOverviewExport")->click();
    const QString csv = env.dataFolder() + QStringLiteral("/Overview.csv");
    ASSERT_TRUE(QFileInfo::exists(env.dataFolder() + QStringLiteral("/Overview.xlsx")));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Status,Instrument ID,Level,Location,Borehole,Head,Readings,")));
    const QStringList fields = lines[1].split(QLatin1Char(','));
    EXPECT_EQ(fields[OverviewModel::Id], QStringLiteral("260361001"));
    // Numbers with a point whatever the regional settings; the largest
    // displacement is the summary's.
    const auto rows = loadOverview(*env.state, env.clock.today());
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [](const OverviewRow& r) { return r.id == QStringLiteral("260361001"); });
    ASSERT_NE(it, rows.end());
    EXPECT_EQ(fields[OverviewModel::MaxDisp], QString::number(*it->summary.maxDisp, 'f', 2));
    EXPECT_EQ(fields[OverviewModel::Readings], QString::number(it->summary.readings));
    EXPECT_EQ(env.prompts.texts().size(), 1);  // where the files are
}

}  // namespace

namespace {

class LevelsTest : public OverviewTabTest {
protected:
    QLineEdit* box(const char* name) const { return control<QLineEdit>(name); }
};

TEST_F(LevelsTest, ASensorsLevelsAreTypedOnTheInstallationTabAndStoredWithItsRecord) {
    env.useDemoDatabase();
    start();
    show();
    clickTab(1);
    const QString id = ui->txtSensor->text();
    typeInto(box("txtAlertDisp"), QStringLiteral("1.5"));
    typeInto(box("txtAlarmDisp"), QStringLiteral("3"));
    typeInto(box("txtReadingInterval"), QStringLiteral("14"));
    clickTab(0);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 0);
    auto db = env.open();
    TriggerLevels expected;
    expected.alertDisp = 1.5;
    expected.alarmDisp = 3;
    expected.interval = 14;
    EXPECT_EQ(readSensorLevels(*db, id), expected);
    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();

    // A level that is not a number, or an alarm below the alert, is refused:
    // the user stays on the tab with the box to correct, nothing of the
    // levels is stored (the rest of the record is).
    const std::vector<std::tuple<const char*, QString, QString>> refused = {
        {"txtAlertLoad", QStringLiteral("abc"), QStringLiteral("The alert load \"abc\" is not a number.")},
        {"txtAlarmDisp", QStringLiteral("1"),
         QStringLiteral("The alarm displacement (1 mm) is below the alert "
                        "displacement (1.5 mm).")},
        {"txtReadingInterval", QStringLiteral("0"), QStringLiteral("The reading interval must be more than 0 days.")}};
    for (const auto& [name, text, message] : refused) {
        SCOPED_TRACE(name);
        clickTab(1);
        env.prompts.clear();
        const QString before = box(name)->text();
        typeInto(box("txtLevel"), QStringLiteral("Level 9"));
        typeInto(box(name), text);
        clickTab(0);
        EXPECT_EQ(ui->SSTab1->currentIndex(), 1);
        ASSERT_EQ(env.prompts.calls().size(), 1U);
        EXPECT_TRUE(env.prompts.calls()[0].text.contains(message)) << env.prompts.calls()[0].text.toStdString();
        EXPECT_EQ(readSensorLevels(*db, id), expected);
        EXPECT_EQ(stored(id, QStringLiteral("Level")).toString(), QStringLiteral("Level 9"));
        EXPECT_TRUE(box(name)->hasFocus());
        typeInto(box(name), before);  // put right again
        clickTab(0);
        EXPECT_EQ(ui->SSTab1->currentIndex(), 0);
    }
}

TEST_F(LevelsTest, TheSitesLevelsAreTypedOnTheUtilitiesTabAndStandForSensorsWithoutTheirOwn) {
    env.useDemoDatabase();
    start();
    show();
    clickTab(7);
    EXPECT_EQ(box("txtSiteReadingInterval")->text(), QStringLiteral("7"));
    typeInto(box("txtSiteAlertDisp"), QStringLiteral("0,5x"));
    click(control<QPushButton>("cmdSaveSiteLevels"));
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(
        env.prompts.calls()[0].text.startsWith(QStringLiteral("The alert displacement \"0,5x\" is not a number.")));
    auto db = env.open();
    EXPECT_FALSE(readSiteLevels(*db).alertDisp.has_value());

    env.prompts.clear();
    typeInto(box("txtSiteAlertDisp"), QStringLiteral("0.5"));
    typeInto(box("txtSiteAlarmDisp"), QStringLiteral("1.5"));
    click(control<QPushButton>("cmdSaveSiteLevels"));
    EXPECT_TRUE(env.prompts.calls().empty());
    EXPECT_EQ(readSiteLevels(*db).alertDisp, 0.5);
    EXPECT_EQ(readSiteLevels(*db).alarmDisp, 1.5);
    // A sensor without levels of its own shows the site's, greyed, and is
    // judged by them in the overview.
    clickTab(1);
    EXPECT_TRUE(box("txtAlertDisp")->text().isEmpty());
    EXPECT_EQ(box("txtAlertDisp")->placeholderText(), QStringLiteral("0.5"));
    clickTab(8);
    const auto rows = loadOverview(*env.state, env.clock.today());
    for (const OverviewRow& row : rows)
        EXPECT_EQ(row.levels.alertDisp, 0.5) << row.id.toStdString();
}

}  // namespace

namespace {

QStringList levelNames(QCustomPlot* chart) {
    QStringList names;
    for (int i = 0; i < chart->plottableCount(); ++i)
        if (chart->plottable(i)->name().contains(QStringLiteral("Al")) &&
            chart->legend->hasItemWithPlottable(chart->plottable(i)))
            names << chart->plottable(i)->name();
    return names;
}

TEST_F(LevelsTest, TheGraphsDrawTheLevelsWhenShownAndFitTheScaleToThem) {
    env.useDemoDatabase();
    {
        auto db = env.open();
        TriggerLevels site;
        site.alertDisp = 8;
        site.alarmDisp = 12;
        site.alertLoad = 150;
        writeSiteLevels(*db, site);
    }
    start();
    show();
    clickTab(3);
    ASSERT_EQ(ui->SSTab1->currentIndex(), 3);
    auto* shown = control<QCheckBox>("chkShowLevels");
    EXPECT_TRUE(shown->isChecked());  // the sensor has levels (the site's)
    const QLocale here;
    EXPECT_EQ(levelNames(ui->ChartT),
              (QStringList{QStringLiteral("Alert ") + here.toString(8.0, 'f', 2) + QStringLiteral(" mm"),
                           QStringLiteral("Alarm ") + here.toString(12.0, 'f', 2) + QStringLiteral(" mm")}));
    EXPECT_GT(ui->ChartT->yAxis->range().upper, 12.0);
    // The load tab draws the load levels.
    clickTab(5);
    EXPECT_EQ(levelNames(ui->ChartLVT),
              QStringList{QStringLiteral("Alert ") + here.toString(150.0, 'f', 1) + QStringLiteral(" kN")});
    EXPECT_GT(ui->ChartLVT->yAxis->range().upper, 150.0);

    // Unticked, the levels go and the scale follows the readings alone.
    click(shown);
    EXPECT_TRUE(levelNames(ui->ChartLVT).isEmpty());
    EXPECT_LT(ui->ChartLVT->yAxis->range().upper, 150.0);
}

}  // namespace

namespace {

TEST_F(LevelsTest, TheRateOptionDrawsTheChangePerDayBetweenConsecutiveReadings) {
    env.useDemoDatabase();
    {
        auto db = env.open();
        TriggerLevels site;
        site.alertDisp = 8;
        writeSiteLevels(*db, site);
    }
    start();
    show();
    clickTab(3);
    ASSERT_EQ(ui->SSTab1->currentIndex(), 3);
    QCPGraph* anchor = ui->ChartT->graph(2);  // (the first sensor has its head at the toe: no welded ring)
    ASSERT_GT(anchor->dataCount(), 3);
    std::vector<std::pair<double, double>> displacement;
    for (auto it = anchor->data()->constBegin(); it != anchor->data()->constEnd(); ++it)
        displacement.emplace_back(it->key, it->value);

    click(control<QCheckBox>("chkRate"));
    EXPECT_EQ(ui->ChartT->yAxis->label(), QStringLiteral("Displacement rate (mm/day)"));
    ASSERT_EQ(anchor->dataCount(), static_cast<int>(displacement.size()));
    for (int i = 1; i < 4; ++i) {
        const auto [t0, d0] = displacement[static_cast<std::size_t>(i - 1)];
        const auto [t1, d1] = displacement[static_cast<std::size_t>(i)];
        EXPECT_NEAR((anchor->data()->constBegin() + i)->value, (d1 - d0) / ((t1 - t0) / 86400.0), 1e-9);
    }
    EXPECT_TRUE(levelNames(ui->ChartT).isEmpty());  // levels are displacements, not rates

    click(control<QCheckBox>("chkRate"));
    EXPECT_EQ(ui->ChartT->yAxis->label(), QStringLiteral("Displacement (mm)"));
    EXPECT_EQ((anchor->data()->constBegin() + 1)->value, displacement[1].second);
}

}  // namespace

namespace {

TEST_F(OverviewTabTest, CompareDrawsTheLargestDisplacementOfTheSelectedSensorsAgainstTime) {
    env.useDemoDatabase();
    start();
    show();
    clickTab(8);
    auto* view = control<QTableView>("grdOverview");
    // Nothing selected: the user is told what to do.
    click(control<QPushButton>("cmdCompare"));
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(QStringLiteral("Select the sensors to compare")));
    env.prompts.clear();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(view->model()->index(2, 1)).center());
    click(control<QPushButton>("cmdCompare"));
    EXPECT_TRUE(env.prompts.calls().empty());
    frmCompare* compare = window->overview().compareWindow();
    ASSERT_NE(compare, nullptr);
    QCustomPlot* chart = compare->ui()->chtCompare;
    ASSERT_EQ(chart->graphCount(), 2);
    const auto rows = loadOverview(*env.state, env.clock.today());
    for (int g = 0; g < 2; ++g) {
        const QString id = view->model()->index(g == 0 ? 0 : 2, OverviewModel::Id).data().toString();
        EXPECT_EQ(chart->graph(g)->name(), id);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const OverviewRow& r) { return r.id == id; });
        ASSERT_NE(row, rows.end());
        ASSERT_GT(chart->graph(g)->dataCount(), 1);
        // The last point is the latest plotted reading's largest displacement.
        EXPECT_NEAR((chart->graph(g)->data()->constEnd() - 1)->value, *row->summary.maxDisp, 1e-9);
    }
}

}  // namespace

namespace {

TEST_F(OverviewTabTest, AReadingTypedOnTheReadingsTabChangesTheSensorsRowAtOnce) {
    env.useDemoDatabase();
    start();
    show();
    const QString id = ui->txtSensor->text();
    auto maxDispOf = [&] {
        auto* view = control<QTableView>("grdOverview");
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, OverviewModel::Id).data().toString() == id)
                return view->model()->index(r, OverviewModel::MaxDisp).data(OverviewModel::SortRole).toDouble();
        return -1.0;
    };
    clickTab(8);
    const double before = maxDispOf();
    ASSERT_GT(before, 0.0);
    ASSERT_LT(before, 50.0);
    // The Readings tab opens on the latest reading; its anchor 5 moves 60 mm.
    clickTab(2);
    const double channel = parseNumber(ui->txtChannel_5->text()).value_or(0);
    typeInto(ui->txtChannel_5, QString::number(channel + 60.0, 'f', 2));
    clickTab(8);
    EXPECT_GT(maxDispOf(), 50.0);
}

}  // namespace
