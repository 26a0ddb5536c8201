#pragma once
// The report command of the readings panel: what was typed is stored, the
// report window asks for the contents and the kind of document, then the
// report of the current sensor is written and opened.

#include "reports/ReportContent.h"

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

namespace rv {

struct AppState;
class frmReport;

class SensorReport : public QObject {
public:
    // What the report asks of the rest of the window.
    struct Hooks {
        // Stores the reading on the readings panel; false when it cannot be stored.
        std::function<bool()> storeReading;
        // Draws the chart of a graph tab for the current sensor off screen
        // and writes it as the picture `path`.
        ChartPictureFn chartPicture;
    };
    // owner: the window the report window belongs to.
    // reportButton: the "Report" image of the readings tab.
    SensorReport(AppState& s, QAbstractButton* reportButton, QWidget* owner, Hooks hooks, QObject* parent = nullptr);

    void imgReport_Click();

    // The report window, made when first shown and kept for the run.
    frmReport* dialog() const { return dialog_; }

private:
    AppState& s_;
    QWidget* owner_;
    Hooks hooks_;
    frmReport* dialog_ = nullptr;
};

}  // namespace rv
