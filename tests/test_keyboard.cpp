// The window's keyboard commands, pressed as a user presses them, on the
// demonstration database: what each stores, adds, moves to or opens.

#include "store/SqlStatement.h"
#include "support/WindowTest.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace rv;
using rv::test::WindowTest;

namespace {

class Keyboard : public WindowTest {
protected:
    void SetUp() override {
        env.useDemoDatabase();
        start();
        show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The keys pressed where the keyboard's focus is.
    void press(QKeyCombination keys) {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(focus, keys.key(), keys.keyboardModifiers());
        QApplication::processEvents();
    }
    QString readingKey() const { return ui->txtReadingID->text(); }
    QVariant storedReading(const QString& id, const QString& key, const QString& column) const {
        auto db = env.open();
        SqlStatement st(*db,
                        QStringLiteral("SELECT %1 FROM \"%2\" WHERE DateTimeKey = ?").arg(column, id).toStdString());
        st.bind(1, key.toStdString());
        return st.step() ? QVariant(st.string(0)) : QVariant();
    }
};

// Ctrl+S stores what was typed, the cursor still in the box: the sensor on
// the first two tabs, the reading on the third.
TEST_F(Keyboard, CtrlSStoresTheSensorOrTheReadingAsTyped) {
    clickTab(1);
    const QString id = ui->txtSensor->text();
    typeInto(ui->txtLevel, QStringLiteral("Level 1999"));
    ASSERT_TRUE(ui->txtLevel->hasFocus());
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(stored(id, QStringLiteral("Level")).toString(), QStringLiteral("Level 1999"));

    clickTab(2);
    const QString key = readingKey();
    ASSERT_FALSE(key.isEmpty());
    typeInto(ui->txtChannel_1, QStringLiteral("33.25"));
    ASSERT_TRUE(ui->txtChannel_1->hasFocus());
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(storedReading(id, key, QStringLiteral("Channel1")).toString(), QStringLiteral("33.25"));
    EXPECT_EQ(readingKey(), key);  // still on the same reading
}

// Ctrl+N adds a sensor on the first two tabs (its number asked for) and a
// reading on the third.
TEST_F(Keyboard, CtrlNAddsASensorOrAReading) {
    const int sensors = count(QStringLiteral("SELECT count(*) FROM Sensors"));
    env.prompts.input(QStringLiteral("150361009"));
    env.prompts.answer(Answer::Yes);  // "Do you want to add new Sensor …?"
    press(Qt::CTRL | Qt::Key_N);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sensors")), sensors + 1);
    EXPECT_EQ(ui->txtSensor->text(), QStringLiteral("150361009"));
    EXPECT_EQ(env.prompts.texts().mid(0, 2),
              (QStringList{QStringLiteral("Enter new Sensor No:"),
                           QStringLiteral("Do you want to add new Sensor 150361009 to the database?")}));

    // Back to a sensor with readings (the new one is last: the demonstration
    // sensors' numbers are higher); a reading stamped now is added.
    press(Qt::Key_PageUp);
    ASSERT_EQ(ui->txtSensor->text(), QStringLiteral("260361001"));
    clickTab(2);
    const QString id = ui->txtSensor->text();
    const int readings = count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(id));
    press(Qt::CTRL | Qt::Key_N);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(id)), readings + 1);
}

// Page Down and Page Up move between sensors on the first two tabs and
// between readings on the third, as Next and Previous do.
TEST_F(Keyboard, PageKeysMoveBetweenSensorsAndBetweenReadings) {
    EXPECT_EQ(ui->txtSnav->text(), QStringLiteral("1 of 4"));
    press(Qt::Key_PageDown);
    EXPECT_EQ(ui->txtSnav->text(), QStringLiteral("2 of 4"));
    clickTab(1);
    press(Qt::Key_PageDown);
    EXPECT_EQ(ui->txtSnav->text(), QStringLiteral("3 of 4"));
    press(Qt::Key_PageUp);
    EXPECT_EQ(ui->txtSnav->text(), QStringLiteral("2 of 4"));

    clickTab(2);
    const QString counter = ui->txtRcount->text();  // "n of n": the newest reading
    const QString total = counter.section(QStringLiteral(" of "), 1);
    ASSERT_EQ(counter.section(QStringLiteral(" of "), 0, 0), total);
    const QString newest = readingKey();
    press(Qt::Key_PageUp);
    EXPECT_EQ(ui->txtRcount->text(), QString::number(total.toInt() - 1) + QStringLiteral(" of ") + total);
    EXPECT_NE(readingKey(), newest);
    press(Qt::Key_PageDown);
    EXPECT_EQ(ui->txtRcount->text(), counter);
    EXPECT_EQ(readingKey(), newest);
    EXPECT_EQ(ui->txtSnav->text(), QStringLiteral("2 of 4"));  // the sensor stayed
}

// Entering a tab puts the cursor in a box the user types into; Tab passes
// over the boxes that only show something, which look it (the window's
// background instead of a field's).
TEST_F(Keyboard, ReadOnlyBoxesLookItAndNeverTakeTheFocusFromTheKeyboard) {
    const auto readOnly = [](QWidget* w) {
        const auto* box = qobject_cast<QLineEdit*>(w);
        return box && box->isReadOnly();
    };
    for (const int tab : {1, 2, 0}) {
        clickTab(tab);
        QWidget* first = QApplication::focusWidget();
        ASSERT_NE(first, nullptr) << tab;
        EXPECT_FALSE(readOnly(first)) << tab << " " << qPrintable(first->objectName());
        EXPECT_TRUE(ui->SSTab1->currentWidget()->isAncestorOf(first) || first == ui->cboSensors ||
                    ui->cboSensors->isAncestorOf(first))
            << tab << " " << qPrintable(first->objectName());
        for (int step = 0; step < 40; ++step) {
            press(Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            EXPECT_FALSE(readOnly(now)) << tab << " step " << step << " " << qPrintable(now->objectName());
        }
    }
    clickTab(2);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(ui->dtpRdate));  // the reading's date
    for (QLineEdit* box : {ui->txtSensor3, ui->txtReadingID, ui->txtRcount, ui->txtHead, ui->txtSnav}) {
        EXPECT_EQ(box->palette().color(QPalette::Base), box->palette().color(QPalette::Window))
            << qPrintable(box->objectName());
        EXPECT_NE(box->palette().color(QPalette::Base), ui->txtLevel->palette().color(QPalette::Base));
    }
}

// Every icon button says what it does when the pointer rests on it; every
// field's label has an Alt+letter that reaches its box, and no two controls
// of a tab share a letter.
TEST_F(Keyboard, IconButtonsHaveTipsAndEveryBoxAnAltLetterUniquePerTab) {
    for (QToolButton* button : window->findChildren<QToolButton*>()) {
        if (!button->icon().isNull() && button->isVisibleTo(window.get())) {
            EXPECT_FALSE(button->toolTip().isEmpty()) << qPrintable(button->objectName());
        }
    }
    const auto letterOf = [](const QString& text) -> QChar {
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        return amp >= 0 && amp + 1 < text.size() ? text.at(amp + 1).toLower() : QChar();
    };
    for (int tab = 0; tab < ui->SSTab1->count(); ++tab) {
        QWidget* page = ui->SSTab1->widget(tab);
        std::map<QChar, QString> letters;
        const auto take = [&](const QString& text, const QString& name) {
            const QChar letter = letterOf(text);
            if (letter.isNull())
                return;
            const auto [it, fresh] = letters.emplace(letter, name);
            EXPECT_TRUE(fresh) << "tab " << tab + 1 << ": Alt+" << QString(letter).toStdString() << " is both "
                               << qPrintable(it->second) << " and " << qPrintable(name);
        };
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(page) || !label->buddy())
                continue;
            take(label->text(), label->objectName());
        }
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(page))
                take(button->text(), button->objectName());
        // Every box the user types into is reached by its label's Alt+letter;
        // a box without a label of its own (the Alarm box beside an Alert box,
        // the nodes after the first) by the letter of the boxes before it.
        std::set<const QWidget*> reached;
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisibleTo(page) && label->buddy() && !letterOf(label->text()).isNull())
                reached.insert(label->buddy());
        for (QWidget* box : page->findChildren<QWidget*>()) {
            const auto* line = qobject_cast<QLineEdit*>(box);
            const bool inner =
                qobject_cast<QComboBox*>(box->parentWidget()) || qobject_cast<QAbstractSpinBox*>(box->parentWidget());
            const bool typed = (line && !line->isReadOnly() && !inner) || qobject_cast<QComboBox*>(box) ||
                               qobject_cast<QAbstractSpinBox*>(box) || qobject_cast<QPlainTextEdit*>(box) ||
                               qobject_cast<QTextEdit*>(box);
            if (!typed || !box->isVisibleTo(page) || !(box->focusPolicy() & Qt::TabFocus) || reached.count(box))
                continue;
            // Back along the boxes of the same group to one a letter reaches.
            const QWidget* before = box->previousInFocusChain();
            while (before && before != box && !reached.count(before) &&
                   (before->focusPolicy() == Qt::NoFocus ||
                    (before->parentWidget() == box->parentWidget() && qobject_cast<const QLineEdit*>(before))))
                before = before->previousInFocusChain();
            EXPECT_TRUE(before && reached.count(before) && before->parentWidget() == box->parentWidget())
                << "tab " << tab + 1 << ": no Alt+letter reaches " << qPrintable(box->objectName());
        }
    }
}

// The letters work as pressed: Alt+U reaches the temperature, Alt+1 … Alt+5 the channels.
TEST_F(Keyboard, AltLettersReachTheirBoxes) {
    clickTab(2);
    press(Qt::ALT | Qt::Key_U);
    EXPECT_EQ(QApplication::focusWidget(), ui->txtChannelT);
    press(Qt::ALT | Qt::Key_3);
    EXPECT_EQ(QApplication::focusWidget(), ui->txtChannel_3);
    clickTab(1);
    press(Qt::ALT | Qt::Key_N);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("txtNotes"));
}

// F1 opens the manual from any tab.
TEST_F(Keyboard, F1OpensTheManual) {
    clickTab(2);
    press(Qt::Key_F1);
    EXPECT_EQ(env.shell.opened, QStringList{env.dataFolder() + QStringLiteral("/RockvisorManual.pdf")});
    EXPECT_TRUE(env.prompts.calls().empty());
}

}  // namespace
