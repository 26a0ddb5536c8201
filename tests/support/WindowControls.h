/*
 * Holds typed pointers to the main window's controls that the tests drive, filled by name through
 * find or controlsOf. The struct owns none of the widgets: they belong to the window. The pointers
 * are valid only while that window exists. Each member's type must match the window's widget, or
 * find records the control as missing.
 */
#pragma once
// The controls of the main window that the tests drive, found by their names
// in whichever tab or panel holds them.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>

#include <qcustomplot.h>

namespace rv::test {

// Every pointer starts null and is set only by find.
struct WindowControls {
    // The four charts are QCustomPlot widgets.
    QCustomPlot* ChartLVL = nullptr;
    QCustomPlot* ChartLVT = nullptr;
    QCustomPlot* ChartS = nullptr;
    QCustomPlot* ChartT = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    // SSTab1 is the tab widget whose bar clickTab drives by index.
    QTabWidget* SSTab1 = nullptr;
    QComboBox* cboDestroyed = nullptr;
    QComboBox* cboScale = nullptr;
    QComboBox* cboSensors = nullptr;
    QComboBox* cboXarea = nullptr;
    QCheckBox* chkDontShowDestroyed = nullptr;
    QCheckBox* chkSpatial = nullptr;
    QCheckBox* chkTempAxis = nullptr;
    QCheckBox* chkTemporal = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdTHelp = nullptr;
    QPushButton* cmdTemp = nullptr;
    // A QDateEdit for the date and a QTimeEdit for the time: find checks each of these types.
    QDateEdit* dtpRdate = nullptr;
    QTimeEdit* dtpRtime = nullptr;
    QGroupBox* grpChannels = nullptr;
    QToolButton* imgAbout = nullptr;
    QToolButton* imgAddReading = nullptr;
    QToolButton* imgAddSensor = nullptr;
    QToolButton* imgAddSlugData = nullptr;
    QToolButton* imgBackup = nullptr;
    QToolButton* imgDatasheet = nullptr;
    QToolButton* imgFilter = nullptr;
    QToolButton* imgHelp = nullptr;
    QToolButton* imgInternet = nullptr;
    QToolButton* imgNext = nullptr;
    QToolButton* imgPrevData = nullptr;
    QToolButton* imgReport = nullptr;
    QToolButton* imgRestore = nullptr;
    QLabel* Label32 = nullptr;
    QLabel* lblError = nullptr;
    QLabel* lblFilter = nullptr;
    QLabel* lblW15 = nullptr;
    QLabel* lbln_3 = nullptr;
    // lstFiles is a list widget, so its entries are read as items rather than text.
    QListWidget* lstFiles = nullptr;
    QLineEdit* txtBorehole = nullptr;
    QLineEdit* txtChannelT = nullptr;
    QLineEdit* txtChannel_1 = nullptr;
    QLineEdit* txtChannel_2 = nullptr;
    QLineEdit* txtChannel_3 = nullptr;
    QLineEdit* txtChannel_4 = nullptr;
    QLineEdit* txtChannel_5 = nullptr;
    QLineEdit* txtDestructionDate = nullptr;
    QLineEdit* txtE = nullptr;
    QLineEdit* txtEndDate = nullptr;
    QLineEdit* txtFilterLevel = nullptr;
    QLineEdit* txtFilterLocation = nullptr;
    // A combo box despite its txt name; typing into it reaches its line edit only if it is
    // editable.
    QComboBox* txtFilterType = nullptr;
    QLineEdit* txtHead = nullptr;
    QLineEdit* txtInstallDate = nullptr;
    QLineEdit* txtLengthofCable = nullptr;
    QLineEdit* txtLevel = nullptr;
    QLineEdit* txtLocation = nullptr;
    QLineEdit* txtNode_1 = nullptr;
    QLineEdit* txtNode_2 = nullptr;
    QLineEdit* txtNode_3 = nullptr;
    QLineEdit* txtNode_5 = nullptr;
    // The notes box takes several lines, so it is a plain text edit rather than a line edit.
    QPlainTextEdit* txtNotes = nullptr;
    QLineEdit* txtRcount = nullptr;
    QLineEdit* txtReadingID = nullptr;
    QLineEdit* txtRecess = nullptr;
    QLineEdit* txtRelSGanchor_3 = nullptr;
    QLineEdit* txtSCount = nullptr;
    QLineEdit* txtSensor = nullptr;
    QLineEdit* txtSensor2 = nullptr;
    QLineEdit* txtSensor3 = nullptr;
    QLineEdit* txtSnav = nullptr;
    QLineEdit* txtStartDate = nullptr;

    // Finds every control in `window`; a control that is missing fails the test.
    void find(QWidget* window);
};

// The controls of `window`, found anew.
inline WindowControls controlsOf(QWidget& window) {
    // A new struct on every call, so controls of a window rebuilt since an earlier lookup are not
    // reached through old pointers.
    WindowControls found;
    found.find(&window);
    return found;
}

}  // namespace rv::test
