/*
 * Helpers for window tests. The check helpers read the database through fresh connections from
 * env.open(). The input helpers drive the window with QTest mouse and key events and then process
 * pending events, so the window's handlers have run by the time they return. Reads leave out the
 * server's bookkeeping columns, so the same expected rows hold on the file and on the server.
 */
#include "support/WindowTest.h"

#include "store/Recordset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace rv::test {

namespace {

// What the server keeps on every row beside the program's columns (its
// number, version and last writer).
bool isBookkeeping(const QString& column) {
    // Comparing by exact name; a program column with one of these names would also be hidden.
    return column == QStringLiteral("_rowid_") || column == QStringLiteral("row_version") ||
           column == QStringLiteral("changed_by");
}

}  // namespace

QVariant WindowTest::stored(const QString& id, const QString& column) const {
    auto db = env.open();
    SqlStatement st(*db, QStringLiteral("SELECT ") + db->quoted(column) +
                             QStringLiteral(" FROM Sensors WHERE InstrumentID = ?"));
    st.bind(1, id.toStdString());
    // A missing sensor gives a marker string rather than an empty value, so a failed comparison
    // shows why.
    if (!st.step())
        return QStringLiteral("<no such sensor>");
    return columnValue(st, 0);
}

int WindowTest::count(const QString& sql) const {
    auto db = env.open();
    // The query's first column of its first row is read as an int, so `sql` should be a count or
    // similar.
    return db->queryValue(sql.toStdString()).toInt();
}

void WindowTest::show() {
    // A fixed size gives the same layout, tab rectangles and chart areas on every run.
    window->resize(1400, 900);
    window->show();
    QApplication::processEvents();
}

void WindowTest::clickTab(int index) {
    QTabBar* bar = ui->SSTab1->tabBar();
    // Clicking the tab's own rectangle goes through the bar's mouse handling, as a user's click
    // would.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QApplication::processEvents();
}

void WindowTest::click(QWidget* control) {
    // A check box or option button takes clicks on its box and caption only.
    const bool boxed = qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control);
    // The centre of a wide check box can be empty space beyond its caption. Clicking 8 pixels in,
    // at half height (8, 10 for a box 20 high), hits the box.
    const QPoint at = boxed ? QPoint(8, control->height() / 2) : control->rect().center();
    QTest::mouseClick(control, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

void WindowTest::typeInto(QWidget* box, const QString& text) {
    box->setFocus();
    // Ctrl+A selects everything, so the typed text replaces it; for empty text, Delete clears the
    // selection. No events are processed afterwards.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

bool WindowTest::opensWindow(QAbstractButton* control) {
    bool opened = false;
    // A modal window opened by click() runs its own event loop, where this zero-delay timer fires,
    // notes the window and closes it so click() can return.
    QTimer::singleShot(0, [&] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            opened = true;
            window->close();
        }
    });
    control->click();
    QApplication::processEvents();
    return opened;
}

QVariantMap WindowTest::row(const QString& table, const QString& keyColumn, const QString& key) const {
    auto db = env.open();
    SqlStatement st(*db, QStringLiteral("SELECT * FROM ") + db->quoted(table) + QStringLiteral(" WHERE ") +
                             db->quoted(keyColumn) + QStringLiteral(" = ?"));
    st.bind(1, key.toStdString());
    QVariantMap values;
    // Only the first matching row is read; no match gives an empty map.
    if (st.step())
        for (int c = 0; c < st.columnCount(); ++c)
            if (!isBookkeeping(st.columnName(c)))
                values.insert(st.columnName(c), columnValue(st, c));
    return values;
}

QStringList WindowTest::dump(const QString& table) const {
    auto db = env.open();
    // Rows are ordered by _rowid_, which both backends provide, so dumps compare in a stable
    // order.
    SqlStatement st(*db, QStringLiteral("SELECT * FROM ") + db->quoted(table) + QStringLiteral(" ORDER BY _rowid_"));
    QStringList rows;
    while (st.step()) {
        QStringList values;
        for (int c = 0; c < st.columnCount(); ++c) {
            if (isBookkeeping(st.columnName(c)))
                continue;
            const QVariant v = columnValue(st, c);
            // Nulls print as <null> to tell them from empty text: a row 1, NULL, "" dumps as
            // "1|<null>|".
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace rv::test
