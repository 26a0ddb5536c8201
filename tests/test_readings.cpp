// Readings through the main window: the panel, adding and saving, re-keying,
// navigation, the tab sequence and deletion.

#include "maintenance/Backups.h"
#include "readings/ReadingDeletion.h"
#include "readings/ReadingRules.h"
#include "readings/ReadingsPanel.h"
#include "readings/frmBatchDel.h"
#include "store/NumberFormat.h"
#include "store/Schema.h"
#include "support/WindowTest.h"
#include "ui_frmBatchDel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace rv;
using rv::test::WindowTest;

namespace {

const QString kId = QStringLiteral("150361001");

TEST(ReadingRules, KeysAndValueTexts) {
    const QDateTime at(QDate(2013, 5, 7), QTime(14, 30, 0));
    EXPECT_EQ(readingKey(kId, at), QStringLiteral("150361001 2013/05/07 14:30:00"));
    EXPECT_EQ(fullDateText(at), QStringLiteral("2013-05-07 14:30:00"));
    EXPECT_EQ(channelText(QStringLiteral("12.346")), QStringLiteral("12.35"));
    EXPECT_EQ(channelText(QStringLiteral("0.5")), QStringLiteral("0.50"));
    EXPECT_EQ(channelText(QStringLiteral("-3.1")), QStringLiteral("-3.10"));
    EXPECT_EQ(channelText(QString()), QString());
    for (const auto* bad : {"1.2.3", "-", "1,2,3", ",", "--1"})
        EXPECT_FALSE(channelText(QString::fromLatin1(bad)).has_value()) << bad;
}

class Readings : public WindowTest {
protected:
    // The sensor and readings at the given minutes past 08:00 on 2015/06/0<day>.
    void arrange(const std::vector<std::pair<int, int>>& dayMinute) {
        env.addSensor(kId);
        auto db = env.open();
        SQLite::Statement ins(*db, "INSERT INTO `150361001` (DateTimeKey, ReadingDate, ReadingTime, FullDate, "
                                   "ChannelT, Channel1, Plottemporal, PlotSpatial) VALUES (?, ?, ?, ?, ?, ?, 1, 0)");
        for (const auto& [day, minute] : dayMinute) {
            const QDateTime at(QDate(2015, 6, day), QTime(8, 0).addSecs(60 * minute));
            ins.reset();
            ins.bind(1, readingKey(kId, at).toStdString());
            ins.bind(2, readingDateText(at.date()).toStdString());
            ins.bind(3, readingTimeText(at.time()).toStdString());
            ins.bind(4, fullDateText(at).toStdString());
            ins.bind(5, "20.0");
            ins.bind(6, QStringLiteral("%1.00").arg(day).toStdString());
            ins.exec();
        }
    }
    void toReadings() {
        ui->SSTab1->setCurrentIndex(2);
        env.prompts.clear();
    }
    ReadingsPanel& panel() { return window->readings(); }
    QString key() const { return ui->txtReadingID->text(); }
    QString storedReading(const QString& key, const QString& column) const {
        auto db = env.open();
        SQLite::Statement st(*db, (QStringLiteral("SELECT \"") + column +
                                   QStringLiteral("\" FROM `150361001` WHERE DateTimeKey = ?"))
                                      .toStdString());
        st.bind(1, key.toStdString());
        if (!st.executeStep())
            return QStringLiteral("<no such reading>");
        return columnValue(st, 0).toString();
    }
    // Runs the deletion window, answering it with `choose`.
    void deleteWith(std::function<void(frmBatchDel*)> choose) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmBatchDel*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            choose(dialog);
        });
        window->deletion().imgDeleteReading_Click();
    }
};

TEST_F(Readings, AnEmptyTableShowsThePromptAndTheButtonsDoNothing) {
    env.addSensor(kId);
    start();
    toReadings();
    EXPECT_TRUE(key().isEmpty());
    EXPECT_EQ(ui->dtpRdate->date(), QDate(2015, 6, 30));
    EXPECT_EQ(ui->dtpRtime->time(), QTime(12, 0, 0));
    EXPECT_TRUE(ui->txtChannel_1->text().isEmpty());
    EXPECT_EQ(ui->lblError->text(), QStringLiteral("0 Readings - Click the Add button to add a reading"));
    EXPECT_FALSE(ui->lblError->isHidden());
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("0 of 0"));
    panel().imgFirst_Click();
    panel().imgPrevData_Click();
    panel().imgNextData_Click();
    panel().imgLast_Click();
    panel().CheckDateTime();
    EXPECT_TRUE(env.prompts.calls().empty());
    EXPECT_TRUE(env.readLog().isEmpty());

    // The first reading is added directly and shown as 1 of 1.
    panel().imgAddReading_Click();
    EXPECT_EQ(key(), QStringLiteral("150361001 2015/06/30 14:02:11"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("1 of 1"));
    EXPECT_TRUE(ui->chkTemporal->isChecked());
    EXPECT_FALSE(ui->chkSpatial->isChecked());
    EXPECT_TRUE(ui->lblError->isHidden());
}

TEST_F(Readings, OneReadingRefusesEveryMove) {
    arrange({{1, 0}});
    start();
    toReadings();
    panel().imgFirst_Click();
    panel().imgPrevData_Click();
    panel().imgNextData_Click();
    panel().imgLast_Click();
    EXPECT_EQ(env.prompts.texts(), (QStringList{QStringLiteral("Start of readings"), QStringLiteral("Start of readings"),
                                                QStringLiteral("End of readings"), QStringLiteral("End of readings")}));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("1 of 1"));
}

TEST_F(Readings, AddingTwiceInOneSecondIsRefusedAndALaterReadingStaysShown) {
    arrange({{1, 0}});
    {
        // A reading dated after "now" (the test clock is 2015/06/30 14:02:11).
        auto db = env.open();
        db->exec("INSERT INTO `150361001` (DateTimeKey, ReadingDate, ReadingTime, FullDate) VALUES "
                 "('150361001 2015/07/02 09:00:00', '2015/07/02', '09:00:00', '2015-07-02 09:00:00')");
    }
    start();
    toReadings();
    EXPECT_EQ(ui->lblError->text(), QStringLiteral("Warning: Reading Date is in the future"));
    panel().imgAddReading_Click();
    EXPECT_EQ(key(), QStringLiteral("150361001 2015/07/02 09:00:00"));  // the latest in time
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("3 of 3"));
    EXPECT_EQ(storedReading(QStringLiteral("150361001 2015/06/30 14:02:11"), QStringLiteral("Plottemporal")),
              QStringLiteral("1"));

    panel().imgAddReading_Click();
    EXPECT_EQ(env.prompts.texts(), QStringList{QStringLiteral("There is already a reading with that date and time")});
    EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Duplicate Reading"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM `150361001`")), 3);
    env.clock.advance(1);
    panel().imgAddReading_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM `150361001`")), 4);
}

TEST_F(Readings, LeavingAReadingStoresItsValuesInTheirFormats) {
    arrange({{1, 0}, {2, 0}});
    start();
    toReadings();
    const QString first = QStringLiteral("150361001 2015/06/01 08:00:00");
    const QString second = QStringLiteral("150361001 2015/06/02 08:00:00");
    const QString point = QLocale::system().decimalPoint();
    ui->txtChannel_1->setText(QStringLiteral("12") + point + QStringLiteral("346"));
    ui->txtChannel_2->setText(QStringLiteral("0") + point + QStringLiteral("5"));
    ui->txtChannel_3->clear();
    ui->txtChannelT->setText(QStringLiteral("21") + point + QStringLiteral("37"));
    ui->chkSpatial->setChecked(true);
    panel().imgPrevData_Click();
    EXPECT_EQ(storedReading(second, QStringLiteral("Channel1")), QStringLiteral("12.35"));
    EXPECT_EQ(storedReading(second, QStringLiteral("Channel2")), QStringLiteral("0.50"));
    EXPECT_EQ(storedReading(second, QStringLiteral("Channel3")), QString());
    EXPECT_EQ(storedReading(second, QStringLiteral("ChannelT")), QStringLiteral("21.37"));
    EXPECT_EQ(storedReading(second, QStringLiteral("PlotSpatial")), QStringLiteral("1"));
    EXPECT_EQ(key(), first);

    // Whatever the locale, what was stored reads back as the number typed.
    panel().imgNextData_Click();
    EXPECT_EQ(ui->txtChannel_1->text(), QStringLiteral("12.35"));
    EXPECT_EQ(parseNumber(ui->txtChannel_1->text()), 12.35);
    EXPECT_DOUBLE_EQ(leadingNumber(storedReading(second, QStringLiteral("ChannelT"))), 21.37);
    EXPECT_TRUE(env.prompts.calls().empty());
}

TEST_F(Readings, AValueThatIsNotANumberKeepsTheUserOnTheReading) {
    arrange({{1, 0}, {2, 0}});
    start();
    toReadings();
    const QString second = QStringLiteral("150361001 2015/06/02 08:00:00");
    ui->txtChannel_4->setText(QStringLiteral("1.2.3"));
    ui->txtChannel_1->setText(QStringLiteral("7"));
    panel().imgPrevData_Click();
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(QStringLiteral("The value \"1.2.3\" of channel 4 is not a number.")));
    EXPECT_EQ(key(), second);
    EXPECT_EQ(ui->txtChannel_4->text(), QStringLiteral("1.2.3"));
    EXPECT_EQ(storedReading(second, QStringLiteral("Channel1")), QStringLiteral("2.00"));  // nothing stored

    ui->SSTab1->setCurrentIndex(0);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 2);  // the tab is not left either
    ui->txtChannel_4->setText(QStringLiteral("4"));
    ui->SSTab1->setCurrentIndex(0);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 0);
    EXPECT_EQ(storedReading(second, QStringLiteral("Channel4")), QStringLiteral("4.00"));
}

TEST_F(Readings, KeyFilterOfTheValueBoxes) {
    arrange({{1, 0}});
    start();
    toReadings();
    ui->txtChannel_2->clear();
    QTest::keyClicks(ui->txtChannel_2, QStringLiteral("a-1,2.5e"));
    EXPECT_EQ(ui->txtChannel_2->text(), QStringLiteral("-1,2.5"));
}

TEST_F(Readings, ReKeyingRefusesAnotherReadingsTimeAndMovesTheReading) {
    arrange({{1, 0}, {1, 30}, {2, 0}});
    start();
    toReadings();
    // On the last reading (06/02 08:00), take the time of 06/01 08:30 and the date 06/01.
    ui->txtChannel_1->setText(QStringLiteral("9.5"));  // typed, not yet stored
    ui->dtpRtime->setTime(QTime(8, 30, 0));
    EXPECT_EQ(key(), QStringLiteral("150361001 2015/06/02 08:30:00"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("3 of 3"));
    ui->dtpRdate->setDate(QDate(2015, 6, 1));
    EXPECT_EQ(env.prompts.texts(), QStringList{QStringLiteral("There is already a reading on 2015/06/01 at 08:30:00")});
    EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Duplicate Reading"));
    EXPECT_EQ(ui->dtpRdate->date(), QDate(2015, 6, 2));
    EXPECT_EQ(ui->dtpRtime->time(), QTime(8, 30, 0));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM `150361001` WHERE ReadingDate = '2015/06/01'")), 2);

    // Before the first reading it becomes the first; the typed value is still there.
    env.prompts.clear();
    ui->dtpRdate->setDate(QDate(2015, 5, 31));
    EXPECT_TRUE(env.prompts.calls().empty());
    EXPECT_EQ(key(), QStringLiteral("150361001 2015/05/31 08:30:00"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("1 of 3"));
    EXPECT_EQ(ui->txtChannel_1->text(), QStringLiteral("9.5"));
    EXPECT_EQ(storedReading(QStringLiteral("150361001 2015/05/31 08:30:00"), QStringLiteral("FullDate")),
              QStringLiteral("2015-05-31 08:30:00"));
    panel().imgNextData_Click();
    EXPECT_EQ(storedReading(QStringLiteral("150361001 2015/05/31 08:30:00"), QStringLiteral("Channel1")),
              QStringLiteral("9.50"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("2 of 3"));
}

TEST_F(Readings, TheReadingsTabReturnsToTheReadingLastShown) {
    arrange({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}});
    start();
    toReadings();
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("9 of 9"));
    for (int i = 0; i < 5; ++i)
        panel().imgPrevData_Click();
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("4 of 9"));
    ui->SSTab1->setCurrentIndex(3);
    ui->SSTab1->setCurrentIndex(2);
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("4 of 9"));
    EXPECT_EQ(key(), QStringLiteral("150361001 2015/06/04 08:00:00"));
    ui->SSTab1->setCurrentIndex(0);
    ui->SSTab1->setCurrentIndex(2);
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("9 of 9"));
}

TEST_F(Readings, AFlagStoredAsNullShowsChecked) {
    arrange({{1, 0}});
    {
        auto db = env.open();
        db->exec("UPDATE `150361001` SET Plottemporal = NULL, PlotSpatial = 0");
    }
    start();
    toReadings();
    EXPECT_TRUE(ui->chkTemporal->isChecked());
    EXPECT_FALSE(ui->chkSpatial->isChecked());
}

TEST_F(Readings, BatchDeletionTakesWholeDaysAndReportsTheCount) {
    arrange({{1, 0}, {2, 0}, {2, 600}, {2, 959}, {3, 0}});
    start();
    toReadings();
    auto june2 = [](frmBatchDel* d) {
        d->ui()->DelStart->setSelectedDate(QDate(2015, 6, 2));
        d->ui()->DelEnd->setSelectedDate(QDate(2015, 6, 2));
        d->ui()->OKButton->click();
    };
    // Nothing goes before the user confirms a question that names the sensor
    // and the readings, No being the default.
    const QString question = QStringLiteral("Permanently delete the 3 readings of sensor 150361001 dated from "
                                            "2015/06/02 to 2015/06/02?\r\nThis cannot be undone.");
    deleteWith(june2);
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].text, question);
    EXPECT_EQ(env.prompts.calls()[0].buttons, Buttons::YesNo);
    EXPECT_EQ(env.prompts.calls()[0].defaultButton, Answer::No);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM `150361001`")), 5);

    env.prompts.clear();
    env.prompts.answer(Answer::Yes);
    deleteWith(june2);
    EXPECT_EQ(env.prompts.texts(),
              (QStringList{question, QStringLiteral("3 readings were deleted from 2015/06/02 and 2015/06/02")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM `150361001`")), 2);
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("2 of 2"));

    env.prompts.clear();
    deleteWith([](frmBatchDel* d) {
        d->ui()->DelStart->setSelectedDate(QDate(2015, 6, 3));
        d->ui()->DelEnd->setSelectedDate(QDate(2015, 6, 1));
        d->ui()->OKButton->click();
    });
    EXPECT_EQ(env.prompts.texts(), QStringList{QStringLiteral("0 readings were deleted from 2015/06/03 and 2015/06/01")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM `150361001`")), 2);

    env.prompts.clear();
    deleteWith([](frmBatchDel* d) { d->ui()->CancelButton->click(); });
    EXPECT_TRUE(env.prompts.calls().empty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM `150361001`")), 2);
}

TEST_F(Readings, SingleDeletionShowsTheLatestAndDeleteAllKeepsTheTable) {
    arrange({{1, 0}, {2, 0}, {3, 0}});
    start();
    toReadings();
    panel().imgFirst_Click();
    deleteWith([](frmBatchDel* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("SensorData Deletion"));
        EXPECT_EQ(d->ui()->DelStart->selectedDate(), QDate(2015, 6, 30));
        d->ui()->cmdSingleDel->click();
    });
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM `150361001` WHERE ReadingDate = '2015/06/01'")), 0);
    EXPECT_EQ(key(), QStringLiteral("150361001 2015/06/03 08:00:00"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("2 of 2"));

    // DELETE ALL asks first, naming the sensor and the count; No keeps everything.
    env.prompts.clear();
    deleteWith([](frmBatchDel* d) { d->ui()->Command1->click(); });
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].text,
              QStringLiteral("Permanently delete all 2 readings of sensor 150361001?\r\nThis cannot be undone."));
    EXPECT_EQ(env.prompts.calls()[0].defaultButton, Answer::No);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM `150361001`")), 2);
    env.prompts.answer(Answer::Yes);
    deleteWith([](frmBatchDel* d) { d->ui()->Command1->click(); });
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM `150361001`")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '150361001'")), 1);
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("0 of 0"));
    EXPECT_EQ(ui->lblError->text(), QStringLiteral("0 Readings - Click the Add button to add a reading"));

    // Deleting from an empty table is logged and changes nothing.
    deleteWith([](frmBatchDel* d) { d->ui()->cmdSingleDel->click(); });
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" imgDeleteReading_Click")));
}

TEST_F(Readings, TheUtilitiesTabListsTheBackups) {
    env.addSensor(kId);
    start();
    ui->SSTab1->setCurrentIndex(7);
    EXPECT_EQ(ui->lstFiles->count(), 0);
    QDir().mkpath(env.dataFolder() + QStringLiteral("/MPBXbackup"));
    for (const auto* name : {"MPBXbackup_2015-06-30.mdb", "notes.txt"}) {
        QFile f(env.dataFolder() + QStringLiteral("/MPBXbackup/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ui->SSTab1->setCurrentIndex(0);
    ui->SSTab1->setCurrentIndex(7);
    ASSERT_EQ(ui->lstFiles->count(), 3);
    EXPECT_EQ(ui->lstFiles->item(0)->text(), QStringLiteral("List of Backups:"));
    EXPECT_EQ(ui->lstFiles->item(1)->text(), QStringLiteral("MPBXbackup_2015-06-30.mdb"));
    EXPECT_EQ(ui->lstFiles->currentRow(), 0);
}

TEST_F(Readings, ALeftoverLoggerCopyIsRemovedWhenTheReadingsOpen) {
    env.addSensor(kId);
    const QString leftover = env.dataFolder() + QStringLiteral("/datafile.txt");
    {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    start();
    toReadings();
    EXPECT_FALSE(QFile::exists(leftover));
}

} // namespace
