// The platform layers: the recordset cursor, typing into date and time
// pickers, data folder resolution and the single-instance test.

#include "platform/DataFolder.h"
#include "platform/Errors.h"
#include "platform/KeyFilter.h"
#include "platform/SingleInstance.h"
#include "store/Recordset.h"

#include <QDate>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

using namespace rv;

namespace {

// Five readings of one sensor, inserted out of date order.
class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec("CREATE TABLE `150361001` (DateTimeKey TEXT NOT NULL PRIMARY KEY, ReadingDate TEXT, "
                "ChannelT TEXT, Channel1 TEXT, Plottemporal INTEGER, Level TEXT, FullDate TEXT)");
        db.exec("INSERT INTO `150361001` VALUES "
                "('k3', '2015/03/01', '20.1', '3.00', 1, 'O''Brien Drift', '2015-03-01 08:00:00'),"
                "('k1', '2015/01/01', '19.5', '1.00', 1, 'Level 1040', '2015-01-01 08:00:00'),"
                "('k5', '2015/05/01', NULL, '5.00', 0, 'level 1040', '2015-05-01 08:00:00'),"
                "('k2', '2015/02/01', '19.8', '2.00', NULL, 'Level 1115', '2015-02-01 08:00:00'),"
                "('k4', '2015/04/01', '20.7', '4.00', 1, 'Level 1040', '2015-04-01 08:00:00')");
        rs.Open(db, QStringLiteral("SELECT * FROM `150361001` ORDER BY FullDate"));
    }
    QString key() const { return rs.Field(QStringLiteral("DateTimeKey")).toString(); }
    QString storedChannel1(const QString& k) {
        SQLite::Statement st(db, "SELECT Channel1 FROM `150361001` WHERE DateTimeKey = ?");
        st.bind(1, k.toStdString());
        return st.executeStep() ? QString::fromStdString(st.getColumn(0).getString()) : QStringLiteral("<gone>");
    }

    SQLite::Database db{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
    Recordset rs;
};

TEST_F(RecordsetTest, MovesPositionsAndEnds) {
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(key(), QStringLiteral("k1"));
    rs.MoveLast();
    EXPECT_EQ(key(), QStringLiteral("k5"));
    EXPECT_EQ(rs.AbsolutePosition(), 5);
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
    rs.SetAbsolutePosition(3);
    EXPECT_EQ(key(), QStringLiteral("k3"));
    EXPECT_THROW(rs.SetAbsolutePosition(6), RvError);
}

TEST_F(RecordsetTest, FieldsByNameWithoutRegardToCaseAndNulls) {
    rs.SetAbsolutePosition(2);
    EXPECT_EQ(rs.Field(QStringLiteral("datetimekey")).toString(), QStringLiteral("k2"));
    EXPECT_EQ(rs.Field(QStringLiteral("CHANNEL1")).toString(), QStringLiteral("2.00"));
    EXPECT_TRUE(rs.Field(QStringLiteral("Plottemporal")).isNull());
    EXPECT_EQ(rs.FieldName(0), QStringLiteral("DateTimeKey"));
    try {
        rs.Field(QStringLiteral("NoSuchColumn"));
        FAIL() << "an unknown field must fail";
    } catch (const RvError& e) {
        EXPECT_EQ(e.number(), err::ItemNotFound);
    }
}

TEST_F(RecordsetTest, BookmarksSurviveMovesFiltersRequeryAndReopening) {
    rs.SetAbsolutePosition(4);
    const auto mark = rs.GetBookmark();
    EXPECT_NE(mark, 0);
    rs.MoveFirst();
    rs.SetBookmark(mark);
    EXPECT_EQ(key(), QStringLiteral("k4"));

    rs.SetFilter({{QStringLiteral("Level"), FilterOp::Equal, QStringLiteral("LEVEL 1040")}});
    rs.SetBookmark(mark);
    EXPECT_EQ(rs.AbsolutePosition(), 2);  // k1, k4, k5 are seen

    rs.ClearFilter();
    rs.Requery();
    rs.SetBookmark(mark);
    EXPECT_EQ(key(), QStringLiteral("k4"));

    Recordset again;
    again.Open(db, QStringLiteral("SELECT * FROM `150361001` ORDER BY FullDate"));
    again.SetBookmark(mark);
    EXPECT_EQ(again.Field(QStringLiteral("DateTimeKey")).toString(), QStringLiteral("k4"));
    EXPECT_EQ(again.AbsolutePosition(), 4);
}

TEST_F(RecordsetTest, FindSearchesForwardFromTheCurrentRow) {
    rs.SetAbsolutePosition(2);
    EXPECT_TRUE(rs.Find(QStringLiteral("Channel1"), QStringLiteral("4.00")));
    EXPECT_EQ(key(), QStringLiteral("k4"));
    EXPECT_TRUE(rs.Find(QStringLiteral("Channel1"), QStringLiteral("4.00")));  // the current row counts
    EXPECT_EQ(key(), QStringLiteral("k4"));
    EXPECT_FALSE(rs.Find(QStringLiteral("Channel1"), QStringLiteral("1.00")));  // behind the cursor
    EXPECT_TRUE(rs.EOF_());
}

TEST_F(RecordsetTest, FiltersCombineClausesCompareTextWithoutCaseAndDatesAsDates) {
    struct Case {
        std::vector<FilterClause> clauses;
        QStringList keys;
    };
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
    for (const auto& c : cases) {
        rs.SetFilter(c.clauses);
        QStringList seen;
        for (; !rs.EOF_(); rs.MoveNext())
            seen << key();
        EXPECT_EQ(seen, c.keys) << c.clauses.front().column.toStdString();
        EXPECT_EQ(rs.RecordCount(), c.keys.size());
        EXPECT_EQ(rs.BOF(), c.keys.isEmpty());
    }
    rs.ClearFilter();
    EXPECT_EQ(rs.RecordCount(), 5);
}

TEST_F(RecordsetTest, WritesGoThroughToTheDatabase) {
    rs.SetAbsolutePosition(3);
    rs.SetField(QStringLiteral("channel1"), QStringLiteral("3.50"));
    EXPECT_EQ(rs.Field(QStringLiteral("Channel1")).toString(), QStringLiteral("3.50"));  // pending edit
    rs.Update();
    EXPECT_EQ(storedChannel1(QStringLiteral("k3")), QStringLiteral("3.50"));

    // Moving off a row with a pending edit stores it.
    rs.SetField(QStringLiteral("Channel1"), QStringLiteral("3.75"));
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
    EXPECT_THROW(rs.Update(), SQLite::Exception);
    rs.CancelUpdate();
    EXPECT_EQ(key(), QStringLiteral("k1"));
}

TEST_F(RecordsetTest, DeleteLeavesTheCursorOnTheDeletedRowUntilTheNextMove) {
    rs.SetAbsolutePosition(3);
    rs.Delete();
    EXPECT_EQ(storedChannel1(QStringLiteral("k3")), QStringLiteral("<gone>"));
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_FALSE(rs.EOF_());
    EXPECT_THROW(rs.Field(QStringLiteral("DateTimeKey")), RvError);
    rs.MoveNext();
    EXPECT_EQ(key(), QStringLiteral("k4"));
    EXPECT_EQ(rs.AbsolutePosition(), 3);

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

TEST(RecordsetEmpty, AnEmptyResultIsAtBothEnds) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE Sensors (InstrumentID TEXT PRIMARY KEY)");
    Recordset rs;
    rs.Open(db, QStringLiteral("SELECT Sensors.* FROM Sensors ORDER BY InstrumentID DESC;"));
    EXPECT_TRUE(rs.BOF());
    EXPECT_TRUE(rs.EOF_());
    EXPECT_EQ(rs.RecordCount(), 0);
    rs.MoveFirst();  // allowed, and still at both ends
    EXPECT_TRUE(rs.EOF_());
    rs.AddNew();
    rs.SetField(QStringLiteral("InstrumentID"), QStringLiteral("150361001"));
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field(QStringLiteral("InstrumentID")).toString(), QStringLiteral("150361001"));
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
    const auto given = resolveDataFolders(
        {QStringLiteral("rockvisor"), QStringLiteral("--data-folder"), QStringLiteral("/srv/mine/Rockvisor")});
    EXPECT_EQ(given.appDataFolder, QStringLiteral("/srv/mine/Rockvisor"));
    EXPECT_EQ(given.companyFolder, QStringLiteral("/srv/mine"));
    const auto inline_ = resolveDataFolders({QStringLiteral("rockvisor"), QStringLiteral("--data-folder=/tmp/x")});
    EXPECT_EQ(inline_.appDataFolder, QStringLiteral("/tmp/x"));
    const auto standard = resolveDataFolders({QStringLiteral("rockvisor")});
    EXPECT_EQ(standard.appDataFolder, sharedDocumentsFolder() + QStringLiteral("/Quellstone/Rockvisor"));
}

TEST(SingleInstance, ASecondCopyIsRefusedUntilTheFirstEnds) {
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.path());
    ASSERT_TRUE(first->acquire());
    SingleInstance second(dir.path());
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
}

}  // namespace
