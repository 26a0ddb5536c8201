#pragma once
// The report command of the readings panel: after the report window, a
// word-processor document for the current sensor, with the logo in the page
// header, the title, the identification and installation lines and, as
// chosen, the two displacement charts on pages of their own.

#include <QObject>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QWidget;

namespace rv {

struct AppState;
class Recordset;
class WordDocument;
class frmReport;

// The document written for the user, in the data folder; each report replaces it.
inline const QString kReportFileName = QStringLiteral("SensorReport.docx");
// The logo of the page header, delivered into the data folder.
inline const QString kLogoFileName = QStringLiteral("qslogo.jpg");

// The nine lines under the title: label (three leading blanks) and value,
// from the current row of the sensors and the report date as text.
std::vector<std::pair<QString, QString>> reportFieldLines(const Recordset& sensors, const QString& reportDate);

class SensorReport : public QObject {
public:
    // What the report asks of the rest of the window.
    struct Hooks {
        // Stores the reading on the readings panel; false when it cannot be stored.
        std::function<bool()> storeReading;
        // Draws the chart of a graph tab for the current sensor off screen
        // and writes it as the picture `path`.
        enum class Picture { Written, NotDrawn, NotWritten };
        std::function<Picture(int tab, const QString& path)> chartPicture;
    };
    // owner: the window the report window belongs to.
    // reportButton: the "Report" image of the readings tab.
    SensorReport(AppState& s, QAbstractButton* reportButton, QWidget* owner, Hooks hooks, QObject* parent = nullptr);

    void imgReport_Click();

    // The report window, made when first shown and kept for the run.
    frmReport* dialog() const { return dialog_; }

private:
    // Has the chart of the graph tab drawn and adds its page; false when its
    // picture cannot be written.
    bool addChartPage(WordDocument& doc, int tab, const QString& pictureName, const QString& caption);
    // The message naming a file that could not be written, and its log entry.
    void tellNotWritten(const QString& what, const QString& path, const QString& why, int number);

    AppState& s_;
    QWidget* owner_;
    Hooks hooks_;
    frmReport* dialog_ = nullptr;
};

}  // namespace rv
