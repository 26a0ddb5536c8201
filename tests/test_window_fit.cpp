// The window on small and large screens, on the demonstration database: it
// fits a 1024×640 screen, no two controls of a tab lie over each other and
// no caption is cut short at that size, and Tab walks each form's boxes in
// the order the eye reads them.

#include "support/WindowTest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <vector>

using namespace rv;
using rv::test::WindowTest;

namespace {

class WindowFit : public WindowTest {
protected:
    void SetUp() override {
        env.useDemoDatabase();
        start();
    }
    // Shows the window at the size of its client area, activated.
    void showAt(int width, int height) {
        window->resize(width, height);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::processEvents();
    }
};

// A control a user reads or works: a caption, a box, a button, a list.
bool isControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// Whether the widget is part of another control (the text box of a list
// box, the buttons of a spin box, the header of a table).
bool insideControl(const QWidget* w, const QWidget* page) {
    for (const QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (isControl(p) && !qobject_cast<const QScrollArea*>(p))
            return true;
    return false;
}

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

TEST_F(WindowFit, TheWindowFitsASmallScreenWithEveryControlWhole) {
    // The smallest the window can be, with its frame and title bar, fits 1024×640.
    const QSize smallest = window->minimumSizeHint();
    EXPECT_LE(smallest.width(), 1024 - 16);
    EXPECT_LE(smallest.height(), 640 - 48);
    showAt(1024 - 16, 640 - 48);
    EXPECT_EQ(window->size(), QSize(1024 - 16, 640 - 48));

    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    for (int t = 0; t < tabs->count(); ++t) {
        SCOPED_TRACE(tabs->tabText(t).toStdString());
        tabs->setCurrentIndex(t);
        QApplication::processEvents();
        QWidget* page = tabs->widget(t);
        std::vector<std::pair<QWidget*, QRect>> shown;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!isControl(w) || !w->isVisibleTo(page) || insideControl(w, page))
                continue;
            const QRect at(w->mapTo(page, QPoint(0, 0)), w->size());
            if (at.isEmpty())
                continue;
            shown.emplace_back(w, at);
            // A caption or a button shows its whole text.
            if (const auto* push = qobject_cast<QPushButton*>(w)) {
                QString text = push->text();
                text.remove(QLatin1Char('&'));
                EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(text) + 8) << nameOf(w).toStdString();
            } else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << nameOf(w).toStdString();
                EXPECT_GE(w->height(), w->minimumSizeHint().height()) << nameOf(w).toStdString();
            }
        }
        EXPECT_FALSE(shown.empty());
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].second.intersects(shown[j].second))
                    << nameOf(shown[i].first).toStdString() << " lies over " << nameOf(shown[j].first).toStdString();
    }
}

TEST_F(WindowFit, TheDefaultWindowIsNoLargerThanTheScreen) {
    // The window as it opens, on whatever screen the tests have: inside it.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->width(), screen.width());
    EXPECT_LE(window->height(), screen.height());
}

// The boxes and buttons Tab reaches on a tab, from its tab strip until it
// comes back there.
QStringList tabWalk(QTabWidget* tabs, int tab) {
    tabs->setCurrentIndex(tab);
    QApplication::processEvents();
    tabs->tabBar()->setFocus(Qt::TabFocusReason);
    QStringList walk;
    int still = 0;  // presses that left the focus in the same box
    for (int step = 0; step < 80; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        if (!now || now == tabs->tabBar())
            break;
        // The text box of a list box is the list box; Tab moves through the
        // parts of a date before it leaves the box.
        const QString name = nameOf(qobject_cast<QComboBox*>(now->parentWidget()) ? now->parentWidget() : now);
        if (!walk.isEmpty() && walk.back() == name) {
            // A date has three parts; a box that keeps the focus longer traps the keyboard.
            if (++still > 3) {
                walk << QStringLiteral("(kept) ") + name;
                break;
            }
            continue;
        }
        still = 0;
        if (walk.contains(name)) {
            walk << QStringLiteral("(again) ") + name;
            break;
        }
        walk << name;
    }
    return walk;
}

TEST_F(WindowFit, TabWalksEachFormInTheOrderItIsRead) {
    showAt(1400, 900);
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    // Column by column, each group top to bottom; boxes that only show
    // something (the instrument, the counters, the computed locations) are
    // passed over, and Tab leaves every box (the Destroyed list too).
    const std::pair<int, std::vector<const char*>> walks[] = {
        {0,
         {"cboSensors", "imgPrevious", "imgNext", "imgAddSensor", "imgDelete", "txtFamily", "cboDestroyed",
          "txtDestructionDate", "txtLengthofCable", "txtE", "cboXarea", "Option1", "txtNode_1", "txtNode_2",
          "txtNode_3", "txtNode_4", "txtNode_5"}},
        {1,
         {"txtLevel", "txtLocation", "txtBorehole", "txtInstallDate", "txtInstallBy", "txtPurpose", "txtNotes",
          "txtAlertDisp", "txtAlarmDisp", "txtAlertLoad", "txtAlarmLoad", "txtReadingInterval", "txtRecess",
          "cmdSave"}},
        {2, {"dtpRdate",         "dtpRtime",     "txtChannelT",  "chkTemporal",    "chkSpatial",
             "txtChannel_1",     "txtChannel_2", "txtChannel_3", "txtChannel_4",   "txtChannel_5",
             "imgFirst",         "imgPrevData",  "imgNextData",  "imgLast",        "imgAddReading",
             "imgDeleteReading", "imgDatasheet", "imgReport",    "imgAddSlugData", "cboSlugInt"}},
        {7,
         {"txtFilterType", "txtFilterLevel", "txtFilterLocation", "txtStartDate", "txtEndDate", "chkDontShowDestroyed",
          "imgFilter", "imgBackup", "imgRestore", "lstFiles", "imgHelp", "imgInternet", "imgAbout", "txtSiteAlertDisp",
          "txtSiteAlarmDisp", "txtSiteAlertLoad", "txtSiteAlarmLoad", "txtSiteReadingInterval", "cmdSaveSiteLevels"}},
    };
    for (const auto& [tab, names] : walks) {
        QStringList expected;
        for (const char* name : names)
            expected << QLatin1String(name);
        EXPECT_EQ(tabWalk(tabs, tab), expected) << tabs->tabText(tab).toStdString();
    }
    // On the sensor's tabs Tab has stored nothing of its own accord.
    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();
}

}  // namespace
