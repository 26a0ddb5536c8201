/*
 * Fills WindowControls by looking up each control by object name among all descendants of the
 * window, so a control is found in whichever tab or panel holds it. findChild matches both the
 * name and the requested type. A name that is missing, or that belongs to a widget of another
 * type, leaves the pointer null and adds a non-fatal gtest failure. The test then goes on and
 * reports every missing control in one run.
 */
#include "support/WindowControls.h"

#include <gtest/gtest.h>

namespace rv::test {

namespace {

// The string is matched against the widget's objectName; the member only mirrors it. If several
// children share a name, findChild returns one of them.
template <class T> void findOne(QWidget* window, T*& control, const char* name) {
    control = window->findChild<T*>(QString::fromLatin1(name));
    if (!control)
        ADD_FAILURE() << "The window has no control " << name;
}

}  // namespace

// Each line pairs a member with the same object name. A member added to WindowControls without a
// line here stays null, and no failure reports it.
void WindowControls::find(QWidget* window) {
    findOne(window, ChartLVL, "ChartLVL");
    findOne(window, ChartLVT, "ChartLVT");
    findOne(window, ChartS, "ChartS");
    findOne(window, ChartT, "ChartT");
    findOne(window, Option1, "Option1");
    findOne(window, Option2, "Option2");
    findOne(window, SSTab1, "SSTab1");
    findOne(window, cboDestroyed, "cboDestroyed");
    findOne(window, cboScale, "cboScale");
    findOne(window, cboSensors, "cboSensors");
    findOne(window, cboXarea, "cboXarea");
    findOne(window, chkDontShowDestroyed, "chkDontShowDestroyed");
    findOne(window, chkSpatial, "chkSpatial");
    findOne(window, chkTempAxis, "chkTempAxis");
    findOne(window, chkTemporal, "chkTemporal");
    findOne(window, cmdSave, "cmdSave");
    findOne(window, cmdTHelp, "cmdTHelp");
    findOne(window, cmdTemp, "cmdTemp");
    // dtpRdate must be a QDateEdit and dtpRtime a QTimeEdit; a plain QDateTimeEdit under either
    // name would count as missing.
    findOne(window, dtpRdate, "dtpRdate");
    findOne(window, dtpRtime, "dtpRtime");
    findOne(window, grpChannels, "grpChannels");
    // The img controls are looked up as QToolButton, so a QPushButton under one of these names
    // fails the lookup.
    findOne(window, imgAbout, "imgAbout");
    findOne(window, imgAddReading, "imgAddReading");
    findOne(window, imgAddSensor, "imgAddSensor");
    findOne(window, imgAddSlugData, "imgAddSlugData");
    findOne(window, imgBackup, "imgBackup");
    findOne(window, imgDatasheet, "imgDatasheet");
    findOne(window, imgFilter, "imgFilter");
    findOne(window, imgHelp, "imgHelp");
    findOne(window, imgInternet, "imgInternet");
    findOne(window, imgNext, "imgNext");
    findOne(window, imgPrevData, "imgPrevData");
    findOne(window, imgReport, "imgReport");
    findOne(window, imgRestore, "imgRestore");
    findOne(window, Label32, "Label32");
    findOne(window, lblError, "lblError");
    findOne(window, lblFilter, "lblFilter");
    findOne(window, lblW15, "lblW15");
    findOne(window, lbln_3, "lbln_3");
    findOne(window, lstFiles, "lstFiles");
    findOne(window, txtBorehole, "txtBorehole");
    findOne(window, txtChannelT, "txtChannelT");
    findOne(window, txtChannel_1, "txtChannel_1");
    findOne(window, txtChannel_2, "txtChannel_2");
    findOne(window, txtChannel_3, "txtChannel_3");
    findOne(window, txtChannel_4, "txtChannel_4");
    findOne(window, txtChannel_5, "txtChannel_5");
    findOne(window, txtDestructionDate, "txtDestructionDate");
    findOne(window, txtE, "txtE");
    findOne(window, txtEndDate, "txtEndDate");
    findOne(window, txtFilterLevel, "txtFilterLevel");
    findOne(window, txtFilterLocation, "txtFilterLocation");
    // txtFilterType is looked up as a QComboBox, unlike the other txt controls, so the window must
    // make it a combo box.
    findOne(window, txtFilterType, "txtFilterType");
    findOne(window, txtHead, "txtHead");
    findOne(window, txtInstallDate, "txtInstallDate");
    findOne(window, txtLengthofCable, "txtLengthofCable");
    findOne(window, txtLevel, "txtLevel");
    findOne(window, txtLocation, "txtLocation");
    findOne(window, txtNode_1, "txtNode_1");
    findOne(window, txtNode_2, "txtNode_2");
    findOne(window, txtNode_3, "txtNode_3");
    findOne(window, txtNode_5, "txtNode_5");
    // txtNotes must be a QPlainTextEdit, not a QLineEdit.
    findOne(window, txtNotes, "txtNotes");
    findOne(window, txtRcount, "txtRcount");
    findOne(window, txtReadingID, "txtReadingID");
    findOne(window, txtRecess, "txtRecess");
    findOne(window, txtRelSGanchor_3, "txtRelSGanchor_3");
    findOne(window, txtSCount, "txtSCount");
    findOne(window, txtSensor, "txtSensor");
    findOne(window, txtSensor2, "txtSensor2");
    findOne(window, txtSensor3, "txtSensor3");
    findOne(window, txtSnav, "txtSnav");
    findOne(window, txtStartDate, "txtStartDate");
}

}  // namespace rv::test
