// The text rules of a reading (its key, its stored values) and of the
// datasheet (keystrokes, Tab, flags). Links only the rules library.

#include "readings/DatasheetRules.h"
#include "readings/ReadingRules.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

using namespace rv;
using namespace rv::datasheet;

namespace {

// Nine-digit sensor number used as the start of every key built in these tests.
const QString kId = QStringLiteral("150361001");

// Collects the header text of each datasheet column in index order, so a single comparison checks
// the count, the order and each label.
QStringList datasheetHeaders() {
    QStringList h;
    for (int c = 0; c < kColumns; ++c)
        h << headerText(c);
    return h;
}

// A key is the sensor number, a space, the date with slashes and the time, while the full date
// uses dashes. A channel text is rounded to two decimals ("12.346" gives "12.35") and padded
// ("0.5" gives "0.50"). An empty text stays empty and is still a value.
TEST(ReadingRules, KeysAndValueTexts) {
    const QDateTime at(QDate(2013, 5, 7), QTime(14, 30, 0));
    EXPECT_EQ(readingKey(kId, at), QStringLiteral("150361001 2013/05/07 14:30:00"));
    EXPECT_EQ(fullDateText(at), QStringLiteral("2013-05-07 14:30:00"));
    EXPECT_EQ(channelText(QStringLiteral("12.346")), QStringLiteral("12.35"));
    EXPECT_EQ(channelText(QStringLiteral("0.5")), QStringLiteral("0.50"));
    EXPECT_EQ(channelText(QStringLiteral("-3.1")), QStringLiteral("-3.10"));
    EXPECT_EQ(channelText(QString()), QString());
    // Each of these has a second point, a sign alone or misplaced, or commas, so none yields a
    // value.
    for (const auto* bad : {"1.2.3", "-", "1,2,3", ",", "--1"})
        EXPECT_FALSE(channelText(QString::fromLatin1(bad)).has_value()) << bad;
}

// Each case gives a key code, the column, the cell text before the key, the expected action and
// the text the key leaves.
TEST(DatasheetRules, Keystrokes) {
    struct Case {
        int key;
        int column;
        const char* before;
        KeyAction action;
        const char* after;
        bool replacing = false;  // the first key typed into the cell
    };
    // Read from the rows: a digit or '-' typed while replacing drops the old text, but Backspace
    // (8) while replacing only removes the last character. '-' counts only at the start of the
    // text. Enter (13) and letters are NotNumber in channel columns. Columns 0 to 2 and the two
    // flag columns give NotChannel for printable keys, and Backspace there gives None. Tab (9)
    // gives NextCell in any column and leaves the text unchanged.
    const Case cases[] = {
        {'1', 3, "5.40", KeyAction::Edited, "1", true},
        {'-', 3, "5.40", KeyAction::Edited, "-", true},
        {'-', 3, "", KeyAction::Edited, "-"},
        {8, 4, "5.40", KeyAction::Edited, "5.4", true},
        {'1', 3, "", KeyAction::Edited, "1"},
        {'2', 4, "1", KeyAction::Edited, "12"},
        {'.', 5, "12", KeyAction::Edited, "12."},
        {'5', 8, "12.", KeyAction::Edited, "12.5"},
        {8, 6, "12.5", KeyAction::Edited, "12."},
        {8, 6, "", KeyAction::Edited, ""},
        {'-', 3, "4", KeyAction::NotNumber, "4"},
        {'a', 7, "4", KeyAction::NotNumber, "4"},
        {13, 7, "4", KeyAction::NotNumber, "4"},
        {'1', 0, "key", KeyAction::NotChannel, "key"},
        {'.', 1, "date", KeyAction::NotChannel, "date"},
        {'x', 2, "time", KeyAction::NotChannel, "time"},
        {8, 2, "time", KeyAction::None, "time"},
        {'1', kTemporalColumn, "", KeyAction::NotChannel, ""},
        {'0', kSpatialColumn, "True", KeyAction::NotChannel, "True"},
        {9, 0, "key", KeyAction::NextCell, "key"},
        {9, 5, "1", KeyAction::NextCell, "1"},
    };
    // applyKey edits the text in place, so the same variable is checked after the call.
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.before);
        EXPECT_EQ(applyKey(c.key, c.column, text, c.replacing), c.action) << c.key << " in column " << c.column;
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.key << " in column " << c.column;
    }
}

TEST(DatasheetRules, TabGoesRightThenDownThenBackToTheFirstCell) {
    // The arguments are the cell as {row, column}, then the row count and the column count. With 3
    // rows of 11 columns, {0, 10} goes to {1, 0}, the last cell {2, 10} wraps to {0, 0}, and with
    // a single row {0, 10} wraps to itself.
    EXPECT_EQ(nextCell({0, 0}, 3, 11), (Cell{0, 1}));
    EXPECT_EQ(nextCell({0, 10}, 3, 11), (Cell{1, 0}));
    EXPECT_EQ(nextCell({2, 9}, 3, 11), (Cell{2, 10}));
    EXPECT_EQ(nextCell({2, 10}, 3, 11), (Cell{0, 0}));
    EXPECT_EQ(nextCell({0, 10}, 1, 11), (Cell{0, 0}));
}

TEST(DatasheetRules, ColumnsAndFlags) {
    EXPECT_EQ(datasheetHeaders(),
              (QStringList{QStringLiteral("DateTime Key"), QStringLiteral("ReadingDate"), QStringLiteral("R. Time"),
                           QStringLiteral("ChannelT"), QStringLiteral("Channel1"), QStringLiteral("Channel2"),
                           QStringLiteral("Channel3"), QStringLiteral("Channel4"), QStringLiteral("Channel5"),
                           QStringLiteral("PlotTemporal"), QStringLiteral("PlotSpatial")}));
    // Column 0 has a fixed 2600 twips and the others are multiples of 120. Column 10, the last
    // one, has no width at all.
    EXPECT_EQ(columnTwips(0), 2600);
    EXPECT_EQ(columnTwips(1), 11 * 120);
    EXPECT_EQ(columnTwips(2), 7 * 120);
    EXPECT_EQ(columnTwips(9), 12 * 120);
    EXPECT_FALSE(columnTwips(10).has_value());
    // At 96 dpi, 2600 twips is 2600 × 96 / 1440 ≈ 173.3, which gives 173. At 120 dpi, 1440 twips
    // is exactly one inch, which is 120 pixels.
    EXPECT_EQ(twipsToPixels(2600, 96), 173);
    EXPECT_EQ(twipsToPixels(1440, 120), 120);

    // A null flag counts as shown, and so does any non-zero number, negatives included. Only 0 and
    // "False" hide it.
    EXPECT_TRUE(flagShown(QVariant()));
    EXPECT_TRUE(flagShown(1));
    EXPECT_TRUE(flagShown(-1));
    EXPECT_FALSE(flagShown(0));
    EXPECT_FALSE(flagShown(QStringLiteral("False")));

    // Storable texts include the partial forms met while typing ("12.", ".5") and the empty text.
    // A lone point or sign, two points, a comma and a sign that is not first are all refused.
    for (const auto* ok : {"", "12", "12.5", "12.", ".5", "-3.10", "0"})
        EXPECT_TRUE(isStorableChannelText(QString::fromLatin1(ok))) << ok;
    for (const auto* bad : {".", "-", "1.2.5", "12..", "1,5", "--1", "1-"})
        EXPECT_FALSE(isStorableChannelText(QString::fromLatin1(bad))) << bad;
}

}  // namespace
