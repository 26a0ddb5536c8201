// The platform layers: the recordset cursor, typing into date and time
// pickers, data folder resolution and the single-instance test.

#include "platform/DataFolder.h"
#include "platform/Errors.h"
#include "platform/KeyFilter.h"
#include "platform/SingleInstance.h"
#include "store/FileDatabase.h"
#include "store/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

using namespace rv;

namespace {

// Five readings of one sensor, inserted out of date order; the recordset
// opened with all its rows read and paged.
class RecordsetTest : public ::testing::TestWithParam<Recordset::Loading> {
protected:
    // Five rows are inserted in the order k3, k1, k5, k2, k4, but the recordset's query sorts them
    // by FullDate, so positions 1 to 5 hold k1 to k5. Only k1 and k4 hold "Level 1040". k5 holds
    // the lower-case "level 1040", has Plottemporal 0 and a null ChannelT. k2 has a null
    // Plottemporal, and k3's Level contains an apostrophe, doubled in the SQL literal.
    void SetUp() override {
        db.exec("CREATE TABLE \"150361001\" (DateTimeKey TEXT NOT NULL PRIMARY KEY, ReadingDate TEXT, "
                "ChannelT TEXT, Channel1 TEXT, Plottemporal INTEGER, Level TEXT, FullDate TEXT)");
        db.exec("INSERT INTO \"150361001\" VALUES "
                "('k3', '2015/03/01', '20.1', '3.00', 1, 'O''Brien Drift', '2015-03-01 08:00:00'),"
                "('k1', '2015/01/01', '19.5', '1.00', 1, 'Level 1040', '2015-01-01 08:00:00'),"
                "('k5', '2015/05/01', NULL, '5.00', 0, 'level 1040', '2015-05-01 08:00:00'),"
                "('k2', '2015/02/01', '19.8', '2.00', NULL, 'Level 1115', '2015-02-01 08:00:00'),"
                "('k4', '2015/04/01', '20.7', '4.00', 1, 'Level 1040', '2015-04-01 08:00:00')");
        // The loading mode comes from the test parameter, so every test of this fixture runs once
        // with all rows read and once paged.
        rs.Open(db, QStringLiteral("SELECT * FROM \"150361001\" ORDER BY FullDate"), {}, GetParam());
    }
    // The current row's key is how each test tells where the cursor stands.
    QString key() const { return rs.Field(QStringLiteral("DateTimeKey")).toString(); }
    // Reads the table directly rather than through the recordset, so a check sees what was
    // actually written; "<gone>" marks a key with no row.
    QString storedChannel1(const QString& k) {
        SqlStatement st(db, "SELECT Channel1 FROM \"150361001\" WHERE DateTimeKey = ?");
        st.bind(1, k.toStdString());
        return st.step() ? st.string(0) : QStringLiteral("<gone>");
    }

    // A fresh in-memory database for each test, since gtest builds a new fixture object per test.
    FileDatabase db{QStringLiteral(":memory:"), FileDatabase::Mode::Create};
    Recordset rs;
};

// Positions are one-based: the first row is 1 and the last is RecordCount().
TEST_P(RecordsetTest, MovesPositionsAndEnds) {
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(key(), QStringLiteral("k1"));
    rs.MoveLast();
    EXPECT_EQ(key(), QStringLiteral("k5"));
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    // One step past the last row lands on EOF; a further MoveNext, or reading a field there,
    // throws.
    rs.MoveNext();
    EXPECT_TRUE(rs.EOF_());
    EXPECT_FALSE(rs.BOF());
    EXPECT_EQ(rs.AbsolutePosition(), Recordset::PosEOF);
    EXPECT_THROW(rs.MoveNext(), RvError);
    EXPECT_THROW(rs.Field(QStringLiteral("ChannelT")), RvError);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.BOF());
    EXPECT_EQ(rs.AbsolutePosition(), Recordset::PosBOF);
    // With five rows, 3 is valid and 6 is out of range, so it throws.
    rs.SetAbsolutePosition(3);
    EXPECT_EQ(key(), QStringLiteral("k3"));
    EXPECT_THROW(rs.SetAbsolutePosition(6), RvError);
}

// Position 2 is k2, whose Plottemporal is null. Field lookups ignore case, while FieldName returns
// the name as the table declares it.
TEST_P(RecordsetTest, FieldsByNameWithoutRegardToCaseAndNulls) {
    rs.SetAbsolutePosition(2);
    EXPECT_EQ(rs.Field(QStringLiteral("datetimekey")).toString(), QStringLiteral("k2"));
    EXPECT_EQ(rs.Field(QStringLiteral("CHANNEL1")).toString(), QStringLiteral("2.00"));
    EXPECT_TRUE(rs.Field(QStringLiteral("Plottemporal")).isNull());
    EXPECT_EQ(rs.FieldName(0), QStringLiteral("DateTimeKey"));
    try {
        rs.Field(QStringLiteral("NoSuchColumn"));
        FAIL() << "an unknown field must fail";
    } catch (const RvError& e) {
        // The error carries its number, so callers can tell an unknown field from other failures.
        EXPECT_EQ(e.number(), err::ItemNotFound);
    }
}

TEST_P(RecordsetTest, BookmarksSurviveMovesFiltersRequeryAndReopening) {
    rs.SetAbsolutePosition(4);
    // A bookmark names a row, not a position: k4 is found again after moves, under a filter, after
    // a requery and in a second recordset.
    const auto mark = rs.GetBookmark();
    EXPECT_NE(mark, 0);
    rs.MoveFirst();
    rs.SetBookmark(mark);
    EXPECT_EQ(key(), QStringLiteral("k4"));

    // The filter compares text without case, so it keeps k1, k4 and k5, and k4 is second among
    // them.
    rs.SetFilter({{QStringLiteral("Level"), FilterOp::Equal, QStringLiteral("LEVEL 1040")}});
    rs.SetBookmark(mark);
    EXPECT_EQ(rs.AbsolutePosition(), 2);  // k1, k4, k5 are seen

    rs.ClearFilter();
    rs.Requery();
    rs.SetBookmark(mark);
    EXPECT_EQ(key(), QStringLiteral("k4"));

    // A separate recordset over the same query resolves the same bookmark, so a bookmark does not
    // belong to one recordset object.
    Recordset again;
    again.Open(db, QStringLiteral("SELECT * FROM \"150361001\" ORDER BY FullDate"));
    again.SetBookmark(mark);
    EXPECT_EQ(again.Field(QStringLiteral("DateTimeKey")).toString(), QStringLiteral("k4"));
    EXPECT_EQ(again.AbsolutePosition(), 4);
}

// Find starts at the current row, k2. A match moves the cursor to it; a miss leaves the cursor at
// EOF.
TEST_P(RecordsetTest, FindSearchesForwardFromTheCurrentRow) {
    rs.SetAbsolutePosition(2);
    EXPECT_TRUE(rs.Find(QStringLiteral("Channel1"), QStringLiteral("4.00")));
    EXPECT_EQ(key(), QStringLiteral("k4"));
    EXPECT_TRUE(rs.Find(QStringLiteral("Channel1"), QStringLiteral("4.00")));  // the current row counts
    EXPECT_EQ(key(), QStringLiteral("k4"));
    EXPECT_FALSE(rs.Find(QStringLiteral("Channel1"), QStringLiteral("1.00")));  // behind the cursor
    EXPECT_TRUE(rs.EOF_());
}

TEST_P(RecordsetTest, FiltersCombineClausesCompareTextWithoutCaseAndDatesAsDates) {
    struct Case {
        std::vector<FilterClause> clauses;
        QStringList keys;
    };
    // The cases, in order: a value with an apostrophe; text without case combined with a boolean
    // on Plottemporal (k5's 0 drops it); an inclusive range on slash-dated text compared as dates
    // (k2 to k4); a numeric comparison on text (4.00 and 5.00 exceed 3.5); and a filter matching
    // nothing.
    const std::vector<Case> cases = {
        {{{QStringLiteral("Level"), FilterOp::Equal, QStringLiteral("O'Brien Drift")}}, {QStringLiteral("k3")}},
        {{{QStringLiteral("Level"), FilterOp::Equal, QStringLiteral("level 1040")},
          {QStringLiteral("Plottemporal"), FilterOp::Equal, true}},
         {QStringLiteral("k1"), QStringLiteral("k4")}},
        {{{QStringLiteral("ReadingDate"), FilterOp::GreaterOrEqual, QDate(2015, 2, 1)},
          {QStringLiteral("ReadingDate"), FilterOp::LessOrEqual, QDate(2015, 4, 1)}},
         {QStringLiteral("k2"), QStringLiteral("k3"), QStringLiteral("k4")}},
        {{{QStringLiteral("Channel1"), FilterOp::Greater, 3.5}}, {QStringLiteral("k4"), QStringLiteral("k5")}},
        {{{QStringLiteral("Level"), FilterOp::Equal, QStringLiteral("Nowhere")}}, {}},
    };
    // Each SetFilter leaves the cursor on the first matching row. The loop walks to EOF, and the
    // next SetFilter repositions the cursor.
    for (const auto& c : cases) {
        rs.SetFilter(c.clauses);
        QStringList seen;
        for (; !rs.EOF_(); rs.MoveNext())
            seen << key();
        EXPECT_EQ(seen, c.keys) << c.clauses.front().column.toStdString();
        EXPECT_EQ(rs.RecordCount(), c.keys.size());
        // After the walk the cursor sits at EOF, so BOF is true only when the filter matched
        // nothing and both ends coincide.
        EXPECT_EQ(rs.BOF(), c.keys.isEmpty());
    }
    rs.ClearFilter();
    EXPECT_EQ(rs.RecordCount(), 5);
}

TEST_P(RecordsetTest, WritesGoThroughToTheDatabase) {
    rs.SetAbsolutePosition(3);
    // The field name is matched without case. Before Update, reading the field returns the pending
    // value.
    rs.SetField(QStringLiteral("channel1"), QStringLiteral("3.50"));
    EXPECT_EQ(rs.Field(QStringLiteral("Channel1")).toString(), QStringLiteral("3.50"));  // pending edit
    rs.Update();
    EXPECT_EQ(storedChannel1(QStringLiteral("k3")), QStringLiteral("3.50"));

    // Moving off a row with a pending edit stores it.
    rs.SetField(QStringLiteral("Channel1"), QStringLiteral("3.75"));
    // Moving off a row with a pending edit stores that edit before the move.
    rs.MoveNext();
    EXPECT_EQ(storedChannel1(QStringLiteral("k3")), QStringLiteral("3.75"));

    // A new row is added at the end and becomes current.
    rs.AddNew();
    rs.SetField(QStringLiteral("DateTimeKey"), QStringLiteral("k0"));
    rs.SetField(QStringLiteral("FullDate"), QStringLiteral("2014-12-01 08:00:00"));
    rs.SetField(QStringLiteral("Channel1"), QStringLiteral("0.50"));
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 6);
    EXPECT_EQ(rs.AbsolutePosition(), 6);
    EXPECT_EQ(key(), QStringLiteral("k0"));
    EXPECT_TRUE(rs.Field(QStringLiteral("ChannelT")).isNull());
    EXPECT_EQ(storedChannel1(QStringLiteral("k0")), QStringLiteral("0.50"));

    // After a requery the order of the query holds again.
    rs.Requery();
    EXPECT_EQ(key(), QStringLiteral("k0"));

    // A duplicate key is refused by the database and the edit stays pending.
    rs.SetAbsolutePosition(2);
    rs.SetField(QStringLiteral("DateTimeKey"), QStringLiteral("k3"));
    EXPECT_THROW(rs.Update(), DatabaseError);
    rs.CancelUpdate();
    EXPECT_EQ(key(), QStringLiteral("k1"));
}

// Deleting k3 removes it from the table at once. The cursor stays on the vanished row, neither at
// EOF nor readable, until the next move.
TEST_P(RecordsetTest, DeleteLeavesTheCursorOnTheDeletedRowUntilTheNextMove) {
    rs.SetAbsolutePosition(3);
    rs.Delete();
    EXPECT_EQ(storedChannel1(QStringLiteral("k3")), QStringLiteral("<gone>"));
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_FALSE(rs.EOF_());
    EXPECT_THROW(rs.Field(QStringLiteral("DateTimeKey")), RvError);
    // The rows after the deleted one move up a place, so k4 is now at position 3.
    rs.MoveNext();
    EXPECT_EQ(key(), QStringLiteral("k4"));
    EXPECT_EQ(rs.AbsolutePosition(), 3);

    // Deleting the last row (k5) and moving next reaches EOF. k4 is then last, and after it is
    // deleted MovePrevious lands on k2, since k3 is already gone.
    rs.MoveLast();
    rs.Delete();
    rs.MoveNext();
    EXPECT_TRUE(rs.EOF_());
    rs.MoveLast();
    EXPECT_EQ(key(), QStringLiteral("k4"));
    rs.Delete();
    rs.MovePrevious();
    EXPECT_EQ(key(), QStringLiteral("k2"));
}

// Runs the fixture's tests under both loading modes.
INSTANTIATE_TEST_SUITE_P(AllOrPaged, RecordsetTest,
                         ::testing::Values(Recordset::Loading::All, Recordset::Loading::Paged));

// A table of 20,000 readings (more pages than a paged recordset keeps), inserted in an order other than the dates', so
// that a page holds rows from all over the table.
void fillManyReadings(Database& db) {
    db.exec("CREATE TABLE \"150361001\" (DateTimeKey TEXT NOT NULL PRIMARY KEY, Channel1 TEXT, Plottemporal INTEGER, "
            "FullDate TEXT)");
    {
        SqlStatement ins(db, "INSERT INTO \"150361001\" VALUES (?, ?, ?, ?)");
        for (int i = 0; i < 20000; ++i) {
            // 7919 shares no factor with 20000, so i*7919 mod 20000 visits every value from 0 to
            // 19999 exactly once (i=1 gives 7919, i=2 gives 15838, i=3 gives 3757). Each key is
            // therefore unique, and insertion order is scattered against FullDate order.
            const int day = (i * 7919) % 20000;
            // The one prepared statement is reset before each new set of bindings so it can be
            // reused.
            ins.reset();
            ins.bind(1, "k" + std::to_string(day));
            ins.bind(2, std::to_string(day) + ".00");
            // Plottemporal is 1 for every third value, 6667 rows in all, which is what the
            // filtered comparison walks.
            ins.bind(3, day % 3 == 0 ? 1 : 0);
            // Each value is an hour offset from a fixed start, so FullDate order matches the
            // numeric order of the keys.
            ins.bind(4, QDateTime(QDate(2010, 1, 1), QTime(0, 0))
                            .addSecs(3600LL * day)
                            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            .toStdString());
            ins.exec();
        }
    }
}

// Each recordset gets its own database holding the same rows, so that writes made through one
// never show up in the other.
TEST(RecordsetPaged, ManyPagesReadAsWhenEveryRowIsRead) {
    // The same table twice: each recordset writes into its own.
    FileDatabase db(QStringLiteral(":memory:"), FileDatabase::Mode::Create);
    FileDatabase db2(QStringLiteral(":memory:"), FileDatabase::Mode::Create);
    fillManyReadings(db);
    fillManyReadings(db2);
    const QString sql = QStringLiteral("SELECT * FROM \"150361001\" ORDER BY FullDate");
    Recordset all, paged;
    all.Open(db, sql);
    paged.Open(db2, sql, {}, Recordset::Loading::Paged);
    ASSERT_EQ(paged.RecordCount(), 20000);
    const auto same = [&](const char* when) {
        ASSERT_EQ(paged.RecordCount(), all.RecordCount()) << when;
        // Forward, then backward (every page read again after it was let go).
        for (const int position : {1, 700, 1400, 2600, 19999, 3000, 2, 20000}) {
            if (position > all.RecordCount())
                continue;
            all.SetAbsolutePosition(position);
            paged.SetAbsolutePosition(position);
            for (int c = 0; c < all.FieldCount(); ++c)
                ASSERT_EQ(paged.Field(c), all.Field(c)) << when << " at " << position;
        }
        // FieldAt reads Channel1, column 1, at every position without moving the cursor.
        for (int position = 1; position <= all.RecordCount(); ++position)
            ASSERT_EQ(paged.FieldAt(position, 1), all.FieldAt(position, 1)) << when << " at " << position;
    };
    same("opened");
    // An edit far into the table, seen at once and after the page was let go.
    for (Recordset* rs : {&all, &paged}) {
        rs->SetAbsolutePosition(14321);
        rs->SetField(QStringLiteral("Channel1"), QStringLiteral("edited"));
        rs->Update();
    }
    same("edited");
    for (Recordset* rs : {&all, &paged}) {
        rs->MoveFirst();
        // Only the edited row holds the text "edited", so Find from the first row must stop at
        // position 14321 in both modes.
        ASSERT_TRUE(rs->Find(QStringLiteral("Channel1"), QStringLiteral("edited")));
        EXPECT_EQ(rs->AbsolutePosition(), 14321);
        rs->SetFilter({{QStringLiteral("Plottemporal"), FilterOp::Equal, 1}});
    }
    same("filtered");
    for (Recordset* rs : {&all, &paged}) {
        rs->ClearFilter();
        rs->AddNew();
        rs->SetField(QStringLiteral("DateTimeKey"), QStringLiteral("new"));
        // This FullDate sorts after every generated reading, so the new row stays last after the
        // requery as well.
        rs->SetField(QStringLiteral("FullDate"), QStringLiteral("2030-01-01 00:00:00"));
        rs->Update();
        rs->SetAbsolutePosition(17);
        rs->Delete();
        // The move steps off the deleted row, so that both cursors are readable before the
        // comparison.
        rs->MoveNext();
    }
    same("added and deleted");
    for (Recordset* rs : {&all, &paged})
        rs->Requery();
    same("queried again");
}

TEST(RecordsetEmpty, AnEmptyResultIsAtBothEnds) {
    FileDatabase db(QStringLiteral(":memory:"), FileDatabase::Mode::Create);
    db.exec("CREATE TABLE Sensors (InstrumentID TEXT PRIMARY KEY)");
    Recordset rs;
    // An empty result leaves the cursor at BOF and EOF together, with a count of zero.
    rs.Open(db, QStringLiteral("SELECT Sensors.* FROM Sensors ORDER BY InstrumentID DESC;"));
    EXPECT_TRUE(rs.BOF());
    EXPECT_TRUE(rs.EOF_());
    EXPECT_EQ(rs.RecordCount(), 0);
    rs.MoveFirst();  // allowed, and still at both ends
    EXPECT_TRUE(rs.EOF_());
    // AddNew and Update work on an empty result, and the new row becomes current.
    rs.AddNew();
    rs.SetField(QStringLiteral("InstrumentID"), QStringLiteral("150361001"));
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field(QStringLiteral("InstrumentID")).toString(), QStringLiteral("150361001"));
    // After Close, IsOpen is false and any move throws.
    rs.Close();
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_THROW(rs.MoveFirst(), RvError);
}

TEST(PickerTyping, AWholeDateOrTimeTypedIntoAPickerIsTheOneTaken) {
    struct Case {
        bool time;
        int cursor;  // -1: the whole text selected first
        const char* keys;
        const char* shown;
    };
    // cursor -1 selects the whole text with Ctrl+A before typing. Missing leading zeros are padded
    // ("8:5:3" shows as 08:05:03), and separators may be left out. At cursor 4, inside the minutes
    // of 14:02:11, typing "30" changes only the minutes.
    const Case cases[] = {
        {true, -1, "08:00:00", "08:00:00"},      {true, -1, "8:5:3", "08:05:03"},
        {true, -1, "080000", "08:00:00"},        {true, 0, "14:30:00", "14:30:00"},
        {true, 1, "23:59:59", "23:59:59"},       {true, 4, "30", "14:30:11"},
        {false, -1, "2014/12/01", "2014/12/01"}, {false, -1, "2014/2/1", "2014/02/01"},
        {false, 0, "20141201", "2014/12/01"},
    };
    for (const Case& c : cases) {
        QDateTimeEdit picker;
        picker.setDisplayFormat(QLatin1String(c.time ? "HH:mm:ss" : "yyyy/MM/dd"));
        // With keyboard tracking off, the typed text is taken only when interpretText parses it.
        picker.setKeyboardTracking(false);
        picker.setDateTime(QDateTime(QDate(2015, 6, 30), QTime(14, 2, 11)));
        new PickerTypingFilter(&picker);
        picker.show();
        auto* edit = picker.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        if (c.cursor < 0) {
            QTest::keyClick(&picker, Qt::Key_A, Qt::ControlModifier);
        } else {
            edit->deselect();
            edit->setCursorPosition(c.cursor);
        }
        QTest::keyClicks(&picker, QLatin1String(c.keys));
        picker.interpretText();
        EXPECT_EQ(picker.text(), QLatin1String(c.shown)) << c.keys << " at " << c.cursor;
    }
}

TEST(DataFolder, TheOptionOverridesTheSharedDocumentsFolder) {
    // The folder can follow the option as a separate argument or be joined to it with "=". The
    // company folder is the parent of the given folder.
    const auto given = resolveDataFolders(
        {QStringLiteral("rockvisor"), QStringLiteral("--data-folder"), QStringLiteral("/srv/mine/Rockvisor")});
    EXPECT_EQ(given.appDataFolder, QStringLiteral("/srv/mine/Rockvisor"));
    EXPECT_EQ(given.companyFolder, QStringLiteral("/srv/mine"));
    const auto inline_ = resolveDataFolders({QStringLiteral("rockvisor"), QStringLiteral("--data-folder=/tmp/x")});
    EXPECT_EQ(inline_.appDataFolder, QStringLiteral("/tmp/x"));
    const auto standard = resolveDataFolders({QStringLiteral("rockvisor")});
    // Without the option, the folder ends in the company and program subfolders.
    EXPECT_TRUE(standard.appDataFolder.endsWith(QStringLiteral("/Quellstone/Rockvisor")));
}

// The machine's folder when its database is there or the folder may be made
// or written; the user's own folder when the machine's cannot be made.
TEST(DataFolder, TheMachinesFolderUnlessItCannotBeMadeThenTheUsersOwn) {
    QTemporaryDir dir;
    const QString personal = dir.filePath(QStringLiteral("home/.local/share"));
    const QString mine = personal + QStringLiteral("/Quellstone/Rockvisor");
    // Nothing there yet, the shared folder writable: the machine's.
    EXPECT_EQ(defaultDataFolders(dir.filePath(QStringLiteral("shared")), personal).appDataFolder,
              dir.filePath(QStringLiteral("shared/Quellstone/Rockvisor")));
    // The shared "folder" is a file: nothing can be made below it.
    QFile file(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A file stands where the shared root should be, so nothing can be made below it and the
    // user's folder is chosen.
    const DataFolders own = defaultDataFolders(file.fileName(), personal);
    EXPECT_EQ(own.appDataFolder, mine);
    EXPECT_EQ(own.companyFolder, personal + QStringLiteral("/Quellstone"));
    // Choosing the user's folder does not create it.
    EXPECT_FALSE(QFileInfo::exists(personal));  // nothing is created
    // A database already in the machine's folder is used wherever it is.
    const QString shared = dir.filePath(QStringLiteral("shared"));
    // Once a database file exists in the shared program folder, the shared folder is chosen again.
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/Quellstone/Rockvisor")));
    QFile db(shared + QStringLiteral("/Quellstone/Rockvisor/RockvisorVIREVOZA.mdb"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.close();
    EXPECT_EQ(defaultDataFolders(shared, personal).appDataFolder, shared + QStringLiteral("/Quellstone/Rockvisor"));
}

TEST(SingleInstance, ASecondCopyIsRefusedUntilTheFirstEnds) {
    QTemporaryDir dir;
    // Held in a unique_ptr so the first instance can be destroyed partway through the test.
    auto first = std::make_unique<SingleInstance>(dir.path());
    ASSERT_TRUE(first->acquire());
    SingleInstance second(dir.path());
    EXPECT_FALSE(second.acquire());
    // Destroying the first instance frees the claim, and the second's next acquire succeeds.
    first.reset();
    EXPECT_TRUE(second.acquire());
}

}  // namespace
