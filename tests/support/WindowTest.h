#pragma once
// A main window started on a test's world, ended with the test.

#include "app/frmRockvisor.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <gtest/gtest.h>

#include <memory>

class QAbstractButton;

namespace rv::test {

class WindowTest : public ::testing::Test {
protected:
    // Starts the window on the database as the test has arranged it.
    void start() {
        window = std::make_unique<frmRockvisor>(*env.state);
        ASSERT_TRUE(window->Form_Load(env.folders));
        controls.find(window.get());
        ui = &controls;
        env.prompts.clear();
    }
    void TearDown() override {
        if (window)
            window->Form_Terminate();
    }
    // The window shown at a usual size, so that clicks land where a user's would.
    void show();
    // A user's steps: a click on a tab of the tab strip, a click on a control,
    // and typing into a box (its text selected first, as a user replacing it would).
    void clickTab(int index);
    static void click(QWidget* control);
    static void typeInto(QWidget* box, const QString& text);
    // Clicks a control and tells whether a modal window opened (it is closed again).
    static bool opensWindow(QAbstractButton* control);
    // A whole stored row, column name → value, to compare before and after.
    QVariantMap row(const QString& table, const QString& keyColumn, const QString& key) const;
    // A value of the stored row of a sensor.
    QVariant stored(const QString& id, const QString& column) const;
    int count(const QString& sql) const;
    // Every row of a table (in row order, values joined by "|"), to compare a
    // table as a whole before and after a sequence of steps.
    QStringList dump(const QString& table) const;

    TestEnv env;
    std::unique_ptr<frmRockvisor> window;
    WindowControls controls;
    WindowControls* ui = nullptr;
};

}  // namespace rv::test
