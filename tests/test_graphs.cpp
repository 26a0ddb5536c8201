// Graphs: the scale rules, the preparation passes and the four charts as the
// graph tabs draw them, the chart pictures and the tips.

#include "calc/GraphPasses.h"
#include "graphs/AxisTicks.h"
#include "graphs/ChartTemplates.h"
#include "graphs/Graphs.h"
#include "graphs/ScaleRules.h"
#include "readings/ReadingRules.h"
#include "store/SqlStatement.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTest>

#include <qcustomplot.h>

#include <cmath>

using namespace rv;
using rv::test::WindowTest;

namespace {

const QString kId = QStringLiteral("150361001");

class GraphTabsTest : public WindowTest {
protected:
    struct Reading {
        QDateTime at;
        std::array<const char*, 5> channels;
        bool temporal = true;
        bool spatial = true;
        const char* temperature = "20.0";
    };
    void arrange(const std::vector<Reading>& readings, bool collar = true, const char* size = "SS39") {
        env.addSensor(kId);
        auto db = env.open();
        SqlStatement sensor(*db, "UPDATE Sensors SET HeadLocation = ?, Xarea = ?, Recess = 0.3, "
                                 "NodeLocation1 = '0.5', NodeLocation2 = '1.0', NodeLocation3 = '1.5', "
                                 "NodeLocation4 = '2.0', NodeLocation5 = '2.4', LengthofCable = '2.40'");
        sensor.bind(1, collar ? 1 : 0);
        sensor.bind(2, size);
        sensor.exec();
        Transaction tx(*db);
        SqlStatement ins(*db, "INSERT INTO \"150361001\" (DateTimeKey, ReadingDate, ReadingTime, FullDate, "
                              "ChannelT, Channel1, Channel2, Channel3, Channel4, Channel5, Plottemporal, "
                              "PlotSpatial) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Reading& r : readings) {
            ins.reset();
            ins.bind(1, readingKey(kId, r.at).toStdString());
            ins.bind(2, readingDateText(r.at.date()).toStdString());
            ins.bind(3, readingTimeText(r.at.time()).toStdString());
            ins.bind(4, fullDateText(r.at).toStdString());
            ins.bind(5, r.temperature);
            for (int c = 0; c < 5; ++c) {
                if (r.channels[static_cast<std::size_t>(c)])
                    ins.bind(6 + c, r.channels[static_cast<std::size_t>(c)]);
                else
                    ins.bindNull(6 + c);
            }
            ins.bind(11, r.temporal ? 1 : 0);
            ins.bind(12, r.spatial ? 1 : 0);
            ins.exec();
        }
        tx.commit();
    }
    static QDateTime at(int day, int hour = 8, int minute = 0) {
        return QDateTime(QDate(2015, 6, day), QTime(hour, minute));
    }
    double stored(const QString& column, int day) const {
        auto db = env.open();
        SqlStatement st(*db, QStringLiteral("SELECT ") + db->quoted(column) +
                                 QStringLiteral(" FROM \"150361001\" WHERE ReadingDate = ?"));
        st.bind(1, QStringLiteral("2015/06/%1").arg(day, 2, 10, QLatin1Char('0')).toStdString());
        if (!st.step() || st.isNull(0))
            return std::nan("");
        return st.number(0);
    }
    // The rule's range, drawn with a little room so no point sits on the frame.
    static void expectScale(ChartView* v, double minimum, double maximum) {
        EXPECT_NEAR(v->scale().minimum, minimum, 1e-9);
        EXPECT_NEAR(v->scale().maximum, maximum, 1e-9);
        const QCPRange shown = v->chart()->yAxis->range();
        EXPECT_LT(shown.lower, minimum);
        EXPECT_GT(shown.upper, maximum);
        EXPECT_LT(shown.size(), (maximum - minimum) * 1.1);
    }
    static void expectLength(ChartView* v, double maximum) {
        EXPECT_DOUBLE_EQ(v->lengthMaximum(), maximum);
        const QCPRange shown = v->chart()->xAxis->range();
        EXPECT_LT(shown.lower, 0.0);
        EXPECT_GT(shown.upper, maximum);
        EXPECT_LT(shown.upper, maximum * 1.1);
    }
    ChartView* view(int tab) const {
        Graphs& g = window->graphs();
        return tab == 3 ? g.viewT() : tab == 4 ? g.viewS() : tab == 5 ? g.viewLVT() : g.viewLVL();
    }
    QStringList legend(int tab) const {
        QStringList names;
        ChartView* v = view(tab);
        for (int i = 0; i < v->seriesCount(); ++i)
            if (v->seriesOn(i))
                names << v->plottable(i)->name();
        return names;
    }
    std::vector<Reading> three() const {
        return {{at(1), {"12.50", "13.00", "13.50", "14.00", "14.50"}},
                {at(2), {"12.60", "13.20", "13.80", "14.20", "14.60"}},
                {at(3), {"12.75", "13.45", "14.00", "14.35", "14.80"}, true, false}};
    }
};

TEST_F(GraphTabsTest, DispVTimeIsPreparedAndDrawnAtTheCollar) {
    arrange(three());
    start();
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 3);
    EXPECT_TRUE(env.prompts.calls().empty());
    EXPECT_FALSE(ui->ChartT->isHidden());

    // The pass: zero readings relative to the first plotted reading, displacements to the deepest anchor.
    EXPECT_NEAR(stored(QStringLiteral("zero1"), 3), 0.25, 1e-9);
    EXPECT_NEAR(stored(QStringLiteral("zero5"), 3), 0.30, 1e-9);
    EXPECT_NEAR(stored(QStringLiteral("Disp1"), 3), 0.05, 1e-9);
    EXPECT_NEAR(stored(QStringLiteral("Disp5"), 3), 0.0, 1e-12);
    EXPECT_NEAR(stored(QStringLiteral("NumTemp"), 1), 20.0, 1e-12);
    EXPECT_NEAR(stored(QStringLiteral("zero2"), 1), 0.0, 1e-12);

    ChartView* t = view(3);
    EXPECT_EQ(t->title(), kId);
    EXPECT_EQ(legend(3), (QStringList{QStringLiteral("Temp (C)"), QStringLiteral("2.70 m"), QStringLiteral("2.30 m"),
                                      QStringLiteral("1.80 m"), QStringLiteral("1.30 m"), QStringLiteral("0.80 m"),
                                      QStringLiteral("Welded Ring")}));
    EXPECT_EQ(t->series(6)->dataCount(), 3);  // the welded ring plots zero5
    EXPECT_NEAR(t->series(6)->data()->at(2)->value, 0.30, 1e-9);
    EXPECT_NEAR(t->series(5)->data()->at(2)->value, 0.05, 1e-9);  // node 1 (0.80 m) is series 5
    EXPECT_FALSE(t->seriesOn(7));
    // AutoScale: the temperature of 20 is the largest value drawn; Disp3 of
    // the last reading (-0.2) has the label -2 below it.
    expectScale(t, -2.0, 22.0);
    EXPECT_EQ(ui->ChartT->xAxis->label(), QStringLiteral("Date"));  // a span of two days shows dates

    // The picture is written and opened.
    env.shell.opened.clear();
    ui->cmdTemp->click();
    EXPECT_TRUE(QFileInfo(env.dataFolder() + QStringLiteral("/Temporal.jpg")).size() > 0);
    EXPECT_EQ(env.shell.opened, QStringList{env.dataFolder() + QStringLiteral("/Temporal.jpg")});
    ui->cmdTHelp->click();
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Graphing Tips and Hints"));
    EXPECT_EQ(env.prompts.calls()[0].text.split(QStringLiteral("\r\n")).size(), 4);
}

TEST_F(GraphTabsTest, AnEngineerWhoMayOnlyReadTheServerIsToldOnceThatAGraphIsNotPrepared) {
    if (!env.onServer())
        GTEST_SKIP() << "a read-only file is prepared in a copy in memory";
    arrange(three());
    // The window logs in as a viewer of the site's database.
    const QString viewer = QStringLiteral("site_viewer");
    env.open()->exec(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; EXCEPTION WHEN duplicate_object OR "
                                    "unique_violation THEN NULL; END $$; GRANT SELECT ON ALL TABLES IN SCHEMA public "
                                    "TO %1")
                         .arg(viewer));
    QString url = env.databaseUrl();
    url.replace(QStringLiteral("//rockvisor@"), QStringLiteral("//%1@").arg(viewer));
    QFile config(env.dataFolder() + QStringLiteral("/Rockvisor.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("database = " + url.toUtf8() + '\n');
    config.close();
    env.prompts.answer(Answer::Yes);  // opened read-only
    start();
    ASSERT_TRUE(env.state->ReadOnly);

    ui->SSTab1->setCurrentIndex(3);
    ASSERT_EQ(env.prompts.texts().size(), 1);
    EXPECT_TRUE(env.prompts.texts()[0].startsWith(QStringLiteral("The graph of sensor 150361001 may not show")))
        << env.prompts.texts()[0].toStdString();
    EXPECT_TRUE(std::isnan(stored(QStringLiteral("Disp1"), 3)));  // nothing written
    ui->SSTab1->setCurrentIndex(0);
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_EQ(env.prompts.texts().size(), 1);  // told once
}

TEST_F(GraphTabsTest, OneDayShowsHoursAndTheDateAsTitle) {
    arrange({{at(30, 8), {"1", "1", "1", "1", "1"}}, {at(30, 14, 30), {"2", "2", "2", "2", "2"}}});
    start();
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_EQ(ui->ChartT->xAxis->label(), QStringLiteral("2015/06/30"));
    auto ticker = ui->ChartT->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    ASSERT_TRUE(ticker);
    EXPECT_EQ(ticker->dateTimeFormat(), QStringLiteral("HH:mm"));
}

TEST_F(GraphTabsTest, TooFewPlottedReadingsReturnToThePreviousTab) {
    std::vector<Reading> r = three();
    r[0].spatial = false;  // one spatial reading left
    arrange(r);
    start();
    ui->SSTab1->setCurrentIndex(2);
    env.prompts.clear();
    ui->SSTab1->setCurrentIndex(4);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 2);
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].text,
              QStringLiteral("You must have at least 2 readings to view the plot.\r\n\r\nIf you have at least 2 "
                             "readings in the database, ensure the Plot Spatial box on the Readings Tab is checked in "
                             "each case."));
    EXPECT_EQ(env.prompts.calls()[0].icon, Icon::Information);
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("3 of 3"));  // the Readings tab was entered again

    // Two temporal readings are enough for the time graph.
    env.prompts.clear();
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 3);
    EXPECT_TRUE(env.prompts.calls().empty());
}

TEST_F(GraphTabsTest, LoadTabsCheckTheSizeAndE) {
    arrange(three(), true, "");
    {
        auto db = env.open();
        db->exec("UPDATE Sensors SET Eval = NULL");
    }
    start();
    ui->SSTab1->setCurrentIndex(5);
    EXPECT_EQ(env.prompts.texts(),
              QStringList{QStringLiteral("Please select the VIREVOZA size from the dropdrop list on "
                                         "the 1.Identification Tab to continue")});
    EXPECT_EQ(ui->SSTab1->currentIndex(), 5);
    EXPECT_TRUE(ui->ChartLVT->isHidden());

    ui->SSTab1->setCurrentIndex(0);
    ui->cboXarea->setCurrentText(QStringLiteral("SS47"));
    // E was never entered (stored empty, shown as 0): no bolt steel has it.
    env.prompts.clear();
    ui->SSTab1->setCurrentIndex(5);
    EXPECT_EQ(env.prompts.texts(), QStringList{QStringLiteral("E parameter is not numeric, default value of 205 will "
                                                              "be used for calculations")});
    EXPECT_EQ(env.state->Xarea, 357);
    EXPECT_FLOAT_EQ(env.state->Eval, 205.0F);
    // Segment 1 of the last reading: zero1 0.25 over 800 mm → 0.00031 → × 205 × 357.
    EXPECT_NEAR(stored(QStringLiteral("Stretch1"), 3), 0.00031, 1e-12);
    EXPECT_NEAR(stored(QStringLiteral("Load1"), 3), 0.00031 * 205 * 357, 1e-9);
    EXPECT_EQ(legend(5), (QStringList{QStringLiteral("Temp (C)"), QStringLiteral("0.55"), QStringLiteral("1.05"),
                                      QStringLiteral("1.55"), QStringLiteral("2.05"), QStringLiteral("2.5")}));
    EXPECT_EQ(ui->ChartLVT->yAxis->label(), QStringLiteral("Load (kN)"));

    ui->SSTab1->setCurrentIndex(0);
    ui->txtE->setText(QStringLiteral("200"));
    ui->SSTab1->setCurrentIndex(6);
    EXPECT_FLOAT_EQ(env.state->Eval, 200.0F);
    ChartView* lvl = view(6);
    ASSERT_EQ(legend(6).size(), 2);  // two spatial readings
    QCPCurve* first = lvl->curve(1);
    ASSERT_EQ(first->dataCount(), 6);
    EXPECT_DOUBLE_EQ(first->data()->at(0)->key, 0.0);  // a flat piece from 0 to M1
    EXPECT_DOUBLE_EQ(first->data()->at(0)->value, first->data()->at(1)->value);
    EXPECT_NEAR(first->data()->at(5)->key, 2.5, 1e-6);
    expectLength(view(6), 3.0);
}

TEST_F(GraphTabsTest, AToeSensorIsDrawnFromItsOwnGeometryOnEveryTab) {
    arrange(three(), false, "SS39");
    start();
    ui->SSTab1->setCurrentIndex(5);
    EXPECT_TRUE(env.prompts.calls().empty());
    EXPECT_TRUE(env.readLog().isEmpty()) << env.readLog().toStdString();
    // Head 2.70, anchor 1 at 2.20: segment 1 is 500 mm long.
    EXPECT_NEAR(stored(QStringLiteral("Stretch1"), 3), 0.0005, 1e-12);

    // Displacements at the toe: each anchor's own zero reading (the head is the deepest point).
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_NEAR(stored(QStringLiteral("Disp1"), 3), 0.25, 1e-9);
    EXPECT_NEAR(stored(QStringLiteral("Disp5"), 3), 0.30, 1e-9);
    // The welded ring is not measured at the toe: no series, no legend entry.
    EXPECT_EQ(legend(3), (QStringList{QStringLiteral("Temp (C)"), QStringLiteral("2.20 m"), QStringLiteral("1.70 m"),
                                      QStringLiteral("1.20 m"), QStringLiteral("0.70 m"), QStringLiteral("0.30 m")}));
    ChartView* t = view(3);
    ASSERT_EQ(t->series(2)->dataCount(), 3);
    EXPECT_NEAR(t->series(2)->data()->at(2)->value, 0.25, 1e-9);  // node 1 (2.20 m)
    EXPECT_NEAR(t->series(6)->data()->at(2)->value, 0.30, 1e-9);  // node 5 (0.30 m)

    // Disp v Length: from the head (2.70, 0) through the anchors, in that order.
    ui->SSTab1->setCurrentIndex(4);
    EXPECT_FALSE(env.readLog().contains(QStringLiteral("G_DrawSgraph")));
    QCPCurve* second = view(4)->curve(2);
    ASSERT_EQ(second->dataCount(), 6);
    const double dispKeys[] = {2.7, 2.2, 1.7, 1.2, 0.7, 0.3};
    const double dispValues[] = {0.0, 0.10, 0.20, 0.30, 0.20, 0.10};
    for (int p = 0; p < 6; ++p) {
        EXPECT_NEAR(second->data()->at(p)->key, dispKeys[p], 1e-6) << p;
        EXPECT_NEAR(second->data()->at(p)->value, dispValues[p], 1e-9) << p;
    }

    // Load v Length: the flat first piece starts at the head, and the points
    // stay in the order added (from the head down the bolt), none at 0.
    ui->SSTab1->setCurrentIndex(6);
    QCPCurve* first = view(6)->curve(1);
    ASSERT_EQ(first->dataCount(), 6);
    const double loadKeys[] = {2.7, 2.45, 1.95, 1.45, 0.95, 0.5};
    for (int p = 0; p < 6; ++p)
        EXPECT_NEAR(first->data()->at(p)->key, loadKeys[p], 1e-6) << p;
    EXPECT_DOUBLE_EQ(first->data()->at(0)->value, first->data()->at(1)->value);
}

TEST_F(GraphTabsTest, DispVLengthDrawsTheLastFifteenReadings) {
    std::vector<Reading> r;
    for (int d = 1; d <= 16; ++d)
        r.push_back({at(d), {"10", "11", "12", "13", "14"}});
    r[15].channels = {"10.2", "11.3", "12.4", "13.5", "14.6"};
    arrange(r);
    start();
    ui->SSTab1->setCurrentIndex(4);
    EXPECT_FALSE(ui->lblW15->isHidden());
    const QStringList titles = legend(4);
    ASSERT_EQ(titles.size(), 15);
    EXPECT_EQ(titles.front(), QStringLiteral("2015/06/02"));
    EXPECT_EQ(titles.back(), QStringLiteral("2015/06/16"));
    QCPCurve* last = view(4)->curve(15);
    ASSERT_EQ(last->dataCount(), 6);
    // Starts at (recess, zero5) and runs through the five anchors.
    EXPECT_DOUBLE_EQ(last->data()->at(0)->key, 0.3);
    EXPECT_NEAR(last->data()->at(0)->value, 0.6, 1e-9);
    EXPECT_NEAR(last->data()->at(1)->key, 0.8, 1e-9);
    EXPECT_NEAR(last->data()->at(1)->value, 0.4, 1e-9);
    EXPECT_NEAR(last->data()->at(5)->value, 0.0, 1e-12);
    expectLength(view(4), 3.0);      // largest anchor 2.70
    expectScale(view(4), 0.0, 1.0);  // AutoScale, largest 0.6

    ui->cboScale->setCurrentText(QStringLiteral("125"));
    ui->SSTab1->setCurrentIndex(3);
    ui->SSTab1->setCurrentIndex(4);
    expectScale(view(4), 0.0, 130.0);
}

TEST_F(GraphTabsTest, AnEmptyReferenceChannelIsZeroAndLoggedOnce) {
    std::vector<Reading> r = three();
    r[0].channels[1] = nullptr;  // Channel2 not read in the reference reading
    arrange(r);
    start();
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_NEAR(stored(QStringLiteral("zero2"), 3), 0.0, 1e-12);
    EXPECT_NEAR(stored(QStringLiteral("zero3"), 3), 0.5, 1e-9);  // the rest of the row is computed
    EXPECT_EQ(env.readLog().count(QStringLiteral("Err #13: Type mismatch G_SetZeros")), 1);
}

TEST_F(GraphTabsTest, TheLoadTabsRefuseABoltWhoseAnchorsCannotBeWhereTheBoxesPutThem) {
    struct Case {
        const char* update;  // the stored geometry
        const char* reason;
        const char* box;
    };
    const Case cases[] = {
        {"NodeLocation2 = '0.5'", "Node 2 (0.50 m) must lie deeper than Node 1 (0.50 m)", "Node 2"},
        {"NodeLocation5 = '9.9'", "Node 5 (9.90 m) lies beyond the length of the VIREVOZA (2.40 m)", "Node 5"},
        {"NodeLocation3 = ''", "Node 3 is empty", "Node 3"},
        {"NodeLocation1 = '', NodeLocation2 = '', NodeLocation3 = '', NodeLocation4 = '', NodeLocation5 = ''",
         "the anchor locations Node 1 to Node 5 have not been entered", "Node 1"},
        {"LengthofCable = '0.00'", "the length of the VIREVOZA must be more than 0 m", "Length of VIREVOZA (m)"},
    };
    arrange(three());
    start();
    for (const Case& c : cases) {
        window->Form_Terminate();
        window.reset();
        {
            auto db = env.open();
            db->exec("UPDATE Sensors SET NodeLocation1 = '0.5', NodeLocation2 = '1.0', NodeLocation3 = '1.5', "
                     "NodeLocation4 = '2.0', NodeLocation5 = '2.4', LengthofCable = '2.40'");
            db->exec(QStringLiteral("UPDATE Sensors SET %1").arg(QLatin1String(c.update)).toStdString());
        }
        start();
        for (const int tab : {5, 6}) {
            env.prompts.clear();
            ui->SSTab1->setCurrentIndex(0);
            ui->SSTab1->setCurrentIndex(tab);
            ASSERT_EQ(env.prompts.calls().size(), 1U) << c.update;
            EXPECT_EQ(env.prompts.calls()[0].text,
                      QStringLiteral("The loads of sensor 150361001 cannot be computed: ") + QLatin1String(c.reason) +
                          QStringLiteral(".\r\nCorrect the box \"") + QLatin1String(c.box) +
                          QStringLiteral("\" on the 1. Identification tab."));
            EXPECT_TRUE((tab == 5 ? ui->ChartLVT : ui->ChartLVL)->isHidden());
            EXPECT_TRUE(std::isnan(stored(QStringLiteral("Load1"), 1))) << "no load was computed";
        }
    }
}
}  // namespace

namespace {

void drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint p = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

TEST_F(GraphTabsTest, TheChartAnswersTheLegendZoomAxisDragAndClicks) {
    arrange(three());
    start();
    window->resize(1280, 800);
    window->show();
    ui->SSTab1->setCurrentIndex(3);
    QCustomPlot* chart = ui->ChartT;
    chart->replot();
    QApplication::processEvents();
    ChartView* t = view(3);

    // Unticking a legend entry hides its series; ticking shows it again.
    QCPGraph* temperature = t->series(0);
    const QRect entry = chart->legend->itemWithPlottable(temperature)->rect();
    QTest::mouseClick(chart, Qt::LeftButton, {}, entry.center());
    EXPECT_FALSE(temperature->visible());
    QTest::mouseClick(chart, Qt::LeftButton, {}, entry.center());
    EXPECT_TRUE(temperature->visible());

    // Three days: one date label a day, no date twice.
    const QVector<QString> days = chart->xAxis->tickVectorLabels();
    EXPECT_GE(days.size(), 2);
    EXPECT_EQ(QSet<QString>(days.begin(), days.end()).size(), days.size()) << days.join(QLatin1Char(',')).toStdString();

    // Left to right zooms into the rectangle; right to left returns to the whole graph.
    const QCPRange home = chart->xAxis->range();
    const QRect area = chart->axisRect()->rect();
    drag(chart, area.topLeft() + QPoint(area.width() / 4, 20), area.topLeft() + QPoint(area.width() / 2, 120));
    EXPECT_LT(chart->xAxis->range().size(), home.size() * 0.5);
    // The zoomed value axis keeps a readable number of labels.
    chart->replot();
    EXPECT_GE(chart->yAxis->tickVector().size(), 5);
    EXPECT_LE(chart->yAxis->tickVector().size(), 11);
    drag(chart, area.topLeft() + QPoint(area.width() / 2, 20), area.topLeft() + QPoint(area.width() / 4, 120));
    EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, home.lower);
    EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, home.upper);

    // Dragging the bottom axis scrolls it.
    const int axisY = area.bottom() + 8;
    drag(chart, QPoint(area.center().x(), axisY), QPoint(area.center().x() - 100, axisY));
    EXPECT_GT(chart->xAxis->range().lower, home.lower);
    EXPECT_NEAR(chart->xAxis->range().size(), home.size(), home.size() * 1e-9);

    // Clicking a point of a series shows its value below the chart.
    t->resetView();
    QCPGraph* ring = t->series(6);
    const auto last = ring->data()->at(2);
    const QPoint point(static_cast<int>(chart->xAxis->coordToPixel(last->key)),
                       static_cast<int>(chart->yAxis->coordToPixel(last->value)));
    QTest::mouseClick(chart, Qt::LeftButton, {}, point);
    EXPECT_EQ(t->annotation(), QStringLiteral("Welded Ring — 2015/06/03 08:00:00: 0.300"));
}

}  // namespace

namespace {

// The longest horizontal run of the legend frame's grey in the right part of
// a picture: the width of the legend.
int legendFrameWidth(const QImage& image) {
    int longest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = image.width() * 6 / 10; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool frame =
                std::abs(c.red() - 160) <= 12 && std::abs(c.green() - 160) <= 12 && std::abs(c.blue() - 160) <= 12;
            run = frame ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

TEST_F(GraphTabsTest, APictureShowsTheChartAsPrintedAtALegibleSize) {
    arrange(three());
    start();
    ui->SSTab1->setCurrentIndex(3);
    ChartView* t = view(3);
    QCustomPlot* chart = ui->ChartT;
    // The same layout drawn as on screen (entries with check boxes) and as printed.
    const QImage onScreen = chart->toPixmap(ChartView::kPictureWidth, ChartView::kPictureHeight, 3.0).toImage();
    const QImage printed = t->picture().toImage();
    ASSERT_EQ(printed.width(), ChartView::kPictureWidth * 3);  // three times the layout's resolution
    const int boxed = legendFrameWidth(onScreen);
    const int plain = legendFrameWidth(printed);
    ASSERT_GT(boxed, 100);
    // Without its check boxes (12 pixels and a gap of 5, times three) the legend is narrower.
    EXPECT_NEAR(boxed - plain, 17 * 3, 12) << boxed << " against " << plain;

    // The picture file is written from it, and the chart on screen keeps its boxes.
    const QString path = env.dataFolder() + QStringLiteral("/Temporal.jpg");
    ui->cmdTemp->click();
    EXPECT_EQ(QImage(path).width(), ChartView::kPictureWidth * 3);
    EXPECT_EQ(legendFrameWidth(chart->toPixmap(ChartView::kPictureWidth, ChartView::kPictureHeight, 3.0).toImage()),
              boxed);
}

TEST_F(GraphTabsTest, TheTemperatureOnItsOwnAxisLeavesTheLeftAxisToTheDisplacements) {
    arrange(three());
    start();
    ui->SSTab1->setCurrentIndex(3);
    ChartView* t = view(3);
    QCustomPlot* chart = ui->ChartT;
    // By default the temperature shares the left axis (and sets its range).
    EXPECT_EQ(t->series(0)->valueAxis(), chart->yAxis);
    expectScale(t, -2.0, 22.0);

    ui->chkTempAxis->click();
    EXPECT_EQ(t->series(0)->valueAxis(), chart->yAxis2);
    EXPECT_EQ(chart->yAxis2->label(), QStringLiteral("Temperature (°C)"));
    EXPECT_TRUE(chart->yAxis2->range().contains(20.0));
    // The time scale rule on the displacements alone: -0.2 … 0.30 gives -0.2 … 1.
    expectScale(t, -0.2, 1.0);
    EXPECT_FALSE(chart->yAxis->range().contains(20.0));

    // Remembered between runs.
    window->Form_Terminate();
    window.reset();
    start();
    EXPECT_TRUE(ui->chkTempAxis->isChecked());
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_EQ(view(3)->series(0)->valueAxis(), ui->ChartT->yAxis2);
    ui->chkTempAxis->click();
    EXPECT_EQ(view(3)->series(0)->valueAxis(), ui->ChartT->yAxis);
    EXPECT_EQ(ui->ChartT->yAxis2->label(), QStringLiteral("Displacement (mm)"));
    EXPECT_DOUBLE_EQ(ui->ChartT->yAxis2->range().upper, ui->ChartT->yAxis->range().upper);
}

TEST_F(GraphTabsTest, AChannelThatIsNotANumberKeepsTheRowsEarlierZeroReadings) {
    arrange(three());
    start();
    ui->SSTab1->setCurrentIndex(3);
    const double zero3 = stored(QStringLiteral("zero3"), 3);
    const double zero4 = stored(QStringLiteral("zero4"), 3);
    {
        auto db = env.open();
        // Changed and marked, as every writer of the program marks a reading it changes.
        db->exec("UPDATE \"150361001\" SET Channel3 = 'abc', Channel1 = '12.95', IsDirty = 1 "
                 "WHERE ReadingDate = '2015/06/03'");
    }
    ui->SSTab1->setCurrentIndex(0);
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_TRUE(env.readLog().contains(QStringLiteral("Err #13: Type mismatch G_SetZeros")));
    EXPECT_NEAR(stored(QStringLiteral("zero1"), 3), 0.45, 1e-9);  // reached: recomputed
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("zero3"), 3), zero3);  // not reached: kept
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("zero4"), 3), zero4);
    EXPECT_NEAR(stored(QStringLiteral("Disp1"), 3), 0.30 - 0.45, 1e-9);  // the rest of the row still computed
}

TEST_F(GraphTabsTest, AReadingEditedOnTheReadingsTabIsRecomputedAtTheNextOpening) {
    arrange(three());
    start();
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_NEAR(stored(QStringLiteral("zero1"), 3), 0.25, 1e-9);
    const double zero1Day2 = stored(QStringLiteral("zero1"), 2);

    // The last reading, typed over on the Readings tab and stored by leaving it.
    ui->SSTab1->setCurrentIndex(2);
    ASSERT_EQ(ui->txtReadingID->text(), QStringLiteral("150361001 2015/06/03 08:00:00"));
    ui->txtChannel_1->setFocus();
    ui->txtChannel_1->selectAll();
    QTest::keyClicks(ui->txtChannel_1, QStringLiteral("13.10"));
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_NEAR(stored(QStringLiteral("zero1"), 3), 0.60, 1e-9);
    EXPECT_NEAR(stored(QStringLiteral("Disp1"), 3), 0.30 - 0.60, 1e-9);  // relative to the deepest anchor
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("zero1"), 2), zero1Day2);

    // The first reading taken off the time graphs: the reference moves to the second.
    ui->SSTab1->setCurrentIndex(2);
    ui->imgPrevData->click();
    ui->imgPrevData->click();
    ASSERT_EQ(ui->txtReadingID->text(), QStringLiteral("150361001 2015/06/01 08:00:00"));
    QTest::mouseClick(ui->chkTemporal, Qt::LeftButton);
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_NEAR(stored(QStringLiteral("zero1"), 2), 0.0, 1e-12);
    EXPECT_NEAR(stored(QStringLiteral("zero1"), 3), 13.10 - 12.60, 1e-9);
}

TEST_F(GraphTabsTest, ManyReadingsAreDrawnReducedToTheWidthAndEveryReadingOnceZoomedIn) {
    // A reading every ten minutes for about four months.
    const QDateTime first(QDate(2015, 1, 1), QTime(0, 0));
    std::vector<std::string> texts;
    std::vector<Reading> many;
    texts.reserve(20000);
    for (int i = 0; i < 20000; ++i)
        texts.push_back(
            QString::number(12.0 + 0.5 * std::sin(i / 300.0) + (i == 7777 ? 3.0 : 0.0), 'f', 2).toStdString());
    for (int i = 0; i < 20000; ++i)
        many.push_back({first.addSecs(600LL * i),
                        {texts[static_cast<std::size_t>(i)].c_str(), "13.00", "13.50", "14.00", "14.50"},
                        true,
                        i % 2000 == 0});
    arrange(many);
    start();
    ui->SSTab1->setCurrentIndex(3);
    ASSERT_EQ(ui->SSTab1->currentIndex(), 3);
    // Series 5 is anchor 1 (the collar side): its zero readings follow Channel1.
    QCPGraph* g = view(3)->series(5);
    ASSERT_GT(g->dataCount(), 0);
    EXPECT_LT(g->dataCount(), 20000 / 2);
    // The spike and the extremes are still drawn.
    bool found = false;
    const QCPRange values = g->getValueRange(found);
    ASSERT_TRUE(found);
    auto db = env.open();
    SqlStatement st(*db, "SELECT max(Disp1), min(Disp1), count(*) FROM \"150361001\"");
    ASSERT_TRUE(st.step());
    EXPECT_DOUBLE_EQ(values.upper, st.number(0));
    EXPECT_DOUBLE_EQ(values.lower, st.number(1));

    // Zoomed to one day: every reading of it (and one on each side).
    const double from = static_cast<double>(first.addDays(30).toSecsSinceEpoch()) + first.offsetFromUtc();
    ui->ChartT->xAxis->setRange(from, from + 86400);
    EXPECT_EQ(g->dataCount(), 144 + 1 + 2);
    // Back to the whole graph: reduced again.
    view(3)->resetView();
    EXPECT_LT(g->dataCount(), 20000 / 2);
}

TEST_F(GraphTabsTest, AChangeByAnotherProgramIsDrawnAtTheNextOpening) {
    arrange(three());
    start();
    ui->SSTab1->setCurrentIndex(3);
    QCPGraph* welded = view(3)->series(6);  // the welded ring: zero5
    ASSERT_EQ(welded->dataCount(), 3);
    EXPECT_NEAR(welded->data()->at(2)->value, 0.30, 1e-9);
    {
        // Written by another connection (another program on the same file).
        auto db = env.open();
        db->exec("UPDATE \"150361001\" SET zero5 = 9.5 WHERE ReadingDate = '2015/06/03'");
    }
    ui->SSTab1->setCurrentIndex(0);
    ui->SSTab1->setCurrentIndex(3);
    EXPECT_NEAR(welded->data()->at(2)->value, 9.5, 1e-9);
}

}  // namespace
