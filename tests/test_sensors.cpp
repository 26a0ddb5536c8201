// Sensor management through the main window: the sensor record, selection,
// navigation, deletion, adding and the filter.

#include "app/ErrorLog.h"
#include "sensors/AddSensor.h"
#include "sensors/SensorFilter.h"
#include "sensors/SensorList.h"
#include "sensors/SensorNavigation.h"
#include "sensors/SensorRecord.h"
#include "sensors/SensorRules.h"
#include "store/DatabaseUrl.h"
#include "store/Schema.h"
#include "store/SensorData.h"
#include "store/SqlStatement.h"
#include "support/WindowTest.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLocale>
#include <QTest>
#include <QTextDocument>

using namespace rv;
using rv::test::WindowControls;
using rv::test::WindowTest;

namespace {

// ---- Through the window ----------------------------------------------------------

class Sensors : public WindowTest {
protected:
    // A sensor row with the fields the tests look at.
    void add(const QString& id, const QString& level = QStringLiteral("2400"),
             const QString& location = QStringLiteral("North"), const QString& installed = QStringLiteral("2015/05/01"),
             const QString& destroyed = QStringLiteral("No"), bool table = true) {
        // Each call opens its own connection to the test database before start() builds the
        // window, so the rows exist when the window first reads them.
        auto db = env.open();
        // Every sensor gets the same geometry: recess 0.3, head location 1, nodes 0.5 to 2.4,
        // cable '2.40' and E 205. Only the bound values differ between rows.
        SqlStatement ins(*db, "INSERT INTO Sensors (InstrumentID, DateID, TypeID, SensorNo, SensorType, Family, "
                              "Model, Eval, Xarea, LengthofCable, Recess, HeadLocation, NodeLocation1, "
                              "NodeLocation2, NodeLocation3, NodeLocation4, NodeLocation5, Level, Location, "
                              "InstallDate, Destroyed) VALUES (?, ?, '61', ?, '61', 'r5SPLIT', 'EX', 205, "
                              "'SS39', '2.40', 0.3, 1, '0.5', '1.0', '1.5', '2.0', '2.4', ?, ?, ?, ?)");
        ins.bind(1, id.toStdString());
        // DateID is the first four characters of the number and SensorNo the last three, e.g.
        // "150361002" gives "1503" and "002".
        ins.bind(2, id.left(4).toStdString());
        ins.bind(3, id.right(3).toStdString());
        ins.bind(4, level.toStdString());
        ins.bind(5, location.toStdString());
        ins.bind(6, installed.toStdString());
        ins.bind(7, destroyed.toStdString());
        ins.exec();
        // Passing false leaves out the sensor's reading table, which is named after its number;
        // the deletion test needs a sensor without one.
        if (table)
            createReadingTable(*db, id);
    }
    // This reads the recordset's cursor, not a widget, so tests can check that the screen and the
    // cursor agree.
    QString current() const { return env.state->SensorsRS.Field(QStringLiteral("InstrumentID")).toString(); }
    // This returns the selector's item texts in list order.
    QStringList listed() const {
        QStringList ids;
        for (int i = 0; i < ui->cboSensors->count(); ++i)
            ids << ui->cboSensors->itemText(i);
        return ids;
    }
};

TEST_F(Sensors, TheRecordIsShownAndStoredInItsFormats) {
    add(QStringLiteral("150361001"));
    add(QStringLiteral("150361002"));
    start();
    // Of the two sensors, 150361002 is listed first, so it is the one shown as "1 of 2".
    EXPECT_EQ(ui->txtSensor->text(), QStringLiteral("150361002"));
    EXPECT_EQ(ui->txtSnav->text(), QStringLiteral("1 of 2"));
    // With head location 1 the head shows the recess, 0.30. Anchor 3 reads 1.80, which matches
    // node 3 (1.5) plus that 0.3 recess.
    EXPECT_EQ(ui->txtHead->text(), QStringLiteral("0.30"));
    EXPECT_EQ(ui->txtRelSGanchor_3->text(), QStringLiteral("1.80"));
    EXPECT_EQ(ui->lbln_3->text(), QStringLiteral("1.80 m"));
    EXPECT_TRUE(ui->txtChannel_5->isEnabled());
    EXPECT_TRUE(ui->txtNode_1->isEnabled());

    // The edits cover a padded number, an integer node, an emptied node, text with surrounding
    // spaces, a new bolt size and the second head option.
    ui->txtLengthofCable->setText(QStringLiteral("12.5"));
    ui->txtNode_2->setText(QStringLiteral("2"));
    ui->txtNode_3->setText(QString());
    ui->txtE->setText(QStringLiteral(" 205 "));
    ui->txtLevel->setText(QStringLiteral("  Level 2400  "));
    ui->txtNotes->setPlainText(QStringLiteral("Plate re-seated."));
    ui->cboXarea->setCurrentText(QStringLiteral("SS47"));
    ui->Option2->setChecked(true);
    window->navigation().imgNext_Click();  // saves before moving
    // Stored as typed, with a word that the emptied node box gives no loads.
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.contains(QStringLiteral("Node 3 is empty")));
    env.prompts.clear();

    const QString id = QStringLiteral("150361002");
    // The length is stored with two decimals ("12.50") and the node with one ("2.0"). E and Level
    // are trimmed. The second option is stored as head location 0.
    EXPECT_EQ(stored(id, QStringLiteral("LengthofCable")).toString(), QStringLiteral("12.50"));
    EXPECT_EQ(stored(id, QStringLiteral("NodeLocation2")).toString(), QStringLiteral("2.0"));
    EXPECT_EQ(stored(id, QStringLiteral("NodeLocation3")).toString(), QString());
    EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("Eval")).toDouble(), 205.0);
    EXPECT_EQ(stored(id, QStringLiteral("Level")).toString(), QStringLiteral("Level 2400"));
    EXPECT_EQ(stored(id, QStringLiteral("Notes")).toString(), QStringLiteral("Plate re-seated."));
    EXPECT_EQ(stored(id, QStringLiteral("Xarea")).toString(), QStringLiteral("SS47"));
    EXPECT_EQ(stored(id, QStringLiteral("HeadLocation")).toInt(), 0);

    // Coming back reloads the stored record. With the second option the head reads 12.5 + 0.3 =
    // 12.80.
    window->navigation().imgPrevious_Click();
    EXPECT_EQ(ui->txtLengthofCable->text(), QStringLiteral("12.50"));
    EXPECT_TRUE(ui->Option2->isChecked());
    EXPECT_EQ(ui->txtHead->text(), QStringLiteral("12.80"));  // toe: length + recess
    ui->txtE->setText(QStringLiteral("abc"));
    window->record().cmdSave_Click();
    EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("Eval")).toDouble(), 205.0);  // refused, not stored as 0
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(QStringLiteral("The E \"abc\" is not a number")));
}

// One rule for a number typed into any box: the regional decimal separator
// or ".", anything else refused with a message naming the box and the value,
// and the number read is what is stored. Run under a point locale and a
// comma locale (CTest runs every test program under both).
TEST_F(Sensors, EveryNumberBoxFollowsOneRule) {
    add(QStringLiteral("150361001"));
    start();
    show();
    // The locale decides which expected column applies, so one table serves both CTest runs.
    const bool comma = QLocale().decimalPoint() == QStringLiteral(",");
    struct Case {
        QLineEdit* box;
        const char* column;
        const char* caption;
        const char* typed;
        // A null entry means the text must be refused under that locale.
        const char* storedWithPoint;  // nullptr: refused
        const char* storedWithComma;
    };
    // A comma value is refused under a point locale but read as a decimal under a comma locale. A
    // point value is accepted under both. "1e307", "205x" and the hundred-digit recess are refused
    // under both.
    const Case cases[] = {
        {ui->txtNode_1, "NodeLocation1", "Node 1", "0,55", nullptr, "0.55"},
        {ui->txtNode_1, "NodeLocation1", "Node 1", "0.45", "0.45", "0.45"},
        {ui->txtNode_1, "NodeLocation1", "Node 1", "1e307", nullptr, nullptr},
        {ui->txtE, "Eval", "E", "200,5", nullptr, "200.5"},
        {ui->txtE, "Eval", "E", "200.5", "200.5", "200.5"},
        {ui->txtE, "Eval", "E", "205x", nullptr, nullptr},
        {ui->txtLengthofCable, "LengthofCable", "length of the VIREVOZA", "2,4", nullptr, "2.40"},
        {ui->txtLengthofCable, "LengthofCable", "length of the VIREVOZA", "2.4", "2.40", "2.40"},
        {ui->txtRecess, "Recess", "head recess", "0,25", nullptr, "0.25"},
        {ui->txtRecess, "Recess", "head recess",
         "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
         nullptr, nullptr},
    };
    const QString id = QStringLiteral("150361001");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.typed);
        // The boxes are reloaded from the record each round, so only the box under test holds a
        // new value when Save is clicked.
        window->record().fillfields();
        const QVariant before = stored(id, QLatin1String(c.column));
        env.prompts.clear();
        typeInto(c.box, QString());
        c.box->setText(QLatin1String(c.typed));  // as pasted: no key filter stops it
        click(ui->cmdSave);
        // An accepted value must not bring up the not-a-number message, though another prompt such
        // as a geometry warning may still appear.
        const char* expected = comma ? c.storedWithComma : c.storedWithPoint;
        const QVariant now = stored(id, QLatin1String(c.column));
        if (expected) {
            EXPECT_TRUE(env.prompts.calls().empty() ||
                        !env.prompts.calls()[0].text.contains(QStringLiteral("is not a number")));
            // Both sides go through QString::number of a double, so the stored "2.40" and the
            // expected "2.40" compare as the number 2.4 and not as text.
            EXPECT_EQ(QString::number(now.toDouble()), QString::number(QString::fromLatin1(expected).toDouble()));
        } else {
            ASSERT_FALSE(env.prompts.calls().empty());
            EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(QStringLiteral("The ") + QLatin1String(c.caption) +
                                                               QStringLiteral(" \"") + QLatin1String(c.typed) +
                                                               QStringLiteral("\" is not a number")))
                << env.prompts.calls()[0].text.toStdString();
            // A refused value leaves the column exactly as it was before the save.
            EXPECT_EQ(now, before);
        }
        // The sensor's usual geometry again (written beside the program, and read again by it).
        env.open()->exec("UPDATE Sensors SET NodeLocation1 = '0.5', Eval = 205, LengthofCable = '2.40', Recess = 0.3");
        // Requery makes the recordset see the update made on the other connection; without it the
        // next round's fillfields would show the previous row's value.
        env.state->SensorsRS.Requery();
    }
}

TEST_F(Sensors, TheDestroyedBoxKeepsAnEarlierDateAndNoEmptiesIt) {
    // The sensor starts as destroyed. The update then gives it a destruction date and a null head
    // location.
    add(QStringLiteral("150361001"), QStringLiteral("2400"), QStringLiteral("North"), QStringLiteral("2015/05/01"),
        QStringLiteral("Yes"));
    {
        auto db = env.open();
        db->exec("UPDATE Sensors SET DestructionDate = '2015/06/01', HeadLocation = NULL");
    }
    start();
    const QString id = QStringLiteral("150361001");
    EXPECT_EQ(ui->cboDestroyed->currentText(), QStringLiteral("Yes"));
    EXPECT_EQ(ui->txtDestructionDate->text(), QStringLiteral("2015/06/01"));
    EXPECT_TRUE(ui->Option2->isChecked());  // a null head location is the toe option

    // An emptied date box is not written over a stored date; savefields keeps 2015/06/01.
    ui->txtDestructionDate->clear();
    window->record().savefields();
    EXPECT_EQ(stored(id, QStringLiteral("DestructionDate")).toString(), QStringLiteral("2015/06/01"));

    // Typing "n" chooses "No", empties the date box and stores "No".
    QTest::keyClick(ui->cboDestroyed, Qt::Key_N);
    // The change is stored at once, without a save or a navigation step.
    EXPECT_EQ(ui->cboDestroyed->currentText(), QStringLiteral("No"));
    EXPECT_TRUE(ui->txtDestructionDate->text().isEmpty());
    EXPECT_EQ(stored(id, QStringLiteral("Destroyed")).toString(), QStringLiteral("No"));

    // Choosing "Yes" fills the date box from the test clock and stores both the flag and the date
    // immediately.
    QTest::keyClick(ui->cboDestroyed, Qt::Key_Y);
    EXPECT_EQ(ui->txtDestructionDate->text(), QStringLiteral("2015/06/30"));  // today by the test clock
    EXPECT_EQ(stored(id, QStringLiteral("Destroyed")).toString(), QStringLiteral("Yes"));
    EXPECT_EQ(stored(id, QStringLiteral("DestructionDate")).toString(), QStringLiteral("2015/06/30"));
}

TEST_F(Sensors, KeyFiltersOfTheNodeAndRecessBoxes) {
    add(QStringLiteral("150361001"));
    start();
    ui->txtNode_1->clear();
    // The key filter keeps digits, ".", "-" and ",", and drops letters, so "1a.5-,x" becomes
    // "1.5-,". The box is then put back to 0.5 so later steps see a valid node.
    QTest::keyClicks(ui->txtNode_1, QStringLiteral("1a.5-,x"));
    EXPECT_EQ(ui->txtNode_1->text(), QStringLiteral("1.5-,"));
    ui->txtNode_1->setText(QStringLiteral("0.5"));

    // Nothing is stored while the recess is typed (".5" is no number until
    // its last key); leaving the box with Tab stores what was typed.
    ui->txtRecess->clear();
    // The "q" is dropped by the same kind of filter, and the stored recess stays at its inserted
    // 0.3 while typing goes on.
    QTest::keyClicks(ui->txtRecess, QStringLiteral(".q5"));
    EXPECT_EQ(ui->txtRecess->text(), QStringLiteral(".5"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("150361001"), QStringLiteral("Recess")).toDouble(), 0.3);
    EXPECT_TRUE(env.prompts.calls().empty());
    // Tab leaving the box is what stores the value: 0.5, with no prompt.
    QTest::keyClick(ui->txtRecess, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("150361001"), QStringLiteral("Recess")).toDouble(), 0.5);
    EXPECT_TRUE(env.prompts.calls().empty());
}

// A single "-" is set directly, so it reaches the save even though it is no number.
TEST_F(Sensors, ARecessThatIsNotANumberIsRefusedButTheRestIsSaved) {
    add(QStringLiteral("150361001"));
    start();
    ui->txtLevel->setText(QStringLiteral("Level 2520"));
    ui->txtRecess->setText(QStringLiteral("-"));
    // savefields stores the level but refuses the recess. It shows one prompt and writes a line
    // with the routine's name to the error log.
    window->record().savefields();
    const QString id = QStringLiteral("150361001");
    EXPECT_EQ(stored(id, QStringLiteral("Level")).toString(), QStringLiteral("Level 2520"));
    EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("Recess")).toDouble(), 0.3);
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(QStringLiteral("The head recess \"-\" is not a number")));
    EXPECT_TRUE(env.readLog().contains(QStringLiteral("Err #13: Type mismatch G_savefields")));
}

TEST_F(Sensors, ThreeSensorsSteppedThroughWithBothEndMessages) {
    // The list shows 150361003 first and 150361001 last.
    add(QStringLiteral("150361001"));
    add(QStringLiteral("150361002"));
    add(QStringLiteral("150361003"));
    start();
    auto& nav = window->navigation();
    // Previous on the first record only reports the start and does not move.
    nav.imgPrevious_Click();
    EXPECT_EQ(env.prompts.texts(), QStringList{QStringLiteral("Start of Sensors")});
    nav.imgNext_Click();
    // After two steps the cursor and the selector both name 150361001, the third of three.
    nav.imgNext_Click();
    EXPECT_EQ(current(), QStringLiteral("150361001"));
    EXPECT_EQ(ui->cboSensors->currentText(), QStringLiteral("150361001"));
    EXPECT_EQ(ui->txtSnav->text(), QStringLiteral("3 of 3"));
    // Next on the last record adds the end message and leaves the cursor where it was.
    nav.imgNext_Click();
    EXPECT_EQ(env.prompts.texts(), (QStringList{QStringLiteral("Start of Sensors"), QStringLiteral("End of sensors")}));
    EXPECT_EQ(current(), QStringLiteral("150361001"));
}

TEST_F(Sensors, ChoosingASensorSavesTheEditsOfThePreviousOne) {
    add(QStringLiteral("150361001"));
    add(QStringLiteral("150361002"));
    start();
    // The edit is made on the shown sensor, 150361002, before another is chosen.
    ui->txtBorehole->setText(QStringLiteral("BH-9"));
    ui->cboSensors->setCurrentIndex(1);
    // Choosing index 1 (150361001) first stores the borehole on 150361002, then moves the cursor
    // and the screen.
    window->navigation().cboSensors_Click();
    EXPECT_EQ(current(), QStringLiteral("150361001"));
    EXPECT_EQ(ui->txtSensor->text(), QStringLiteral("150361001"));
    EXPECT_EQ(stored(QStringLiteral("150361002"), QStringLiteral("Borehole")).toString(), QStringLiteral("BH-9"));

    // A number not in the table gives two messages in this order, and the cursor does not move.
    ui->cboSensors->setEditText(QStringLiteral("999999999"));
    window->navigation().cboSensors_Click();
    EXPECT_EQ(env.prompts.texts(),
              (QStringList{QStringLiteral("Error: Could not find data on the chosen sensor"),
                           QStringLiteral("Either you are at the first record or the last record.")}));
}

TEST_F(Sensors, TypingInTheSelectorCompletesUntilBackspace) {
    add(QStringLiteral("160361002"));
    add(QStringLiteral("150361003"));
    add(QStringLiteral("150361001"));
    start();
    // The item order is 160361002, 150361003, 150361001, matching the order in which they were
    // added.
    QLineEdit* edit = ui->cboSensors->lineEdit();
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("15"));
    // Completion fills in the rest of the match and selects the added part ("0361003"), so the
    // next keys replace it.
    EXPECT_EQ(edit->text(), QStringLiteral("150361003"));  // first after the top (160361002)
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0361003"));
    // The typed digits overwrite the selected tail and land on the exact number 150361001.
    QTest::keyClicks(edit, QStringLiteral("0361001"));
    EXPECT_EQ(edit->text(), QStringLiteral("150361001"));

    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("15036100"));  // no completion after Backspace
    // The next key after the Backspace brings completion back: "15036100" plus "3" completes to
    // 150361003.
    QTest::keyClick(edit, Qt::Key_3);
    EXPECT_EQ(edit->text(), QStringLiteral("150361003"));
}

TEST_F(Sensors, DeletingTheOnlySensorLeavesNothingBehind) {
    add(QStringLiteral("150361001"));
    {
        auto db = env.open();
        // A second NetworkConfig row, for a number that is not a sensor here, shows that deletion
        // removes only the deleted sensor's row.
        db->exec("INSERT INTO NetworkConfig (SensorID) VALUES ('150361001'), ('150361009')");
    }
    start();
    // The scripted Yes answers the delete confirmation.
    env.prompts.answer(Answer::Yes);
    window->navigation().imgDelete_Click();
    EXPECT_EQ(env.prompts.calls()[0].text, QStringLiteral("Permanently delete Sensor 150361001 from database?"));
    EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Quellstone's ROCKVISOR"));
    // With no sensor left, the selector, the position text and the count all show the empty state.
    EXPECT_EQ(ui->cboSensors->count(), 0);
    EXPECT_EQ(ui->txtSnav->text(), QStringLiteral("No records"));
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sensors")), 0);
    // The sensor's reading table is dropped along with its row.
    EXPECT_FALSE(env.open()->tableExists(QStringLiteral("150361001")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NetworkConfig")), 1);
    // Even a successful delete writes a log line, with error number 0.
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" - Err #0:  imgDelete_Click")));
}

TEST_F(Sensors, DeletingASensorWithoutItsTableStillRemovesItAndAnswerNoKeepsIt) {
    add(QStringLiteral("150361001"));
    // The second sensor is added without its reading table.
    add(QStringLiteral("150361002"), QStringLiteral("2400"), QStringLiteral("North"), QStringLiteral("2015/05/01"),
        QStringLiteral("No"), false);
    start();
    // It is 150361002, shown first, that the delete is asked about.
    window->navigation().imgDelete_Click();  // unscripted: answered No
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sensors")), 2);

    // With Yes, the row goes even though dropping its missing table fails, and the list and the
    // screen move to 150361001.
    env.prompts.answer(Answer::Yes);
    window->navigation().imgDelete_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sensors")), 1);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("150361001")});
    EXPECT_EQ(ui->txtSensor->text(), QStringLiteral("150361001"));
    // The database's own words: "no such table" from the file, "relation … does not exist" from a server.
    EXPECT_TRUE(env.readLog().contains(QRegularExpression(
        QStringLiteral("(no such table: 150361002|table \"150361002\" does not exist) imgDelete_Click"))))
        << env.readLog().toStdString();
}

TEST_F(Sensors, AddingRefusesMalformedNumbers) {
    add(QStringLiteral("150361004"));
    start();
    auto& adder = window->adder();
    struct Case {
        const char* typed;
        const char* message;
    };
    // Each malformed number gives exactly one prompt, titled "Invalid Sensor Number". Its text is
    // the one for the matching checkSensorNumber verdict: length, characters or last three digits.
    const Case cases[] = {{"12345678", "Sensor # must be 9 digits"},
                          {"1503A1001", "Sensor # must be a numeric value"},
                          {"150361000", "Last 3 digits must be between 001 and 999"}};
    for (const auto& c : cases) {
        env.prompts.clear();
        adder.TypedSensorNumber = QString::fromLatin1(c.typed);
        adder.AddTypedSensor();
        ASSERT_EQ(env.prompts.calls().size(), 1U) << c.typed;
        EXPECT_EQ(env.prompts.calls()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Invalid Sensor Number"));
    }
    env.prompts.clear();
    // Cancelling the input box gives two prompts: the request and "No sensor entered".
    env.prompts.cancelInput();
    adder.imgAddSensor_Click();
    EXPECT_EQ(env.prompts.texts(),
              (QStringList{QStringLiteral("Enter new Sensor No:"), QStringLiteral("No sensor entered")}));

    // An unknown type is told but still offered; an existing number is refused.
    env.prompts.clear();
    // The unknown-type notice comes first and is followed by the add confirmation. That
    // confirmation is unscripted, so no sensor is added.
    adder.TypedSensorNumber = QStringLiteral("150351001");
    adder.AddTypedSensor();
    EXPECT_EQ(env.prompts.texts(),
              (QStringList{QStringLiteral("unknown sensor type!"),
                           QStringLiteral("Do you want to add new Sensor 150351001 to the database?")}));
    env.prompts.clear();
    adder.TypedSensorNumber = QStringLiteral("150361004");
    adder.AddTypedSensor();
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    // The refusal message begins with the number and a CRLF. The table still holds the single
    // sensor.
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(QStringLiteral("Sensor 150361004 already exists\r\n")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sensors")), 1);
}

TEST_F(Sensors, AddingANewSensorMakesItCurrentWithItsDefaults) {
    add(QStringLiteral("150361004"));
    start();
    // The input and the Yes answer are queued before the click, because the prompts read their
    // answers from the queue as they appear.
    env.prompts.input(QStringLiteral("150361005"));
    env.prompts.answer(Answer::Yes);
    window->adder().imgAddSensor_Click();

    // The new sensor is appended at the end of the list and becomes the current record.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("150361004"), QStringLiteral("150361005")}));
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("2"));
    EXPECT_EQ(current(), QStringLiteral("150361005"));
    EXPECT_EQ(ui->txtSensor->text(), QStringLiteral("150361005"));
    EXPECT_EQ(ui->cboDestroyed->currentText(), QStringLiteral("No"));
    // The install date comes from the test clock, and the first head option is checked.
    EXPECT_EQ(ui->txtInstallDate->text(), QStringLiteral("2015/06/30"));
    EXPECT_TRUE(ui->Option1->isChecked());
    const QString id = QStringLiteral("150361005");
    // New rows get a zero length ("0.00") and recess, E 205, the fixed family and model, and the
    // last three digits as SensorNo.
    EXPECT_EQ(stored(id, QStringLiteral("LengthofCable")).toString(), QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("Recess")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("Eval")).toDouble(), 205.0);
    EXPECT_EQ(ui->txtE->text(), QStringLiteral("205"));
    EXPECT_EQ(stored(id, QStringLiteral("Family")).toString(), QStringLiteral("r5SPLIT"));
    EXPECT_EQ(stored(id, QStringLiteral("Model")).toString(), QStringLiteral("EX"));
    EXPECT_EQ(stored(id, QStringLiteral("SensorNo")).toString(), QStringLiteral("005"));
    // The new sensor's reading table is created empty.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361005\"")), 0);
    EXPECT_TRUE(TableExists(*env.state, env.databasePath(), id));
}

// ---- Sequences of a user's steps on the demonstration database ------------------

class SensorSteps : public Sensors {
protected:
    // The demonstration database opens on sensor 260361004. The window is shown so that clicks,
    // tab changes and key focus reach real widgets.
    void SetUp() override {
        env.useDemoDatabase();
        start();
        show();
    }
    QVariantMap sensor(const QString& id) const {
        // This returns the whole row keyed by column name, so comparisons cover every column at
        // once.
        return row(QStringLiteral("Sensors"), QStringLiteral("InstrumentID"), id);
    }
    void addNew(const QString& number, Answer answer = Answer::Yes) {
        // Both answers are queued before the click, because the add flow asks for the number and
        // then for confirmation.
        env.prompts.input(number);
        env.prompts.answer(answer);
        click(ui->imgAddSensor);
    }
};

TEST_F(SensorSteps, AddingANumberThatExistsLeavesEverySensorAsItWas) {
    ASSERT_EQ(ui->txtSensor->text(), QStringLiteral("260361004"));
    // A snapshot of every Sensors row is taken to prove later that the refused add changed
    // nothing.
    const QStringList before = dump(QStringLiteral("Sensors"));
    addNew(QStringLiteral("260361002"));
    ASSERT_EQ(env.prompts.calls().size(), 2U);  // the input box and the refusal
    EXPECT_TRUE(env.prompts.calls()[1].text.startsWith(QStringLiteral("Sensor 260361002 already exists\r\n")));
    // The screen, the selector and the cursor still name the same sensor.
    EXPECT_EQ(current(), QStringLiteral("260361004"));
    EXPECT_EQ(ui->cboSensors->currentText(), QStringLiteral("260361004"));

    env.prompts.clear();
    // Changing tab stores the record. It must show the same sensor and raise no prompt, and the
    // table must match the snapshot.
    clickTab(1);
    EXPECT_EQ(ui->txtSensor2->text(), QStringLiteral("260361004"));
    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dump(QStringLiteral("Sensors")), before);

    // What is typed next goes to the sensor on screen, and to it only.
    QVariantMap expected = sensor(QStringLiteral("260361004"));
    expected[QStringLiteral("Level")] = QStringLiteral("Level 1200");
    const QVariantMap other = sensor(QStringLiteral("260361002"));
    typeInto(ui->txtLevel, QStringLiteral("Level 1200"));
    clickTab(0);
    EXPECT_EQ(sensor(QStringLiteral("260361004")), expected);
    EXPECT_EQ(sensor(QStringLiteral("260361002")), other);
    EXPECT_TRUE(env.prompts.calls().empty());
}

TEST_F(SensorSteps, ASensorAnotherEngineerChangedMeanwhileKeepsTheirEditAndTheUserCanTypeTheirsAgain) {
    // Concurrent editing is tested only against a server. On a database file the test is skipped.
    if (!env.onServer())
        GTEST_SKIP() << "one engineer at a time works on a database file";
    ASSERT_EQ(ui->txtSensor->text(), QStringLiteral("260361004"));
    // The window names the shared database it works on.
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Rockvisor VIREVOZA - (sensor type 61) ver 1.1 \u2014 ") + shownUrl(env.databaseUrl()));
    clickTab(1);
    // Ann, on another PC, changes the sensor shown here.
    env.openAs(QStringLiteral("ann"))
        ->exec("UPDATE Sensors SET Level = 'Level 1300', Notes = 'Re-anchored.' WHERE InstrumentID = '260361004'");
    env.prompts.clear();
    // The location is typed, and the tab change that stores it finds the row changed since it was
    // shown.
    typeInto(ui->txtLocation, QStringLiteral("Ramp 3 North"));
    clickTab(0);
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    // The message names the other user and the columns that user changed, and says nothing typed
    // here was stored.
    EXPECT_EQ(env.prompts.calls()[0].text,
              QStringLiteral("Sensor 260361004 was changed by ann since it was shown (Level, Notes): your changes "
                             "were not stored.\r\nThe stored values are shown now; type your changes again to store "
                             "them."));
    EXPECT_EQ(env.prompts.calls()[0].icon, Icon::Exclamation);
    // Her edit is kept and shown; the location typed here was not stored.
    EXPECT_EQ(stored(QStringLiteral("260361004"), QStringLiteral("Level")), QStringLiteral("Level 1300"));
    EXPECT_EQ(stored(QStringLiteral("260361004"), QStringLiteral("Location")), QStringLiteral("Ramp 3 South"));
    EXPECT_EQ(ui->txtLevel->text(), QStringLiteral("Level 1300"));
    EXPECT_EQ(ui->txtNotes->toPlainText(), QStringLiteral("Re-anchored."));
    EXPECT_EQ(ui->txtLocation->text(), QStringLiteral("Ramp 3 South"));

    // Typed again, it is stored beside her edit, recorded as this user's.
    env.prompts.clear();
    clickTab(1);
    typeInto(ui->txtLocation, QStringLiteral("Ramp 3 North"));
    clickTab(0);
    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();
    // The retyped location is stored beside the other user's level. changed_by is this
    // connection's user and row_version reads 3.
    EXPECT_EQ(stored(QStringLiteral("260361004"), QStringLiteral("Location")), QStringLiteral("Ramp 3 North"));
    EXPECT_EQ(stored(QStringLiteral("260361004"), QStringLiteral("Level")), QStringLiteral("Level 1300"));
    EXPECT_EQ(stored(QStringLiteral("260361004"), QStringLiteral("changed_by")), env.open()->user());
    EXPECT_EQ(stored(QStringLiteral("260361004"), QStringLiteral("row_version")).toInt(), 3);
}

// What a screen reader reads of the sensor list, row by row (each row's
// accessible text, which the list's rows give it).
QStringList readOut(const QComboBox* box) {
    // The accessible text role is read, not the display text: the items themselves hold only the
    // numbers.
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->model()->index(i, 0).data(Qt::AccessibleTextRole).toString();
    return names;
}

TEST_F(SensorSteps, TheListShowsWhereEachSensorIsAndFollowsWhatIsStored) {
    // Each row reads "number, level · location" and follows the list order from 260361004 down to
    // 260361001.
    const QStringList demo = {
        QStringLiteral("260361004, Level 1115 · Ramp 3 South"), QStringLiteral("260361003, Level 1115 · O'Brien Drift"),
        QStringLiteral("260361002, Level 1040 · Crosscut 7"), QStringLiteral("260361001, Level 1040 · Drift 12 North")};
    EXPECT_EQ(readOut(ui->cboSensors), demo);
    // The open list's rows are read out so.
    ui->cboSensors->showPopup();
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(ui->cboSensors->view());
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(rows->child(1), nullptr);
    EXPECT_EQ(rows->child(1)->text(QAccessible::Name), demo[1]);
    ui->cboSensors->hidePopup();
    // After the popup closes the window is activated again so that later key events reach it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The items and the box hold the numbers alone.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("260361004"), QStringLiteral("260361003"),
                                     QStringLiteral("260361002"), QStringLiteral("260361001")}));
    EXPECT_EQ(ui->cboSensors->currentText(), QStringLiteral("260361004"));
    // The place is drawn beside the number: the row is wider than the number alone.
    const QStyleOptionViewItem option;
    const QModelIndex first = ui->cboSensors->model()->index(0, 0);
    EXPECT_GT(ui->cboSensors->itemDelegate()->sizeHint(option, first).width(),
              QStyledItemDelegate().sizeHint(option, first).width() +
                  option.fontMetrics.horizontalAdvance(QStringLiteral("Level 1115 · Ramp 3")));

    // A new sensor has no place until one is stored; then the list has it at once.
    addNew(QStringLiteral("260361012"));
    ASSERT_EQ(current(), QStringLiteral("260361012"));
    // Before any place is stored, the new row reads just its number.
    EXPECT_EQ(readOut(ui->cboSensors).last(), QStringLiteral("260361012"));
    clickTab(1);
    typeInto(ui->txtLevel, QStringLiteral("Level 980"));
    typeInto(ui->txtLocation, QStringLiteral("Ore Pass 2"));
    ASSERT_TRUE(ui->txtLocation->hasFocus());
    // Ctrl+S stores the record from the focused box, and the list's last row takes the new place
    // at once.
    QTest::keyClick(ui->txtLocation, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stored(QStringLiteral("260361012"), QStringLiteral("Level")).toString(), QStringLiteral("Level 980"));
    EXPECT_EQ(readOut(ui->cboSensors).last(), QStringLiteral("260361012, Level 980 · Ore Pass 2"));
    // A place changed on one sensor leaves the others' places as they were.
    typeInto(ui->txtLocation, QString());
    click(ui->cmdSave);
    EXPECT_EQ(readOut(ui->cboSensors), QStringList(demo) << QStringLiteral("260361012, Level 980"));

    // A filtered list keeps each sensor's own place.
    env.prompts.clear();
    clickTab(7);
    // Filtering on Level 1040 leaves the last two demo rows, each still read with its own place.
    typeInto(ui->txtFilterLevel, QStringLiteral("Level 1040"));
    click(ui->imgFilter);
    EXPECT_EQ(readOut(ui->cboSensors), demo.mid(2));
    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(SensorSteps, TheFirstTabSummarisesTheReadingsAsTheLoadGraphComputesThem) {
    // Sensor 260361001 (the last in the list): head at the collar, a bolt size.
    ui->cboSensors->setCurrentIndex(3);
    window->navigation().cboSensors_Click();
    ASSERT_EQ(current(), QStringLiteral("260361001"));
    // Its Load v Time tab stores the displacements and loads of its plotted readings.
    clickTab(5);
    clickTab(0);
    auto* summary = window->findChild<QLabel*>(QStringLiteral("lblReadingsSummary"));
    ASSERT_NE(summary, nullptr);
    QTextDocument shown;
    // The label holds HTML. A QTextDocument gives its plain text for the prefix checks, while the
    // table cells are matched in the raw HTML.
    shown.setHtml(summary->text());
    const QString text = shown.toPlainText();

    const int readings = count(QStringLiteral("SELECT count(*) FROM \"260361001\""));
    // The count is formatted with the current locale, as the summary formats it.
    EXPECT_TRUE(text.startsWith(QLocale().toString(readings) + QStringLiteral(" readings, from ")))
        << text.toStdString();
    QStringList values;
    {
        auto db = env.open();
        // The columns come back in this order: Disp1 to Disp5 (indices 0 to 4), zero5 (5) and
        // Load1 to Load5 (6 to 10). The latest plotted reading is picked by FullDate.
        SqlStatement latest(*db, "SELECT Disp1, Disp2, Disp3, Disp4, Disp5, zero5, Load1, Load2, Load3, "
                                 "Load4, Load5 FROM \"260361001\" WHERE Plottemporal = 1 ORDER BY FullDate DESC "
                                 "LIMIT 1");
        ASSERT_TRUE(latest.step());
        for (int c = 0; c < latest.columnCount(); ++c)
            values << QLocale().toString(latest.number(c), 'f', 2);
    }
    // Each anchor's row of the table: its displacement, its segment's load.
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(
            summary->text().contains(QStringLiteral("<td>Anchor %1</td><td align=\"right\">").arg(k) + values[k - 1] +
                                     QStringLiteral("</td><td></td><td>Segment %1</td><td align=\"right\">").arg(k) +
                                     values[5 + k] + QStringLiteral("</td>")))
            << k << values.join(QLatin1Char(' ')).toStdString() << summary->text().toStdString();
    // The welded ring's cell uses zero5, index 5.
    EXPECT_TRUE(summary->text().contains(QStringLiteral("<td>Welded ring</td><td align=\"right\">") + values[5]))
        << summary->text().toStdString();

    // A reading added on the readings tab shows on coming back.
    clickTab(2);
    // Each of the five channels is filled to complete the new reading before the tab changes back.
    click(ui->imgAddReading);
    for (QLineEdit* box : {ui->txtChannel_1, ui->txtChannel_2, ui->txtChannel_3, ui->txtChannel_4, ui->txtChannel_5})
        typeInto(box, QStringLiteral("30.00"));
    clickTab(0);
    shown.setHtml(summary->text());
    EXPECT_TRUE(shown.toPlainText().startsWith(QLocale().toString(readings + 1) + QStringLiteral(" readings, from ")))
        << shown.toPlainText().toStdString();

    // Without a bolt size the loads are not computed, and the summary says why.
    ui->cboXarea->setCurrentIndex(ui->cboXarea->findText(QString()));
    QTest::keyClick(ui->cboXarea, Qt::Key_S, Qt::ControlModifier);
    shown.setHtml(summary->text());
    EXPECT_TRUE(shown.toPlainText().contains(QStringLiteral("Loads are not computed: no VIREVOZA size is selected.")))
        << shown.toPlainText().toStdString();
    // Without a size no segment rows are written.
    EXPECT_FALSE(shown.toPlainText().contains(QStringLiteral("Segment 1")));
}

TEST_F(SensorSteps, ASensorAddedUnderAFilterIsCurrentAndItsDetailsAreStored) {
    const QStringList before = dump(QStringLiteral("Sensors"));
    clickTab(7);
    typeInto(ui->txtFilterLevel, QStringLiteral("Level 1040"));
    click(ui->imgFilter);
    // The filter leaves 260361002 and 260361001, the two sensors on Level 1040.
    ASSERT_EQ(listed(), (QStringList{QStringLiteral("260361002"), QStringLiteral("260361001")}));
    clickTab(0);
    // The new sensor has no level, so it does not match the level filter. Adding it switches the
    // filter off, and all five sensors are counted.
    addNew(QStringLiteral("260361010"));
    // The new sensor (no level yet) is current; the filter that would hide it is off.
    EXPECT_EQ(current(), QStringLiteral("260361010"));
    EXPECT_EQ(ui->txtSensor->text(), QStringLiteral("260361010"));
    EXPECT_EQ(ui->imgFilter->text(), QStringLiteral("Apply Filter"));
    EXPECT_TRUE(ui->lblFilter->isHidden());
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("5"));
    clickTab(1);
    typeInto(ui->txtLevel, QStringLiteral("Level 1040"));
    typeInto(ui->txtLocation, QStringLiteral("Drift 14"));
    // Leaving the tab stores the typed level and location. Coming back shows them reloaded.
    clickTab(0);
    clickTab(1);
    EXPECT_EQ(ui->txtLevel->text(), QStringLiteral("Level 1040"));
    EXPECT_EQ(stored(QStringLiteral("260361010"), QStringLiteral("Level")).toString(), QStringLiteral("Level 1040"));
    EXPECT_EQ(stored(QStringLiteral("260361010"), QStringLiteral("Location")).toString(), QStringLiteral("Drift 14"));
    // The other sensors are as they were.
    QStringList after = dump(QStringLiteral("Sensors"));
    // Dump rows begin with the number and "|", so this drops only the new sensor's row before
    // comparing.
    after.erase(std::remove_if(after.begin(), after.end(),
                               [](const QString& r) { return r.startsWith(QStringLiteral("260361010|")); }),
                after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"260361010\"")), 0);

    // A filter the new sensor matches stays on.
    clickTab(7);
    // A filter that hides destroyed sensors matches the new one, which is added as not destroyed,
    // so the filter stays on.
    click(ui->chkDontShowDestroyed);
    click(ui->imgFilter);
    ASSERT_EQ(ui->imgFilter->text(), QStringLiteral("Remove Filter"));
    clickTab(0);
    addNew(QStringLiteral("260361011"));
    EXPECT_EQ(current(), QStringLiteral("260361011"));
    EXPECT_EQ(ui->imgFilter->text(), QStringLiteral("Remove Filter"));
}

TEST_F(SensorSteps, GeometryIsCheckedWhenTheRecordIsStoredAndAnUnusualEIsConfirmed) {
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* reason;
        const char* caption;  // of the box to correct
        const char* valid;
    };
    // The rows run in sequence on one sensor, and each row's valid value stays stored for the
    // next. The last row shortens the length to 2.5 below node 5's 2.9 from the first row, then
    // sets it back to 3.00. The demo sensor's length is 3.00 and node 1 is 0.50.
    const Case cases[] = {
        {ui->txtNode_5, "9.9", "Node 5 (9.90 m) lies beyond the length of the VIREVOZA (3.00 m)", "Node 5", "2.9"},
        {ui->txtNode_2, "0.3", "Node 2 (0.30 m) must lie deeper than Node 1 (0.50 m)", "Node 2", "1.1"},
        {ui->txtNode_3, "", "Node 3 is empty", "Node 3", "1.7"},
        {ui->txtLengthofCable, "2.5", "Node 5 (2.90 m) lies beyond the length of the VIREVOZA (2.50 m)", "Node 5",
         "3.00"},
    };
    const QString id = QStringLiteral("260361004");
    for (const Case& c : cases) {
        env.prompts.clear();
        typeInto(c.box, QString::fromLatin1(c.typed));
        click(ui->cmdSave);
        // Stored as typed, with a message that names the box to correct.
        ASSERT_EQ(env.prompts.calls().size(), 1U) << c.typed;
        // The bad value is stored anyway. The message gives the reason, names the box to correct
        // and says the load graphs are not drawn until then.
        EXPECT_EQ(env.prompts.calls()[0].text,
                  QStringLiteral("The anchor locations of sensor 260361004 cannot give loads: ") +
                      QLatin1String(c.reason) + QStringLiteral(".\r\nCorrect the box \"") + QLatin1String(c.caption) +
                      QStringLiteral("\" on the 1. Identification tab; until then the load graphs are not drawn for "
                                     "this sensor."));
        // Put right, the record is stored without a word.
        env.prompts.clear();
        typeInto(c.box, QString::fromLatin1(c.valid));
        click(ui->cmdSave);
        EXPECT_TRUE(env.prompts.calls().empty()) << c.valid;
    }
    // Node 3 keeps the valid value from its row.
    EXPECT_EQ(stored(id, QStringLiteral("NodeLocation3")).toString(), QStringLiteral("1.7"));

    // E ten times too large is asked about, No being the default: No keeps the
    // stored E and the user on the box; Yes stores it.
    env.prompts.clear();
    typeInto(ui->txtE, QStringLiteral("2050"));
    // Leaving the tab triggers the E check. The confirmation is unscripted, so No is used.
    clickTab(1);
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(
        env.prompts.calls()[0].text,
        QStringLiteral("E = 2050 GPa is outside the usual range of bolt steel (150 to 250 GPa).\r\nAre you sure?"));
    EXPECT_EQ(env.prompts.calls()[0].defaultButton, Answer::No);
    // On No, the tab does not change, the box keeps 2050 and the stored E stays 205.
    EXPECT_EQ(ui->SSTab1->currentIndex(), 0);
    EXPECT_EQ(ui->txtE->text(), QStringLiteral("2050"));
    EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("Eval")).toDouble(), 205.0);
    // With Yes queued, the same tab change goes through and stores 2050.
    env.prompts.answer(Answer::Yes);
    clickTab(1);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("Eval")).toDouble(), 2050.0);
}

TEST_F(SensorSteps, TheInstallDateIsKeptInTheProgramsDateForm) {
    const QString id = QStringLiteral("260361004");
    clickTab(1);
    // A month-first date is typed together with a valid level, so one store handles both.
    typeInto(ui->txtInstallDate, QStringLiteral("12/31/2026"));
    typeInto(ui->txtLevel, QStringLiteral("Level 1200"));
    env.prompts.clear();
    clickTab(0);
    // Refused with a message; the rest is stored and the user stays on the box.
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(
        QStringLiteral("The install date \"12/31/2026\" is not a valid date and was not saved.")));
    EXPECT_EQ(ui->SSTab1->currentIndex(), 1);
    EXPECT_EQ(ui->txtInstallDate->text(), QStringLiteral("12/31/2026"));
    // The stored install date keeps the demonstration value, while the level beside it is stored.
    EXPECT_EQ(stored(id, QStringLiteral("InstallDate")).toString(), QStringLiteral("2026/07/15"));
    EXPECT_EQ(stored(id, QStringLiteral("Level")).toString(), QStringLiteral("Level 1200"));
    // A date already in year/month/day form is kept as typed. "2026-1-5" is rewritten with slashes
    // and two-digit month and day.
    for (const auto& [typed, kept] : {std::pair{"2026/12/31", "2026/12/31"}, std::pair{"2026-1-5", "2026/01/05"}}) {
        env.prompts.clear();
        typeInto(ui->txtInstallDate, QString::fromLatin1(typed));
        clickTab(0);
        EXPECT_TRUE(env.prompts.calls().empty()) << typed;
        EXPECT_EQ(stored(id, QStringLiteral("InstallDate")).toString(), QString::fromLatin1(kept));
        clickTab(1);
    }
}

class Filter : public Sensors {
protected:
    // The four sensors cover two levels, one with an apostrophe, and one destroyed sensor. Their
    // install dates fall on both ends of 2013 and just after it.
    void SetUp() override {
        add(QStringLiteral("150361001"), QStringLiteral("2400"), QStringLiteral("North"), QStringLiteral("2013/01/01"));
        add(QStringLiteral("150361002"), QStringLiteral("2400"), QStringLiteral("South"), QStringLiteral("2013/06/15"),
            QStringLiteral("Yes"));
        add(QStringLiteral("150361003"), QStringLiteral("O'Brien Drift"), QStringLiteral("North"),
            QStringLiteral("2013/12/31"));
        add(QStringLiteral("150361004"), QStringLiteral("2520"), QStringLiteral("Ramp"), QStringLiteral("2014/01/01"));
        start();
    }
    // The same button applies a filter and removes it, depending on its current state.
    void apply() { window->filter().imgFilter_Click(); }
};

TEST_F(Filter, ALevelWithAnApostropheNarrowsTheListCountAndShownSensor) {
    // The spaces around the level are ignored, and the apostrophe does not break the expression.
    ui->txtFilterLevel->setText(QStringLiteral(" O'Brien Drift "));
    apply();
    EXPECT_TRUE(env.prompts.calls().empty());
    EXPECT_EQ(listed(), QStringList{QStringLiteral("150361003")});
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("1"));
    EXPECT_EQ(ui->txtSensor->text(), QStringLiteral("150361003"));
    EXPECT_EQ(ui->imgFilter->text(), QStringLiteral("Remove Filter"));
    EXPECT_FALSE(ui->lblFilter->isHidden());
    // Navigation works within the filtered set, so Next on its only sensor reports the end.
    window->navigation().imgNext_Click();
    EXPECT_EQ(env.prompts.texts(), QStringList{QStringLiteral("End of sensors")});
}

TEST_F(Filter, DatesCompareAsDatesBothEndsIncluded) {
    ui->txtStartDate->setText(QStringLiteral("2013/01/01"));
    ui->txtEndDate->setText(QStringLiteral("2013/12/31"));
    ui->chkDontShowDestroyed->setChecked(true);
    apply();
    EXPECT_EQ(window->filter().expression(),
              QStringLiteral("Destroyed = 'No' AND InstallDate >= 2013/01/01 AND InstallDate <= 2013/12/31"));
    // Both boundary dates are included, 2013/01/01 and 2013/12/31. 150361002 falls inside the
    // range but is destroyed. 150361004 is after the end date.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("150361003"), QStringLiteral("150361001")}));

    // Removing empties every criterion and shows every sensor again.
    apply();
    EXPECT_EQ(listed().size(), 4);
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("4"));
    EXPECT_EQ(ui->imgFilter->text(), QStringLiteral("Apply Filter"));
    EXPECT_TRUE(ui->lblFilter->isHidden());
    EXPECT_FALSE(ui->chkDontShowDestroyed->isChecked());
    for (QLineEdit* box : {ui->txtFilterLevel, ui->txtFilterLocation, ui->txtStartDate, ui->txtEndDate})
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(ui->txtFilterType->currentText().isEmpty());
}

TEST_F(Filter, AStartDateAloneRunsToTodayAndAnEndDateAloneFrom1999) {
    ui->txtStartDate->setText(QStringLiteral("2013/06/15"));
    apply();
    // With no end date the range runs to the test clock's today, 2015/06/30. That leaves
    // 150361002, 150361003 and 150361004.
    EXPECT_EQ(window->filter().expression(), QStringLiteral("InstallDate >= 2013/06/15 AND InstallDate <= 2015/06/30"));
    EXPECT_EQ(listed().size(), 3);
    // Removing the filter empties the start date, so the next filter has only the end date.
    apply();
    ui->txtEndDate->setText(QStringLiteral("2013/06/15"));
    apply();
    // With no start date the range starts at 1999/01/01. That leaves the two sensors installed on
    // or before 2013/06/15.
    EXPECT_EQ(window->filter().expression(), QStringLiteral("InstallDate >= 1999/01/01 AND InstallDate <= 2013/06/15"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("150361002"), QStringLiteral("150361001")}));
}

TEST_F(Filter, RefusalsChangeNothing) {
    struct Case {
        std::function<void(WindowControls*)> arrange;
        QString message;
    };
    const std::vector<Case> cases = {
        {[](WindowControls*) {}, QStringLiteral("You must enter criteria to filter sensors on")},
        {[](WindowControls* u) { u->txtFilterType->setEditText(QStringLiteral("62")); },
         QStringLiteral("Sensor Type is not recognized\r\n\r\nPlease choose a sensor from the list, or enter the 2 "
                        "digit sensor #")},
        {[](WindowControls* u) { u->txtStartDate->setText(QStringLiteral("2013/13/01")); },
         QStringLiteral("Start date is not a valid date\r\nPlease enter a date in the format yyyy/mm/dd")},
        {[](WindowControls* u) { u->txtEndDate->setText(QStringLiteral("yesterday")); },
         QStringLiteral("End date is not a valid date\r\nPlease enter a date in the format yyyy/mm/dd")},
        {[](WindowControls* u) { u->txtFilterLocation->setText(QStringLiteral("Nowhere")); },
         QStringLiteral("There are no sensors that meet the criteria")},
    };
    // The type, location and date boxes are emptied each round, so every row tests a single
    // criterion. The level box is empty from the start.
    for (const auto& c : cases) {
        ui->txtFilterType->setEditText(QString());
        ui->txtFilterLocation->clear();
        ui->txtStartDate->clear();
        ui->txtEndDate->clear();
        env.prompts.clear();
        c.arrange(ui);
        apply();
        // Each refusal shows one message, and the recordset stays unfiltered with all four sensors
        // and the "Apply Filter" button.
        EXPECT_EQ(env.prompts.texts(), QStringList{c.message});
        EXPECT_FALSE(env.state->SensorsRS.Filtered());
        EXPECT_EQ(listed().size(), 4);
        EXPECT_EQ(ui->imgFilter->text(), QStringLiteral("Apply Filter"));
    }
    // The criteria of a filter that matched nothing stay in their boxes.
    EXPECT_EQ(ui->txtFilterLocation->text(), QStringLiteral("Nowhere"));
}

TEST_F(Filter, TypeAndLevelTogether) {
    // Both 150361001 and 150361002 are on level 2400. 150361002 is still listed because destroyed
    // sensors are not hidden here.
    ui->txtFilterType->setCurrentIndex(0);  // "61: r5SPLIT"
    ui->txtFilterLevel->setText(QStringLiteral("2400"));
    apply();
    EXPECT_EQ(window->filter().expression(), QStringLiteral("SensorType ='61' AND Level ='2400'"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("150361002"), QStringLiteral("150361001")}));
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("2"));
}

}  // namespace
