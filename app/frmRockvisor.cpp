#include "app/frmRockvisor.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "graphs/GraphTabs.h"
#include "graphs/Graphs.h"
#include "help/HelpLinks.h"
#include "logger/SlugImport.h"
#include "maintenance/BackupFiles.h"
#include "maintenance/BackupRestore.h"
#include "overview/SiteLevelsEditor.h"
#include "overview/SiteOverview.h"
#include "platform/DataFolder.h"
#include "platform/Errors.h"
#include "readings/Datasheet.h"
#include "readings/ReadingDeletion.h"
#include "readings/ReadingsPanel.h"
#include "reports/SensorReport.h"
#include "sensors/AddSensor.h"
#include "sensors/SensorFilter.h"
#include "sensors/SensorNavigation.h"
#include "sensors/SensorRecord.h"
#include "store/DatabaseFile.h"
#include "store/DatabaseUrl.h"
#include "store/Delivery.h"
#include "store/RunRecordsets.h"
#include "store/Schema.h"
#include "store/SensorData.h"
#include "store/ServerSchema.h"
#include "ui_BackupPanel.h"
#include "ui_DispLengthTab.h"
#include "ui_DispTimeTab.h"
#include "ui_FilterPanel.h"
#include "ui_HelpPanel.h"
#include "ui_IdentificationTab.h"
#include "ui_InstallationTab.h"
#include "ui_LoadLengthTab.h"
#include "ui_LoadTimeTab.h"
#include "ui_OverviewTab.h"
#include "ui_ReadingsTab.h"
#include "ui_SiteLevelsPanel.h"
#include "ui_frmRockvisor.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QThread>

#include <functional>

// Resources of a static library are registered by name, outside any namespace.
static void initResources() { Q_INIT_RESOURCE(rockvisor); }

namespace rv {

namespace {

// What the user can do about a database that cannot be used.
QString mendingAdvice(const Database& db) {
    return db.isServer() ? QStringLiteral("Restore a backup on the 8. Utilities tab, or ask the server's "
                                          "administrator to mend the database.")
                         : QStringLiteral("Restore a backup on the 8. Utilities tab, or put a good database file "
                                          "in its place.");
}

}  // namespace

frmRockvisor::frmRockvisor(AppState& state, QWidget* parent)
    : QMainWindow(parent), s_(state), ui_(std::make_unique<Ui::frmRockvisor>()) {
    initResources();
    ui_->setupUi(this);
    // The selector row heads the left column of the first tab.
    ui_->identificationTab->placeSelectorRow(ui_->grpSensor);
    baseTitle_ = windowTitle();
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    ui_->cboSensors->lineEdit()->setMaxLength(10);
    // Status captions appear only when there is something to say.
    flt().lblFilter->setVisible(false);
    dl().lblW15->setVisible(false);
    ll().lblW15LVL->setVisible(false);

    // Each subsystem gets the widgets it works with.
    const SensorWidgets sensorWidgets{
        id(),
        inst(),
        flt(),
        {ui_->cboSensors, ui_->txtSnav, ui_->imgPrevious, ui_->imgNext, ui_->imgAddSensor, ui_->imgDelete}};
    const GraphWidgets graphWidgets{dt(), dl(), lt(), ll()};
    record_ = new SensorRecord(s_, sensorWidgets, this);
    navigation_ = new SensorNavigation(s_, sensorWidgets, *record_, this);
    filter_ = new SensorFilter(s_, sensorWidgets, *record_, this);
    adder_ = new AddSensor(s_, sensorWidgets, *record_, *filter_, this);
    readings_ = new ReadingsPanel(s_, rd(), this);
    deletion_ = new ReadingDeletion(s_, rd(), *readings_, this);
    slugImport_ = new SlugImport(s_, {rd().imgAddSlugData, rd().gridReadingTools}, *readings_, this);
    datasheet_ = new Datasheet(s_, rd(), *readings_, this);
    graphs_ = new Graphs(s_, graphWidgets, this);
    graphTabs_ = new GraphTabs(s_, graphWidgets, *graphs_, this);
    backups_ = new BackupRestore(
        s_, bak(), *record_, *navigation_, *filter_,
        {[this](AppState&) { return connectDatabase(false) == Connection::Open; }, [this] { endRun(); }}, this);
    report_ = new SensorReport(s_, rd().imgReport, this,
                               {[this] { return readings_->SaveReadings(); },
                                [this](int tab, const QString& path, QString* whyNotDrawn) {
                                    return graphTabs_->chartPicture(tab, path, whyNotDrawn);
                                }},
                               this);
    help_ = new HelpLinks(s_, hlp(), this, this);
    overview_ = new SiteOverview(s_, ui_->overviewTab->form(), this);
    siteLevels_ = new SiteLevelsEditor(s_, ui_->siteLevelsPanel->form(), this);
    // A sensor chosen in the overview becomes current and shows its movement.
    connect(overview_, &SiteOverview::sensorChosen, this, [this](const QString& id) {
        ui_->cboSensors->setEditText(id);
        navigation_->cboSensors_Click();
        if (s_.SensorsRS.IsOpen() && !s_.SensorsRS.BOF() && !s_.SensorsRS.EOF_() &&
            s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString() == id)
            ui_->SSTab1->setCurrentIndex(3);
    });

    // What the sensor subsystem shows, the readings tab follows.
    connect(record_, &SensorRecord::sensorShown, this, [this](const QString& id) {
        readings_->showInstrument(id);
        for (const int tab : {0, 1, 3, 4, 5})
            ui_->SSTab1->setTabEnabled(tab, true);
    });
    connect(record_, &SensorRecord::channelsConfigured, readings_, &ReadingsPanel::configureChannels);
    connect(graphTabs_, &GraphTabs::returnToTab, ui_->SSTab1, &QTabWidget::setCurrentIndex);
    ui_->SSTab1->tabBar()->installEventFilter(this);
    connect(ui_->SSTab1, &QTabWidget::currentChanged, this, [this](int now) {
        const int previous = currentTab_;
        currentTab_ = now;
        SSTab1_Click(previous);
        // Readings added or changed since show on the sensor's first tab.
        if (now == 0 && previous != 0)
            record_->showReadingsSummary();
    });
    addShortcuts();
    markReadOnlyBoxes();
}

void frmRockvisor::markReadOnlyBoxes() {
    // A box that only shows something (the instrument, the counters, the
    // computed locations) looks like it, with the window's background, and is
    // passed over by Tab and on entering a tab; a click still selects its text.
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        if (!box->isReadOnly())
            continue;
        QPalette look = box->palette();
        look.setColor(QPalette::Base, look.color(QPalette::Window));
        box->setPalette(look);
        box->setFocusPolicy(Qt::ClickFocus);
    }
}

void frmRockvisor::focusFirstBox(QWidget* page) {
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            continue;
        const auto* box = qobject_cast<QLineEdit*>(w);
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled() &&
            !(box && box->isReadOnly())) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void frmRockvisor::addShortcuts() {
    // Each command is its button's click, so that it does exactly what the
    // button does and nothing while the button is disabled (a database open
    // read-only, say).
    const auto press = [](QAbstractButton* button) {
        if (button->isEnabled())
            button->click();
    };
    const auto onKeys = [this](const QKeySequence& keys, const std::function<void(int tab)>& command) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, command] { command(ui_->SSTab1->currentIndex()); });
    };
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_S), [this, press](int tab) {
        if (tab == 0 || tab == 1)
            press(inst().cmdSave);
        else if (tab == 2 && !s_.ReadOnly)
            readings_->SaveReadings();
    });
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_N), [this, press](int tab) {
        if (tab == 0 || tab == 1)
            press(ui_->imgAddSensor);
        else if (tab == 2)
            press(rd().imgAddReading);
    });
    onKeys(QKeySequence(Qt::Key_PageUp), [this, press](int tab) {
        if (tab == 0 || tab == 1)
            press(ui_->imgPrevious);
        else if (tab == 2)
            press(rd().imgPrevData);
    });
    onKeys(QKeySequence(Qt::Key_PageDown), [this, press](int tab) {
        if (tab == 0 || tab == 1)
            press(ui_->imgNext);
        else if (tab == 2)
            press(rd().imgNextData);
    });
    onKeys(QKeySequence(Qt::Key_F1), [this, press](int) { press(hlp().imgHelp); });
}

Ui::IdentificationTab& frmRockvisor::id() const { return ui_->identificationTab->form(); }
Ui::InstallationTab& frmRockvisor::inst() const { return ui_->installationTab->form(); }
Ui::ReadingsTab& frmRockvisor::rd() const { return ui_->readingsTab->form(); }
Ui::DispTimeTab& frmRockvisor::dt() const { return ui_->dispTimeTab->form(); }
Ui::DispLengthTab& frmRockvisor::dl() const { return ui_->dispLengthTab->form(); }
Ui::LoadTimeTab& frmRockvisor::lt() const { return ui_->loadTimeTab->form(); }
Ui::LoadLengthTab& frmRockvisor::ll() const { return ui_->loadLengthTab->form(); }
Ui::FilterPanel& frmRockvisor::flt() const { return ui_->filterPanel->form(); }
Ui::BackupPanel& frmRockvisor::bak() const { return ui_->backupPanel->form(); }
Ui::HelpPanel& frmRockvisor::hlp() const { return ui_->helpPanel->form(); }

bool frmRockvisor::eventFilter(QObject* watched, QEvent* event) {
    // A press on the tab strip, before the tab changes.
    if (watched == ui_->SSTab1->tabBar() && event->type() == QEvent::MouseButtonPress && graphTabs_)
        graphTabs_->SSTab1_MouseDown(ui_->SSTab1->currentIndex());
    return QMainWindow::eventFilter(watched, event);
}

frmRockvisor::~frmRockvisor() {
    // The subsystems go first, while the controls they know still exist: the
    // window closing (a box losing the focus, say) must not reach them later.
    const std::initializer_list<QObject*> subsystems = {siteLevels_, overview_, help_,      report_,     backups_,
                                                        graphTabs_,  graphs_,   datasheet_, slugImport_, deletion_,
                                                        readings_,   adder_,    filter_,    navigation_, record_};
    for (QObject* subsystem : subsystems)
        delete subsystem;
}

bool OpenConnection(AppState& s) {
    s.DBConnection.reset();
    if (s.DatabaseUrl.isEmpty()) {
        s.DBConnection = openDatabaseFile(s.DatabasePath);
        return s.DBConnection != nullptr;
    }
    try {
        s.DBConnection = openServerDatabase(s.DatabaseUrl);
    } catch (const std::exception& e) {
        LogError(s, e, QStringLiteral(" OpenConnection"));
        s.prompts->MsgBox(QString::fromUtf8(e.what()), Buttons::OK, Icon::Critical,
                          QStringLiteral("Database connection error"));
    }
    return s.DBConnection != nullptr;
}

bool frmRockvisor::Form_Load(const DataFolders& folders) {
    // The database is the data folder's file, or a server several engineers share.
    try {
        s_.DatabaseUrl = serverUrlOf(QCoreApplication::arguments(), folders.appDataFolder);
    } catch (const std::exception& e) {
        s_.prompts->MsgBox(QString::fromUtf8(e.what()), Buttons::OK, Icon::Critical,
                           QStringLiteral("Quellstone's Rockvisor"));
        ended_ = true;
        return false;
    }
    // Only one copy of the program runs at a time on one database file; on a
    // server, each engineer's program has its own connection.
    instance_ = std::make_unique<SingleInstance>(folders.companyFolder);
    if (s_.DatabaseUrl.isEmpty() && !instance_->acquire()) {
        otherCopyRunning_ = true;
        s_.prompts->MsgBox(QStringLiteral("Rockvisor is already running") + vbCrLf +
                               QStringLiteral("Cannot load program again"),
                           Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
        return false;
    }
    try {
        // The window opens centred on the screen, on its first tab.
        s_.Firstload = true;
        if (const QScreen* screen = this->screen()) {
            const QRect avail = screen->availableGeometry();
            // No larger than the screen leaves room for, its frame and title bar included.
            resize(this->size().boundedTo(QSize(avail.width() - 16, avail.height() - 48)));
            const QSize size = this->size();
            move(avail.x() + (avail.width() - size.width()) / 2, avail.y() + (avail.height() - size.height()) / 2);
        }
        {
            const QSignalBlocker quiet(ui_->SSTab1);  // selecting the first tab is not a tab change
            ui_->SSTab1->setCurrentIndex(0);
            currentTab_ = 0;
        }
        rd().lblError->setVisible(false);

        // The folders; nothing is created here.
        s_.CompanyFolder = folders.companyFolder;
        s_.AppDataFolder = folders.appDataFolder;
        s_.DatabasePath = s_.AppDataFolder + QLatin1Char('/') + kDatabaseFileName;
        s_.ConnectionString = s_.DatabaseUrl.isEmpty() ? s_.DatabasePath : s_.DatabaseUrl;

        // What an earlier run that ended abruptly left of its own work (on a
        // server, other engineers' windows may be at work in the folder: only
        // what was left a day ago goes).
        attempt([&] {
            removeLeftovers(s_.AppDataFolder, s_.DatabaseUrl.isEmpty()
                                                  ? std::nullopt
                                                  : std::optional(QDateTime::currentDateTime().addDays(-1)));
        });

        if (s_.DatabaseUrl.isEmpty() && !QFileInfo::exists(s_.DatabasePath))
            offerNewDatabase();

        // The one connection of the run.
        switch (connectDatabase(true)) {
        case Connection::Open:
            break;
        case Connection::Failed:
            s_.prompts->MsgBox(QStringLiteral("ERROR: could not connect to database") + vbCrLf +
                                   QStringLiteral("Program must exit"),
                               Buttons::OK, Icon::Critical, QStringLiteral("Database connection error"));
            ended_ = true;
            return false;
        case Connection::Ended:
            ended_ = true;
            return false;
        }

        // The sensor-type configuration, the preferences and the sensors.
        graphs_->loadDisplaySettings();
        openRunRecordsets(s_, SensorOrder::HighestFirst);

        // The selector lists every sensor, highest number first.
        if (s_.SensorsRS.BOF() || s_.SensorsRS.EOF_()) {
            s_.prompts->MsgBox(QStringLiteral("There are no sensors in the database, ") + vbCrLf +
                                   QStringLiteral("click the ADD NEW button to begin using Rockvisor"),
                               Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
            navigation_->showSensorList();
        } else {
            navigation_->showSensorList();
            record_->fillfields();
            navigation_->showCurrentSensor();
        }

        // No deletion is pending; loading is over.
        s_.SingleDelete = false;
        s_.BatchDelete = false;
        s_.DeleteAll = false;
        s_.Firstload = false;
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" Form_Load"));
        s_.Firstload = false;
        // A database whose tables cannot be read (a damaged page, say) is not
        // written into either; the user is told what is wrong.
        if (dynamic_cast<const DatabaseError*>(&e) && !s_.ReadOnly) {
            s_.prompts->MsgBox(QStringLiteral("The database ") + s_.DBConnection->location() +
                                   QStringLiteral(" cannot be used: ") + QString::fromUtf8(e.what()) +
                                   QStringLiteral(".") + vbCrLf + QStringLiteral("Nothing was changed in it.") +
                                   vbCrLf + mendingAdvice(*s_.DBConnection),
                               Buttons::OK, Icon::Critical, QStringLiteral("Quellstone's Rockvisor"));
            s_.ReadOnly = true;
            applyReadOnly();
        }
    }
    return true;
}

bool frmRockvisor::Form_Unload() {
    if (otherCopyRunning_ || ended_)
        return true;
    try {
        if (!record_->savefields())
            return false;
        if (ui_->SSTab1->currentIndex() == 2)
            return readings_->SaveReadings();
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" Form_Unload"));
    }
    return true;
}

void frmRockvisor::Form_Terminate() {
    if (otherCopyRunning_ || ended_ || terminated_)
        return;
    terminated_ = true;
    // Every step is attempted, whatever happened before it.
    try {
        s_.SensorsRS.Close();
        s_.ReadingsRS.Close();
        s_.NetworkConfigRS.Close();
        s_.PrefsRS.Close();
        s_.ConfigurationRS.Close();
    } catch (...) {
    }
    // Compacted only when that gives back a worthwhile share of the file.
    bool compact = true;
    try {
        if (s_.DBConnection)
            compact = worthCompacting(*s_.DBConnection);
    } catch (...) {
    }
    try {
        s_.DBConnection.reset();
    } catch (...) {
    }
    try {
        // A database open read-only is never rewritten.
        if (compact && !s_.ReadOnly && s_.DatabaseUrl.isEmpty() && !s_.AppDataFolder.isEmpty() &&
            QFileInfo(s_.DatabasePath).isFile())
            CompactDB(s_, s_.AppDataFolder + QLatin1Char('/'), kDatabaseFileName);
    } catch (...) {
    }
}

void frmRockvisor::offerNewDatabase() {
    const QString title = QStringLiteral("Quellstone's Rockvisor");
    const Answer answer = s_.prompts->MsgBox(
        QStringLiteral("There is no database in ") + QDir::toNativeSeparators(s_.AppDataFolder) +
            QStringLiteral(" yet.") + vbCrLf + vbCrLf +
            QStringLiteral("Yes creates the demonstration database: a few sensors with months of readings, to try "
                           "the program on.") +
            vbCrLf + QStringLiteral("No creates an empty database for your own sensors.") + vbCrLf +
            QStringLiteral("Cancel creates nothing."),
        Buttons::YesNoCancel, Icon::Question, title, Answer::No);
    if (answer != Answer::Yes && answer != Answer::No)
        return;
    // The database, and beside it the manual and the report logo.
    const std::vector<DeliveryResult> delivered = deliverDataFolder(s_.AppDataFolder, answer == Answer::Yes);
    if (!delivered.front().ok)
        s_.prompts->MsgBox(QStringLiteral("No database could be created: ") + delivered.front().message, Buttons::OK,
                           Icon::Critical, title);
}

frmRockvisor::Connection frmRockvisor::connectDatabase(bool atStartUp) {
    const bool wasReadOnly = s_.ReadOnly;
    if (!OpenConnection(s_))
        return Connection::Failed;
    s_.ReadOnly = false;
    const QString file = s_.DBConnection->location();
    const QString title = QStringLiteral("Quellstone's Rockvisor");
    std::optional<QString> problem;
    try {
        problem = schemaProblem(*s_.DBConnection);
    } catch (const std::exception& e) {
        problem = QString::fromUtf8(e.what());
    }
    if (problem) {
        // Nothing is written into a file that is not the program's database
        // (told once: a backup reopens the same file).
        if (atStartUp || !wasReadOnly)
            s_.prompts->MsgBox(QStringLiteral("The database ") + file + QStringLiteral(" cannot be used: ") + *problem +
                                   QStringLiteral(".") + vbCrLf + QStringLiteral("Nothing was changed in it.") +
                                   vbCrLf + mendingAdvice(*s_.DBConnection),
                               Buttons::OK, Icon::Critical, title);
        s_.ReadOnly = true;
    } else if (const auto why = writeProblem(*s_.DBConnection)) {
        const QString text = QStringLiteral("The database ") + file + QStringLiteral(" cannot be written (") + *why +
                             QStringLiteral("): nothing you change could be stored.");
        if (atStartUp) {
            // On a server the graphs show what was last prepared by an engineer who can write.
            const QString still =
                s_.DBConnection->isServer()
                    ? QStringLiteral("Open it read-only? Graphs (as last prepared by an engineer who can write), "
                                     "reports and exports still work.")
                    : QStringLiteral("Open it read-only? Graphs, reports and exports still work.");
            const Answer open =
                s_.prompts->MsgBox(text + vbCrLf + vbCrLf + still + vbCrLf + QStringLiteral("No ends the program."),
                                   Buttons::YesNo, Icon::Exclamation, title, Answer::Yes);
            if (open != Answer::Yes) {
                s_.DBConnection.reset();
                return Connection::Ended;
            }
        } else if (!wasReadOnly) {
            // (Reopened after a backup, a database already open read-only is not told again.)
            s_.prompts->MsgBox(text + vbCrLf + QStringLiteral("It is open read-only."), Buttons::OK, Icon::Exclamation,
                               title);
        }
        // A file's run works on a copy in memory: the graphs can be
        // prepared, the file is never touched.
        if (!s_.DBConnection->isServer()) {
            try {
                s_.DBConnection = memoryCopy(*s_.DBConnection);
            } catch (const std::exception& e) {
                LogError(s_, e, QStringLiteral(" Form_Load"));
            }
        }
        s_.ReadOnly = true;
    }
    applyReadOnly();
    return Connection::Open;
}

void frmRockvisor::applyReadOnly() {
    const bool on = s_.ReadOnly;
    // A database shared on a server is named: the engineer sees which one is open.
    QString title = baseTitle_;
    if (s_.DBConnection && s_.DBConnection->isServer())
        title += QStringLiteral(" \u2014 ") + s_.DBConnection->location();
    setWindowTitle(on ? title + QStringLiteral(" (read-only)") : title);
    // Boxes keep their text selectable; commands that change the database go.
    for (QLineEdit* box : {id().txtDateID,
                           id().txtTypeID,
                           id().txtSensorNo,
                           id().txtFamily,
                           id().txtLengthofCable,
                           id().txtE,
                           id().txtNode_1,
                           id().txtNode_2,
                           id().txtNode_3,
                           id().txtNode_4,
                           id().txtNode_5,
                           id().txtDestructionDate,
                           inst().txtLevel,
                           inst().txtLocation,
                           inst().txtBorehole,
                           inst().txtInstallDate,
                           inst().txtInstallBy,
                           inst().txtPurpose,
                           inst().txtRecess,
                           inst().txtAlertDisp,
                           inst().txtAlarmDisp,
                           inst().txtAlertLoad,
                           inst().txtAlarmLoad,
                           inst().txtReadingInterval,
                           ui_->siteLevelsPanel->form().txtSiteAlertDisp,
                           ui_->siteLevelsPanel->form().txtSiteAlarmDisp,
                           ui_->siteLevelsPanel->form().txtSiteAlertLoad,
                           ui_->siteLevelsPanel->form().txtSiteAlarmLoad,
                           ui_->siteLevelsPanel->form().txtSiteReadingInterval})
        box->setReadOnly(on);
    inst().txtNotes->setReadOnly(on);
    for (QWidget* command : std::initializer_list<QWidget*>{
             ui_->imgAddSensor, ui_->imgDelete, id().cboXarea, id().Option1, id().Option2, id().cboDestroyed,
             inst().cmdSave, ui_->siteLevelsPanel->form().cmdSaveSiteLevels, rd().imgAddReading, rd().imgDeleteReading,
             rd().imgAddSlugData})
        command->setEnabled(!on);
    if (ui_->SSTab1->currentIndex() == 2)
        readings_->fillreadings();
}

void frmRockvisor::selectTabQuietly(int index) {
    const QSignalBlocker quiet(ui_->SSTab1);
    ui_->SSTab1->setCurrentIndex(index);
    currentTab_ = index;
}

void frmRockvisor::SSTab1_Click(int previousTab) {
    // Every step is attempted, whatever happened before it.
    if (previousTab == 0 || previousTab == 1) {
        bool stored = true;
        attempt([&] { stored = record_->savefields(); });
        if (!stored) {
            // A value that cannot be stored keeps the user on the sensor's tab.
            selectTabQuietly(previousTab);
            record_->focusRefused();
            return;
        }
        attempt([&] { record_->fillfields(); });
    }
    if (previousTab == 2) {
        attempt([&] {
            Recordset& rs = s_.ReadingsRS;
            if (rs.IsOpen() && !rs.BOF() && !rs.EOF_())
                s_.ReadingBookmark = rs.GetBookmark();
        });
        bool stored = true;
        attempt([&] { stored = readings_->SaveReadings(); });
        if (!stored) {
            // A value that cannot be stored keeps the user on the reading.
            selectTabQuietly(2);
            return;
        }
    }
    switch (ui_->SSTab1->currentIndex()) {
    case 0:
        attempt([&] { ui_->cboSensors->setFocus(); });
        s_.ReadingBookmark = 0;
        break;
    case 1:
        attempt([&] { record_->showHeadOption(); });
        // The site's levels may have changed on the Utilities tab.
        attempt([&] {
            if (s_.SensorsRS.RecordCount() > 0 && !s_.SensorsRS.BOF() && !s_.SensorsRS.EOF_())
                record_->showLevels(s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString());
        });
        attempt([&] { inst().txtLevel->setFocus(); });
        break;
    case 2: {
        Recordset& rs = s_.ReadingsRS;
        attempt([&] { OpenSensorData(s_); });
        if (rs.IsOpen() && rs.RecordCount() > 0) {
            attempt([&] {
                if (s_.ReadingBookmark != 0)
                    rs.SetBookmark(s_.ReadingBookmark);
                else
                    rs.MoveLast();
            });
            attempt([&] { readings_->fillreadings(); });
            attempt([&] { readings_->showCounter(); });
        } else {
            readings_->showNoReadings();
            attempt([&] { readings_->fillreadings(); });
            s_.ReadingBookmark = 0;
        }
        attempt([&] {
            const QString leftover = s_.dataFile(QStringLiteral("datafile.txt"));
            if (FileExists(leftover))
                QFile::remove(leftover);
        });
        // The cursor goes to the first box the user types into (the reading's
        // date), never to one that only shows something.
        attempt([&] { focusFirstBox(ui_->SSTab1->currentWidget()); });
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
        graphTabs_->enter(ui_->SSTab1->currentIndex(), previousTab);
        break;
    case 7:
        backups_->showBackups();
        siteLevels_->showSiteLevels();
        break;
    case 8:
        overview_->refresh();
        break;
    default:
        break;
    }
}

void frmRockvisor::Form_Resize() {
    if (isMinimized())
        return;
    QLayout* outer = centralWidget() ? centralWidget()->layout() : nullptr;
    if (!outer)
        return;
    if (isMaximized()) {
        // On a large screen the tabs keep a comfortable size, centred.
        const QSize area = centralWidget()->size();
        const int w = std::max(0, (area.width() - 1600) / 2);
        const int h = std::max(0, (area.height() - 1000) / 2);
        outer->setContentsMargins(std::max(8, w), std::max(8, h), std::max(8, w), std::max(8, h));
    } else {
        outer->setContentsMargins(8, 8, 8, 8);
    }
}

void frmRockvisor::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmRockvisor::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmRockvisor::closeEvent(QCloseEvent* event) {
    if (Form_Unload())
        event->accept();
    else
        event->ignore();
}

void frmRockvisor::endRun() {
    ended_ = true;
    close();
    // Leaves the event loop when there is one (not while the window is tested).
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(1);
}

bool CompactDB(AppState& s, const QString& folder, const QString& fileName) {
    const QString source = folder + fileName;
    const QString copy = folder + QStringLiteral("Copy_") + fileName;
    const bool copyWasThere = QFileInfo::exists(copy);
    try {
        // The compacted copy first, then one atomic replace: the file is either
        // the old one or the whole compacted copy.
        copyDatabase(source, copy);
        replaceFile(copy, source);
        return true;
    } catch (const std::exception& e) {
        // A copy left by someone else stays; a half-written copy of ours goes.
        if (!copyWasThere)
            QFile::remove(copy);
        s.prompts->MsgBox(QStringLiteral("Error compacting ") + fileName, Buttons::OK);
        LogError(s, e, QStringLiteral(" G_CompactDB"));
        return false;
    }
}

}  // namespace rv
