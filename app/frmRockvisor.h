#pragma once
// The main window: one tab control with the program's nine tabs. It owns
// the controls and routes their events to the subsystems; start-up, closing
// and ending of the run are here.

#include "platform/DataFolder.h"
#include "platform/SingleInstance.h"

#include <QMainWindow>

#include <memory>

namespace Ui {
class frmRockvisor;
class IdentificationTab;
class InstallationTab;
class ReadingsTab;
class DispTimeTab;
class DispLengthTab;
class LoadTimeTab;
class LoadLengthTab;
class FilterPanel;
class BackupPanel;
class HelpPanel;
}  // namespace Ui

namespace rv {

struct AppState;
class AddSensor;
class BackupRestore;
class Datasheet;
class GraphTabs;
class Graphs;
class HelpLinks;
class ReadingDeletion;
class ReadingsPanel;
class SensorFilter;
class SensorNavigation;
class SensorRecord;
class SensorReport;
class SiteLevelsEditor;
class SiteOverview;
class SlugImport;

class frmRockvisor : public QMainWindow {
    Q_OBJECT

public:
    explicit frmRockvisor(AppState& state, QWidget* parent = nullptr);
    ~frmRockvisor() override;

    // Start-up. False when the program must end at once (a second running
    // copy, no database); the message has then been shown.
    bool Form_Load(const DataFolders& folders);
    // Closing: stores what is on screen. False when what is on screen cannot
    // be stored (the user has been told, and the window stays open).
    bool Form_Unload();
    // Ending: closes the database and compacts its file.
    void Form_Terminate();

    AppState& state() const { return s_; }
    SensorRecord& record() const { return *record_; }
    SensorNavigation& navigation() const { return *navigation_; }
    AddSensor& adder() const { return *adder_; }
    SensorFilter& filter() const { return *filter_; }
    ReadingsPanel& readings() const { return *readings_; }
    ReadingDeletion& deletion() const { return *deletion_; }
    Graphs& graphs() const { return *graphs_; }
    BackupRestore& backups() const { return *backups_; }
    SensorReport& report() const { return *report_; }
    HelpLinks& help() const { return *help_; }
    SiteOverview& overview() const { return *overview_; }
    SiteLevelsEditor& siteLevels() const { return *siteLevels_; }

    // Ends the run at once (the database could not be opened again): nothing
    // is stored or compacted, the window closes.
    void endRun();
    bool runEnded() const { return ended_; }

    // The tab-change sequence: what leaving previousTab stores and what
    // entering the selected tab loads.
    void SSTab1_Click(int previousTab);
    // Keeps the tab control placed in the window at every size.
    void Form_Resize();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The forms of the tabs and panels.
    Ui::IdentificationTab& id() const;
    Ui::InstallationTab& inst() const;
    Ui::ReadingsTab& rd() const;
    Ui::DispTimeTab& dt() const;
    Ui::DispLengthTab& dl() const;
    Ui::LoadTimeTab& lt() const;
    Ui::LoadLengthTab& ll() const;
    Ui::FilterPanel& flt() const;
    Ui::BackupPanel& bak() const;
    Ui::HelpPanel& hlp() const;

    void selectTabQuietly(int index);
    // Opens the database of the run and checks that it is the program's and
    // can be written; a database that cannot be written is opened read-only
    // (at start-up only if the user wants it), one that cannot be used is
    // opened read-only with the user told what is wrong.
    enum class Connection { Open, Failed, Ended };
    Connection connectDatabase(bool atStartUp);
    // A first start finds no database: offers to create the demonstration
    // one or an empty one in the data folder.
    void offerNewDatabase();
    // The keyboard's commands: Ctrl+S stores, Ctrl+N adds, Page Up and Page
    // Down move (sensors on tabs 1–2, readings on tab 3), F1 opens the manual.
    void addShortcuts();
    // Read-only boxes look read-only and take the focus only when clicked.
    void markReadOnlyBoxes();
    // Gives the focus to the first control of `page` the user can type into or press.
    void focusFirstBox(QWidget* page);
    // Disables every command that would change the database while it is
    // open read-only, and says so in the caption.
    void applyReadOnly();

    AppState& s_;
    std::unique_ptr<Ui::frmRockvisor> ui_;
    // Subsystems (children of the window).
    SensorRecord* record_ = nullptr;
    SensorNavigation* navigation_ = nullptr;
    AddSensor* adder_ = nullptr;
    SensorFilter* filter_ = nullptr;
    ReadingsPanel* readings_ = nullptr;
    ReadingDeletion* deletion_ = nullptr;
    SlugImport* slugImport_ = nullptr;
    Datasheet* datasheet_ = nullptr;
    Graphs* graphs_ = nullptr;
    GraphTabs* graphTabs_ = nullptr;
    BackupRestore* backups_ = nullptr;
    SensorReport* report_ = nullptr;
    HelpLinks* help_ = nullptr;
    SiteOverview* overview_ = nullptr;
    SiteLevelsEditor* siteLevels_ = nullptr;
    int currentTab_ = 0;
    QString baseTitle_;
    std::unique_ptr<SingleInstance> instance_;
    bool otherCopyRunning_ = false;
    bool ended_ = false;  // start-up ended the program: nothing to store or compact
    bool terminated_ = false;
};

// Compacts folder + fileName through a copy "Copy_" + fileName that then
// replaces the file in one step; folder ends with a separator. On failure the
// file is left as it was, the user is told and the error is logged.
bool CompactDB(AppState& s, const QString& folder, const QString& fileName);

// Opens the database connection of the run; false when it cannot be opened
// (a missing file is never created).
bool OpenConnection(AppState& s);

}  // namespace rv
