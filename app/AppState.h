#pragma once
// The program's run-time state: everything the main window and the
// subsystems share lives in this one object, created once per run.

#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "store/Recordset.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <array>
#include <memory>

namespace rv {

class LoggerTable;

// Values that depend on the sensor type, set by SetSensorType.
struct SensorTypeProfile {
    QString TypeFamily;
    QString TypeModel;
    QString LocationCaption;
    QString NotesCaption;
    QString LengthUnit;
    bool CheckTemperature = false;
    bool NodeLocationsEditable = false;
    int NodeCount = 0;
    int ChannelCount = 0;
};

struct AppState {
    AppState(Prompts& p, Clock& c, Shell& s) : prompts(&p), clock(&c), shell(&s) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Platform services.
    Prompts* prompts;
    Clock* clock;
    Shell* shell;
    Progress* progress = nullptr;  // long work shown to the user (none: nothing shown)

    // Folders and the database.
    QString CompanyFolder;
    QString AppDataFolder;
    QString DatabasePath;
    QString ConnectionString;
    QString DatabaseUrl;                     // the server that holds the database; empty for the file at DatabasePath
    std::unique_ptr<Database> DBConnection;  // declared before the recordsets over it

    // Recordsets that live over DBConnection.
    Recordset ConfigurationRS;
    Recordset PrefsRS;
    Recordset SensorsRS;
    Recordset ReadingsRS;
    Recordset NetworkConfigRS;

    // The lines of the logger file being imported (none outside an import),
    // and whether the chosen logger file was missing.
    std::shared_ptr<const LoggerTable> SlugData;
    bool NoSlugData = false;

    // Preferences (kept as text).
    QString MaxY, MinY, MinX, MaxX;

    SensorTypeProfile profile;

    // Inputs of the load calculations.
    float Eval = 205.0F;
    int Xarea = 0;
    // Anchor positions A1…A5 and segment midpoints M1…M5 (index 0 unused / head).
    std::array<float, 6> A{};
    std::array<float, 6> M{};

    // The database is open read-only: it cannot be written (a file's run
    // works on a copy in memory), or it cannot be used at all. Nothing is
    // stored, the file is never compacted.
    bool ReadOnly = false;
    // On a server this run cannot write: the sensors (and graphs) whose
    // graphs the user was told are not prepared for what is stored now.
    QSet<QString> UnpreparedGraphsTold;

    // Sensors whose number is not a sensor number (put into the database by
    // another tool), the user already told that their readings cannot be opened.
    QSet<QString> InvalidSensorsTold;

    // True from the start of loading the main window until loading ends.
    bool Firstload = false;

    Recordset::Bookmark ReadingBookmark = 0;
    // Position of the reading being re-keyed, so that it is not its own duplicate.
    int SavedReadingPosition = 0;
    QString CurrentInstrumentID;

    // Deletion choice of the deletion window.
    bool SingleDelete = false;
    bool BatchDelete = false;
    bool DeleteAll = false;
    QDate BatchStartDate;
    QDate BatchEndDate;

    // Choices of the report window: OK pressed, and the contents chosen then.
    bool ReportOK = false;
    bool ReportCover = false;
    bool ReportTemporal = false;
    bool ReportSpatial = false;
    bool ReportLoadTime = false;    // the Load v Time page
    bool ReportLoadLength = false;  // the Load v Length page
    bool ReportPdf = false;         // a PDF instead of the word-processor document

    // Legend titles shared by the time graphs.
    std::array<QString, 12> NodeLabels;

    bool connected() const { return DBConnection != nullptr; }
    QString dataFile(const QString& name) const { return AppDataFolder + QLatin1Char('/') + name; }
};

}  // namespace rv
