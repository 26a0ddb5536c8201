// Readings through the main window: the panel, adding and saving, re-keying,
// navigation, the tab sequence and deletion.

#include "maintenance/Backups.h"
#include "readings/ReadingDeletion.h"
#include "readings/ReadingRules.h"
#include "readings/ReadingsPanel.h"
#include "readings/frmBatchDel.h"
#include "store/NumberFormat.h"
#include "store/Schema.h"
#include "store/SqlStatement.h"
#include "support/WindowTest.h"
#include "ui_frmBatchDel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>
#include <QTimer>

using namespace rv;
using rv::test::WindowTest;

namespace {

// The sensor number is also the name of its readings table, as the INSERT statements below show.
const QString kId = QStringLiteral("150361001");

// The fixture seeds readings, opens the readings tab, reads stored values back from the database
// and drives the deletion dialog.
class Readings : public WindowTest {
protected:
    // The sensor and readings at the given minutes past 08:00 on 2015/06/0<day>.
    void arrange(const std::vector<std::pair<int, int>>& dayMinute) {
        env.addSensor(kId);
        auto db = env.open();
        // Every seeded row gets ChannelT "20.0", Channel1 "<day>.00" (day 2 gives "2.00", which
        // later tests read back), temporal flag 1 and spatial flag 0.
        SqlStatement ins(*db, "INSERT INTO \"150361001\" (DateTimeKey, ReadingDate, ReadingTime, FullDate, "
                              "ChannelT, Channel1, Plottemporal, PlotSpatial) VALUES (?, ?, ?, ?, ?, ?, 1, 0)");
        for (const auto& [day, minute] : dayMinute) {
            // For example, {2, 600} gives 2015/06/02 18:00 and {2, 959} gives 23:59, both still on
            // June 2.
            const QDateTime at(QDate(2015, 6, day), QTime(8, 0).addSecs(60 * minute));
            // The single statement is reused for each row, so it is reset before its values are
            // bound again.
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
        // Index 2 is the readings tab. Prompts raised while getting there are cleared so that each
        // test sees only its own.
        ui->SSTab1->setCurrentIndex(2);
        env.prompts.clear();
    }
    ReadingsPanel& panel() { return window->readings(); }
    QString key() const { return ui->txtReadingID->text(); }
    // The table name is the first nine characters of the key, which is the sensor number. A
    // missing row returns a marker text, so the comparison fails with a readable value.
    QString storedReading(const QString& key, const QString& column) const {
        auto db = env.open();
        SqlStatement st(*db, QStringLiteral("SELECT ") + db->quoted(column) + QStringLiteral(" FROM \"") + key.left(9) +
                                 QStringLiteral("\" WHERE DateTimeKey = ?"));
        st.bind(1, key.toStdString());
        if (!st.step())
            return QStringLiteral("<no such reading>");
        return columnValue(st, 0).toString();
    }
    // Runs the deletion window, answering it with \"choose\".
    void deleteWith(std::function<void(frmBatchDel*)> choose) {
        // The dialog is modal, so imgDeleteReading_Click does not return until it closes. The
        // zero-delay timer fires inside the dialog's own event loop, where the dialog is the
        // active modal widget and the choice can click its buttons.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmBatchDel*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            choose(dialog);
        });
        window->deletion().imgDeleteReading_Click();
    }
};

// With no readings, the date picker shows the test clock's date and the time picker shows 12:00.
// The four moves and CheckDateTime neither prompt nor log.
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
    // The new reading is keyed by the test clock's time, with the temporal flag on and the spatial
    // flag off.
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
    // First and previous both report the start, next and last both report the end, and the
    // position never changes.
    EXPECT_EQ(env.prompts.texts(),
              (QStringList{QStringLiteral("Start of readings"), QStringLiteral("Start of readings"),
                           QStringLiteral("End of readings"), QStringLiteral("End of readings")}));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("1 of 1"));
}

TEST_F(Readings, AddingTwiceInOneSecondIsRefusedAndALaterReadingStaysShown) {
    arrange({{1, 0}});
    {
        // A reading dated after "now" (the test clock is 2015/06/30 14:02:11).
        auto db = env.open();
        db->exec("INSERT INTO \"150361001\" (DateTimeKey, ReadingDate, ReadingTime, FullDate) VALUES "
                 "('150361001 2015/07/02 09:00:00', '2015/07/02', '09:00:00', '2015-07-02 09:00:00')");
    }
    start();
    toReadings();
    // The 07/02 reading lies after the clock's 06/30, so opening the tab warns about a future
    // date.
    EXPECT_EQ(ui->lblError->text(), QStringLiteral("Warning: Reading Date is in the future"));
    panel().imgAddReading_Click();
    // The reading added at 06/30 14:02:11 is stored, but the panel shows the latest by time
    // (07/02), which is the third of three.
    EXPECT_EQ(key(), QStringLiteral("150361001 2015/07/02 09:00:00"));  // the latest in time
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("3 of 3"));
    EXPECT_EQ(storedReading(QStringLiteral("150361001 2015/06/30 14:02:11"), QStringLiteral("Plottemporal")),
              QStringLiteral("1"));

    // A second add in the same clock second would produce the same key, so it is refused and the
    // count stays at 3. Once the clock advances, the key differs and the add succeeds.
    panel().imgAddReading_Click();
    EXPECT_EQ(env.prompts.texts(), QStringList{QStringLiteral("There is already a reading with that date and time")});
    EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Duplicate Reading"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\"")), 3);
    env.clock.advance(1);
    panel().imgAddReading_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\"")), 4);
}

TEST_F(Readings, LeavingAReadingStoresItsValuesInTheirFormats) {
    arrange({{1, 0}, {2, 0}});
    start();
    toReadings();
    const QString first = QStringLiteral("150361001 2015/06/01 08:00:00");
    const QString second = QStringLiteral("150361001 2015/06/02 08:00:00");
    // Values are typed with the system decimal point, so the test holds in any locale. The stored
    // text always uses '.'.
    const QString point = QLocale::system().decimalPoint();
    ui->txtChannel_1->setText(QStringLiteral("12") + point + QStringLiteral("346"));
    ui->txtChannel_2->setText(QStringLiteral("0") + point + QStringLiteral("5"));
    ui->txtChannel_3->clear();
    ui->txtChannelT->setText(QStringLiteral("21") + point + QStringLiteral("37"));
    ui->chkSpatial->setChecked(true);
    // Moving from the second reading to the first stores the second. Channels are rounded and
    // padded to two decimals, a cleared box stores an empty text, and the temperature keeps its
    // typed digits.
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
    // Channel 4 is not a number, so nothing of the reading is stored: Channel1 still holds the
    // seeded "2.00" and not the typed "7". The panel stays on the reading and keeps the bad text
    // for correction.
    panel().imgPrevData_Click();
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(
        env.prompts.calls()[0].text.startsWith(QStringLiteral("The value \"1.2.3\" of channel 4 is not a number.")));
    EXPECT_EQ(key(), second);
    EXPECT_EQ(ui->txtChannel_4->text(), QStringLiteral("1.2.3"));
    EXPECT_EQ(storedReading(second, QStringLiteral("Channel1")), QStringLiteral("2.00"));  // nothing stored

    // Switching tabs is blocked in the same way. Once the value is corrected, the switch goes
    // ahead and stores "4.00".
    ui->SSTab1->setCurrentIndex(0);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 2);  // the tab is not left either
    ui->txtChannel_4->setText(QStringLiteral("4"));
    ui->SSTab1->setCurrentIndex(0);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 0);
    EXPECT_EQ(storedReading(second, QStringLiteral("Channel4")), QStringLiteral("4.00"));
}

TEST_F(Readings, TheTemperatureAndChannelsFollowTheOneNumberRule) {
    arrange({{1, 0}, {2, 0}});
    start();
    toReadings();
    // Which cases are accepted depends on the locale. A comma is taken as the decimal point only
    // where the locale uses one, while "21.5x" and "1e307" are refused in both.
    const bool comma = QLocale().decimalPoint() == QStringLiteral(",");
    const QString key = QStringLiteral("150361001 2015/06/02 08:00:00");
    struct Case {
        QLineEdit* box;
        const char* column;
        const char* typed;
        const char* storedWithPoint;  // nullptr: refused
        const char* storedWithComma;
    };
    const Case cases[] = {
        {ui->txtChannelT, "ChannelT", "21,5", nullptr, "21.5"},
        {ui->txtChannelT, "ChannelT", "21.5", "21.5", "21.5"},
        {ui->txtChannelT, "ChannelT", "21.5x", nullptr, nullptr},
        {ui->txtChannel_3, "Channel3", "1,5", nullptr, "1.50"},
        {ui->txtChannel_3, "Channel3", "1e307", nullptr, nullptr},
        {ui->txtChannel_3, "Channel3", "-3.1", "-3.10", "-3.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = storedReading(key, QLatin1String(c.column));
        env.prompts.clear();
        c.box->setText(QLatin1String(c.typed));
        panel().imgPrevData_Click();
        const char* expected = comma ? c.storedWithComma : c.storedWithPoint;
        // On an accepted case there is no prompt, the normalised text is stored, and Next returns
        // to the reading that the earlier move left.
        if (expected) {
            EXPECT_TRUE(env.prompts.calls().empty());
            EXPECT_EQ(storedReading(key, QLatin1String(c.column)), QLatin1String(expected));
            panel().imgNextData_Click();
        } else {
            ASSERT_EQ(env.prompts.calls().size(), 1U);
            EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(QStringLiteral("The value \"") + QLatin1String(c.typed) +
                                                               QStringLiteral("\" of ")));
            EXPECT_EQ(storedReading(key, QLatin1String(c.column)), before);
            c.box->setText(before);  // put right: the user may move on
        }
        // Both branches end on the same reading: accepted cases come back by Next, and refused
        // ones never leave it.
        ASSERT_EQ(this->key(), key);
    }
}

TEST_F(Readings, KeyFilterOfTheValueBoxes) {
    arrange({{1, 0}});
    start();
    toReadings();
    // The box is cleared first, so the '-' is the first character. The letters are dropped, while
    // digits, '-', ',' and '.' pass the filter.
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
    // Changing the time re-keys the shown reading at once, and it stays last in the order.
    ui->dtpRtime->setTime(QTime(8, 30, 0));
    EXPECT_EQ(key(), QStringLiteral("150361001 2015/06/02 08:30:00"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("3 of 3"));
    // The date 06/01 with time 08:30 is taken by another reading, so the change is refused, the
    // date picker goes back to 06/02, and 06/01 still has its two readings.
    ui->dtpRdate->setDate(QDate(2015, 6, 1));
    EXPECT_EQ(env.prompts.texts(), QStringList{QStringLiteral("There is already a reading on 2015/06/01 at 08:30:00")});
    EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Duplicate Reading"));
    EXPECT_EQ(ui->dtpRdate->date(), QDate(2015, 6, 2));
    EXPECT_EQ(ui->dtpRtime->time(), QTime(8, 30, 0));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\" WHERE ReadingDate = '2015/06/01'")), 2);

    // Before the first reading it becomes the first; the typed value is still there.
    env.prompts.clear();
    // The date 05/31 is free, so the reading moves to first place with FullDate updated. The
    // channel value typed earlier is still unstored but stays in its box, and the next move stores
    // it as "9.50".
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
    // Five moves back from 9 of 9 land on 4 of 9.
    for (int i = 0; i < 5; ++i)
        panel().imgPrevData_Click();
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("4 of 9"));
    // A round trip through tab 3 keeps the position, while a round trip through tab 0 opens the
    // readings on the last one again.
    ui->SSTab1->setCurrentIndex(3);
    ui->SSTab1->setCurrentIndex(2);
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("4 of 9"));
    EXPECT_EQ(key(), QStringLiteral("150361001 2015/06/04 08:00:00"));
    ui->SSTab1->setCurrentIndex(0);
    ui->SSTab1->setCurrentIndex(2);
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("9 of 9"));
}

// A NULL temporal flag shows as checked, which is the same rule as flagShown for a null value.
TEST_F(Readings, AFlagStoredAsNullShowsChecked) {
    arrange({{1, 0}});
    {
        auto db = env.open();
        db->exec("UPDATE \"150361001\" SET Plottemporal = NULL, PlotSpatial = 0");
    }
    start();
    toReadings();
    EXPECT_TRUE(ui->chkTemporal->isChecked());
    EXPECT_FALSE(ui->chkSpatial->isChecked());
}

TEST_F(Readings, BatchDeletionTakesWholeDaysAndReportsTheCount) {
    // The readings fall on 06/01 08:00, 06/02 at 08:00, 18:00 and 23:59, and 06/03 08:00. The
    // range 06/02 to 06/02 takes all three June 2 readings, including 23:59.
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
    // The prompt's answer is not set here, and nothing is deleted.
    deleteWith(june2);
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].text, question);
    EXPECT_EQ(env.prompts.calls()[0].buttons, Buttons::YesNo);
    EXPECT_EQ(env.prompts.calls()[0].defaultButton, Answer::No);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\"")), 5);

    env.prompts.clear();
    env.prompts.answer(Answer::Yes);
    deleteWith(june2);
    EXPECT_EQ(env.prompts.texts(),
              (QStringList{question, QStringLiteral("3 readings were deleted from 2015/06/02 and 2015/06/02")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\"")), 2);
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("2 of 2"));

    env.prompts.clear();
    // With the start after the end there is no question, and the report says 0 readings.
    deleteWith([](frmBatchDel* d) {
        d->ui()->DelStart->setSelectedDate(QDate(2015, 6, 3));
        d->ui()->DelEnd->setSelectedDate(QDate(2015, 6, 1));
        d->ui()->OKButton->click();
    });
    EXPECT_EQ(env.prompts.texts(),
              QStringList{QStringLiteral("0 readings were deleted from 2015/06/03 and 2015/06/01")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\"")), 2);

    env.prompts.clear();
    // Cancel closes the dialog without a prompt or any deletion.
    deleteWith([](frmBatchDel* d) { d->ui()->CancelButton->click(); });
    EXPECT_TRUE(env.prompts.calls().empty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\"")), 2);
}

TEST_F(Readings, SingleDeletionShowsTheLatestAndDeleteAllKeepsTheTable) {
    arrange({{1, 0}, {2, 0}, {3, 0}});
    start();
    toReadings();
    // The first reading (06/01) is deleted. The panel then shows the latest, and the dialog's
    // start date is the test clock's date.
    panel().imgFirst_Click();
    deleteWith([](frmBatchDel* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("SensorData Deletion"));
        EXPECT_EQ(d->ui()->DelStart->selectedDate(), QDate(2015, 6, 30));
        d->ui()->cmdSingleDel->click();
    });
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\" WHERE ReadingDate = '2015/06/01'")), 0);
    EXPECT_EQ(key(), QStringLiteral("150361001 2015/06/03 08:00:00"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("2 of 2"));

    // DELETE ALL asks first, naming the sensor and the count; No keeps everything.
    env.prompts.clear();
    deleteWith([](frmBatchDel* d) { d->ui()->Command1->click(); });
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].text,
              QStringLiteral("Permanently delete all 2 readings of sensor 150361001?\r\nThis cannot be undone."));
    EXPECT_EQ(env.prompts.calls()[0].defaultButton, Answer::No);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\"")), 2);
    env.prompts.answer(Answer::Yes);
    // Answered Yes, every reading goes but the table itself remains, and the panel shows the
    // empty-table prompt again.
    deleteWith([](frmBatchDel* d) { d->ui()->Command1->click(); });
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\"")), 0);
    EXPECT_TRUE(env.open()->tableExists(QStringLiteral("150361001")));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("0 of 0"));
    EXPECT_EQ(ui->lblError->text(), QStringLiteral("0 Readings - Click the Add button to add a reading"));

    // Deleting from an empty table is logged and changes nothing.
    deleteWith([](frmBatchDel* d) { d->ui()->cmdSingleDel->click(); });
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" imgDeleteReading_Click")));
}

TEST_F(Readings, TheUtilitiesTabListsTheBackups) {
    env.addSensor(kId);
    start();
    // Index 7 is the Utilities tab. The list is rebuilt on entering it, so the tab is left and
    // entered again after the files are made.
    ui->SSTab1->setCurrentIndex(7);
    EXPECT_EQ(ui->lstFiles->count(), 0);
    QDir().mkpath(env.dataFolder() + QStringLiteral("/MPBXbackup"));
    // The backup of a day: a copy of the file, or the server's dump (which lists its dumps only).
    const QString backup =
        QStringLiteral("MPBXbackup_2015-06-30") + (env.onServer() ? QStringLiteral(".dump") : QStringLiteral(".mdb"));
    for (const QString& name : {backup, QStringLiteral("notes.txt")}) {
        QFile f(env.dataFolder() + QStringLiteral("/MPBXbackup/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ui->SSTab1->setCurrentIndex(0);
    ui->SSTab1->setCurrentIndex(7);
    // The list starts with a header row. On a file database, every file in the folder is listed
    // (header, .mdb and notes.txt), while on a server only the dump is listed.
    ASSERT_EQ(ui->lstFiles->count(), env.onServer() ? 2 : 3);
    EXPECT_EQ(ui->lstFiles->item(0)->text(), QStringLiteral("List of Backups:"));
    EXPECT_EQ(ui->lstFiles->item(1)->text(), backup);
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
    // Opening the readings tab removes a datafile.txt left in the data folder.
    EXPECT_FALSE(QFile::exists(leftover));
}

// ---- Sequences of a user's steps on the demonstration database ------------------

class ReadingSteps : public Readings {
protected:
    // The fixture uses the demonstration database and a shown window, so the clicks and typing go
    // through the real widgets.
    void SetUp() override {
        env.useDemoDatabase();
        start();
        show();
    }
    QString keyOf(const QString& id, const QString& table, const QString& where) const {
        auto db = env.open();
        SqlStatement st(
            *db, (QStringLiteral("SELECT DateTimeKey FROM \"") + table + QStringLiteral("\" ") + where).toStdString());
        return st.step() ? st.string(0) : id + QStringLiteral(" <none>");
    }
    int readingsOf(const QString& id) const { return count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(id)); }
};

TEST_F(ReadingSteps, AReadingAnotherEngineerChangedMeanwhileKeepsTheirEditAndTheUserCanTypeTheirsAgain) {
    // A concurrent edit needs a second connection, which only the server gives.
    if (!env.onServer())
        GTEST_SKIP() << "one engineer at a time works on a database file";
    clickTab(2);
    const QString shown = key();
    const QString c1 = ui->txtChannel_1->text();
    const QString c2 = ui->txtChannel_2->text();
    // Ann, on another PC, corrects channel 1 of the reading shown here.
    {
        auto ann = env.openAs(QStringLiteral("ann"));
        SqlStatement fix(*ann, "UPDATE \"260361004\" SET Channel1 = '99.00' WHERE DateTimeKey = ?");
        fix.bind(1, shown);
        // A count of one changed row confirms that the reading shown exists.
        ASSERT_EQ(fix.exec(), 1);
    }
    env.prompts.clear();
    // Channel 2 is typed after Ann's change, so the move finds the stored row changed. It stores
    // nothing, names Ann and Channel1, and reloads the stored values, which puts channel 2 back to
    // c2.
    typeInto(ui->txtChannel_2, QStringLiteral("1.23"));
    panel().imgPrevData_Click();
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].text,
              QStringLiteral("The reading ") + shown +
                  QStringLiteral(" was changed by ann since it was shown (Channel1): your changes were not stored.\r\n"
                                 "The stored values are shown now; type your changes again to store them."));
    // The user stays on the reading, which shows her value and the stored channel 2.
    EXPECT_EQ(key(), shown);
    EXPECT_EQ(ui->txtChannel_1->text(), QStringLiteral("99.00"));
    EXPECT_EQ(ui->txtChannel_2->text(), c2);
    EXPECT_EQ(storedReading(shown, QStringLiteral("Channel2")), c2);

    env.prompts.clear();
    // Typed again, the value is stored on the move, and Ann's Channel1 stays.
    typeInto(ui->txtChannel_2, QStringLiteral("1.23"));
    panel().imgPrevData_Click();
    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(key(), shown);
    EXPECT_EQ(storedReading(shown, QStringLiteral("Channel1")), QStringLiteral("99.00"));
    EXPECT_EQ(storedReading(shown, QStringLiteral("Channel2")), QStringLiteral("1.23"));
    // This confirms that 99.00 was a real change to channel 1.
    EXPECT_NE(c1, QStringLiteral("99.00"));
}

TEST_F(ReadingSteps, AMissingReadingTableIsCreatedAndTheNewSensorsReadingsGoIntoIt) {
    clickTab(2);
    // In this demo the readings tab opens on 260361004, and imgNext then goes to 260361003.
    ASSERT_EQ(ui->txtSensor3->text(), QStringLiteral("260361004"));
    const QStringList readingsOf004 = dump(QStringLiteral("260361004"));
    env.open()->exec("DROP TABLE \"260361003\"");  // removed outside the program
    clickTab(0);
    click(ui->imgNext);
    ASSERT_EQ(ui->txtSensor->text(), QStringLiteral("260361003"));
    env.prompts.clear();
    clickTab(2);
    // Opening the readings of the sensor whose table was dropped prompts once and creates an empty
    // table for it.
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(
        QStringLiteral("The data table for Sensor 260361003 could not be found\r\nA new table will be created")));
    // The new, empty table is shown: nothing of the sensor shown before.
    EXPECT_EQ(ui->txtSensor3->text(), QStringLiteral("260361003"));
    EXPECT_TRUE(key().isEmpty());
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("0 of 0"));
    EXPECT_EQ(ui->lblError->text(), QStringLiteral("0 Readings - Click the Add button to add a reading"));

    click(ui->imgAddReading);
    EXPECT_EQ(key(), QStringLiteral("260361003 2015/06/30 14:02:11"));
    typeInto(ui->txtChannel_1, QStringLiteral("12.5"));
    clickTab(0);
    EXPECT_EQ(readingsOf(QStringLiteral("260361003")), 1);
    EXPECT_EQ(
        keyOf(QStringLiteral("260361003"), QStringLiteral("260361003"), QStringLiteral("WHERE Channel1 = '12.50'")),
        QStringLiteral("260361003 2015/06/30 14:02:11"));
    // The readings of the sensor shown before are untouched.
    EXPECT_EQ(dump(QStringLiteral("260361004")), readingsOf004);
}

TEST_F(ReadingSteps, ATypedDateOrTimeCountsWhateverIsClickedNext) {
    clickTab(2);
    const int before = readingsOf(QStringLiteral("260361004"));
    ASSERT_EQ(key(), QStringLiteral("260361004 2026/11/20 08:00:00"));
    // A time typed over the whole text, then a button that takes no focus.
    typeInto(ui->dtpRtime, QStringLiteral("09:15:30"));
    typeInto(ui->txtChannel_2, QStringLiteral("16.25"));
    click(ui->imgPrevData);
    EXPECT_EQ(key(), QStringLiteral("260361004 2026/11/19 08:00:00"));
    EXPECT_EQ(storedReading(QStringLiteral("260361004 2026/11/20 09:15:30"), QStringLiteral("Channel2")),
              QStringLiteral("16.25"));
    EXPECT_EQ(storedReading(QStringLiteral("260361004 2026/11/20 09:15:30"), QStringLiteral("FullDate")),
              QStringLiteral("2026-11-20 09:15:30"));

    // A typed date, then Add New.
    typeInto(ui->dtpRdate, QStringLiteral("2026/7/10"));
    click(ui->imgAddReading);
    EXPECT_EQ(storedReading(QStringLiteral("260361004 2026/07/10 08:00:00"), QStringLiteral("ReadingDate")),
              QStringLiteral("2026/07/10"));
    EXPECT_EQ(readingsOf(QStringLiteral("260361004")), before + 1);
    EXPECT_EQ(key(), QStringLiteral("260361004 2026/11/20 09:15:30"));  // the last in time order

    // A typed time, then closing the window.
    typeInto(ui->dtpRtime, QStringLiteral("08:00:00"));
    EXPECT_EQ(ui->dtpRtime->text(), QStringLiteral("08:00:00"));
    window->close();
    EXPECT_EQ(storedReading(QStringLiteral("260361004 2026/11/20 08:00:00"), QStringLiteral("Channel2")),
              QStringLiteral("16.25"));
    EXPECT_EQ(readingsOf(QStringLiteral("260361004")), before + 1);
    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ReadingSteps, TheReadingsTabOpensOnTheCurrentSensorsReadingAfterAFilterOrABackup) {
    // On 260361003, three readings back from the last, then to the Utilities tab.
    clickTab(0);
    click(ui->imgNext);
    clickTab(2);
    for (int i = 0; i < 3; ++i)
        click(ui->imgPrevData);
    const int of003 = readingsOf(QStringLiteral("260361003"));
    ASSERT_EQ(ui->txtRcount->text(), QStringLiteral("%1 of %2").arg(of003 - 3).arg(of003));
    clickTab(7);
    // The filter makes 260361002 current: its own last reading is shown.
    typeInto(ui->txtFilterLevel, QStringLiteral("Level 1040"));
    click(ui->imgFilter);
    ASSERT_EQ(ui->txtSensor->text(), QStringLiteral("260361002"));
    clickTab(2);
    const int of002 = readingsOf(QStringLiteral("260361002"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("%1 of %1").arg(of002));
    EXPECT_EQ(key(), QStringLiteral("260361002 2026/11/30 08:00:00"));

    // A backup opens the list again on the lowest number, 260361001.
    click(ui->imgPrevData);
    clickTab(7);
    click(ui->imgBackup);
    ASSERT_EQ(ui->txtSensor->text(), QStringLiteral("260361001"));
    clickTab(2);
    const int of001 = readingsOf(QStringLiteral("260361001"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("%1 of %1").arg(of001));
    EXPECT_EQ(key(), QStringLiteral("260361001 2026/11/30 08:00:00"));
}

TEST_F(ReadingSteps, TheCounterShowsEveryDigitOfALargeCount) {
    {
        // 100,035 readings of one sensor, a minute apart.
        auto db = env.open();
        db->exec("DELETE FROM \"260361004\"");
        // The time i minutes after 2020-01-01 in a form, as each engine writes it.
        const auto at = [&](const char* fileForm, const char* serverForm) {
            return env.onServer() ? QStringLiteral("to_char(timestamp '2020-01-01' + i * interval '1 minute', '%1')")
                                        .arg(QLatin1String(serverForm))
                                  : QStringLiteral("strftime('%1', '2020-01-01', '+' || i || ' minutes')")
                                        .arg(QLatin1String(fileForm));
        };
        // The recursive count runs from 0 to 100034, which inserts 100035 rows one minute apart.
        // The at helper builds the timestamp with strftime on the file engine and to_char on the
        // server, in the form each column needs.
        db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 100034) "
                                "INSERT INTO \"260361004\" (DateTimeKey, ReadingDate, ReadingTime, FullDate, "
                                "Plottemporal, PlotSpatial) SELECT '260361004 ' || %1, %2, %3, %4, 1, 0 FROM n")
                     .arg(at("%Y/%m/%d %H:%M:%S", "YYYY/MM/DD HH24:MI:SS"), at("%Y/%m/%d", "YYYY/MM/DD"),
                          at("%H:%M:%S", "HH24:MI:SS"), at("%Y-%m-%d %H:%M:%S", "YYYY-MM-DD HH24:MI:SS")));
    }
    // A large font, as on a screen set to larger text.
    QFont large = window->font();
    large.setPointSize(16);
    window->setFont(large);
    clickTab(2);
    ASSERT_EQ(ui->txtRcount->text(), QStringLiteral("100035 of 100035"));
    // Pending events are processed so that the new font and layout apply before the width is
    // measured.
    QApplication::processEvents();
    const QLineEdit* counter = ui->txtRcount;
    const int textWidth = counter->fontMetrics().horizontalAdvance(counter->text());
    // The box's text area (its width less the frame and the usual margins) holds the whole text.
    EXPECT_GE(counter->width() - 8, textWidth) << counter->width() << " for " << textWidth;
}

TEST(ReadingsWithoutSensors, TheReadingsTabSaysOnceThatASensorIsNeeded) {
    rv::test::TestEnv env;
    // With no sensors, the window is built and loaded directly instead of through the fixture, and
    // it is terminated at the end.
    frmRockvisor window(*env.state);
    ASSERT_TRUE(window.Form_Load(env.folders));
    env.prompts.clear();
    rv::test::controlsOf(window).SSTab1->setCurrentIndex(2);
    ASSERT_EQ(env.prompts.calls().size(), 1U) << env.prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(QStringLiteral("Please add a sensor")));
    // Nothing can be typed where no reading can go.
    EXPECT_FALSE(rv::test::controlsOf(window).grpChannels->isEnabled());
    EXPECT_FALSE(rv::test::controlsOf(window).txtChannelT->isEnabled());
    window.Form_Terminate();
}

TEST_F(Readings, ASensorWhoseNumberIsNoSensorNumberIsToldOnce) {
    env.addSensor(kId);
    {
        // Put there by another tool: "15036100" has eight digits.
        auto db = env.open();
        db->exec("INSERT INTO Sensors (InstrumentID, SensorType, Destroyed, HeadLocation) VALUES ('15036100', '61', "
                 "'No', 1)");
    }
    start();
    ui->imgNext->click();
    ASSERT_EQ(ui->txtSensor->text(), QStringLiteral("15036100"));
    env.prompts.clear();
    // Six tab changes, three of them onto readings, raise a single prompt. Tab 3 is refused for
    // this sensor.
    for (const int tab : {2, 0, 2, 3, 0, 2}) {
        ui->SSTab1->setCurrentIndex(tab);
        if (tab == 3) {
            EXPECT_NE(ui->SSTab1->currentIndex(), 3);  // nothing to draw
        }
    }
    EXPECT_EQ(env.prompts.texts(),
              QStringList{QStringLiteral("\"15036100\" is not a valid sensor number (nine digits 0 "
                                         "to 9), so the readings of this sensor cannot be "
                                         "opened.")});
    // No readings table is created under the invalid number.
    EXPECT_FALSE(env.open()->tableExists(QStringLiteral("15036100")));
}

TEST_F(Readings, TheEmptyPanelTakesNoTypingUntilAReadingIsAdded) {
    env.addSensor(kId);
    start();
    show();
    clickTab(2);
    // Before any reading exists, keys typed into the boxes are ignored and the spatial flag is
    // disabled.
    QTest::keyClicks(ui->txtChannel_1, QStringLiteral("5"));
    QTest::keyClicks(ui->txtChannelT, QStringLiteral("21"));
    EXPECT_TRUE(ui->txtChannel_1->text().isEmpty());
    EXPECT_TRUE(ui->txtChannelT->text().isEmpty());
    EXPECT_FALSE(ui->chkSpatial->isEnabled());
    click(ui->imgAddReading);
    typeInto(ui->txtChannel_1, QStringLiteral("5"));
    typeInto(ui->txtChannelT, QStringLiteral("21"));
    click(ui->chkSpatial);
    // Leaving the tab stores the new reading: the channel padded to "5.00", the temperature as
    // typed, and the spatial flag as 1.
    clickTab(0);
    EXPECT_EQ(storedReading(QStringLiteral("150361001 2015/06/30 14:02:11"), QStringLiteral("Channel1")),
              QStringLiteral("5.00"));
    EXPECT_EQ(storedReading(QStringLiteral("150361001 2015/06/30 14:02:11"), QStringLiteral("ChannelT")),
              QStringLiteral("21"));
    EXPECT_EQ(storedReading(QStringLiteral("150361001 2015/06/30 14:02:11"), QStringLiteral("PlotSpatial")),
              QStringLiteral("1"));
}

}  // namespace
