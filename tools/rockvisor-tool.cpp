// The command-line companion of Rockvisor VIREVOZA.
//
//   rockvisor-tool init [--demo] [--data-folder DIR] | init --database URL [--demo]
//   rockvisor-tool status [--format table|csv|json] [--today yyyy-mm-dd] [--database URL] [--data-folder DIR]
//   rockvisor-tool check [--database URL] [--data-folder DIR]
//   rockvisor-tool import SENSOR FILE [--layout ymd|dmy|mdy] [--interval HOURS] [--today yyyy-mm-dd]
//                        [--wait SECONDS] [--database URL] [--data-folder DIR]
//   rockvisor-tool import --watch DIR [--poll SECONDS] [--stop-after SECONDS] [...]
//   rockvisor-tool export SENSOR [--computed] [--format xlsx|csv] [--out FILE] [--wait SECONDS] [...]
//   rockvisor-tool report SENSOR [--pdf] [--out FILE] [--no-cover] [--no-time] [--no-length] [--loads] [...]
//   rockvisor-tool migrate --to URL | --from URL [--data-folder DIR]
//   rockvisor-tool backup [--today yyyy-mm-dd] [--database URL] [--data-folder DIR]
//
// init delivers the database file the program expects into its data folder,
// with the user manual RockvisorManual.pdf and the logo qslogo.jpg of the
// reports; with --demo the database gets a few demonstration sensors with
// months of readings. An existing database is never overwritten; a manual or
// logo missing from a data folder that has its database is added. With
// --database it makes the program's tables on a PostgreSQL server's database.
//
// The other commands do what the window does, for scheduled jobs: status
// prints every sensor with its status (exit code 3 when one is in alarm or
// overdue), check looks the database over, import appends a logger file (or
// watches a folder for them), export writes the datasheet (with the
// computed values when asked), report writes the sensor report (.docx or
// PDF) with its charts, backup makes the day's backup, migrate moves a data
// folder's database to a server or back. They work on the data folder's
// database file, or on the server that --database or the data folder's
// Rockvisor.conf names. Commands that write into a file wait up to 10 s
// (--wait) for a window open on the same data folder to end. Nothing here
// needs a display.

#include "platform/DataFolder.h"
#include "store/DatabaseUrl.h"
#include "store/Delivery.h"
#include "store/FileDatabase.h"
#include "store/Schema.h"
#include "store/ServerMigration.h"
#include "store/ServerSchema.h"
#include "tools/ToolCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>
#include <memory>

namespace {

struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(const QStringList&, QTextStream&, QTextStream&);
};

const std::array<Command, 8> kCommands = {{
    {"init", "init [--demo] [--data-folder DIR] | init --database URL [--demo]",
     "Delivers an empty database (or with --demo the demonstration one), the manual and the report logo into the "
     "data folder; an existing database is never overwritten. With --database postgresql://user@host/dbname it "
     "makes the program's tables on that server's empty database, or brings older ones up to date.",
     nullptr},
    {"status", "status [--format table|csv|json] [--today yyyy-mm-dd] [--database URL] [--data-folder DIR]",
     "Prints every sensor with its status, latest reading, largest displacement and load and 7-day rate; exit "
     "code 3 when a sensor is in Alarm or Overdue.",
     rv::tool::runStatus},
    {"check", "check [--database URL] [--data-folder DIR]",
     "Checks the database: the file, the program's tables, every sensor's reading table and its columns.",
     rv::tool::runCheck},
    {"import",
     "import SENSOR FILE [--layout ymd|dmy|mdy] [--interval HOURS] [--today yyyy-mm-dd] [--wait SECONDS] "
     "[--database URL] [--data-folder DIR]\n       rockvisor-tool import --watch DIR [--poll SECONDS] [--stop-after "
     "SECONDS] "
     "[the options above but SENSOR FILE]",
     "Appends a logger file's readings to a sensor as the window's import does; with --watch imports every "
     "RV<sensor>.txt dropped into DIR and logs each result in import.log of the data folder.",
     rv::tool::runImport},
    {"export",
     "export SENSOR [--computed] [--format xlsx|csv] [--out FILE] [--wait SECONDS] [--database URL] "
     "[--data-folder DIR]",
     "Writes the sensor's datasheet as a spreadsheet (Datasheet.xlsx in the data folder unless --out), with "
     "--computed also the zero readings, temperature, displacements, strains and loads.",
     rv::tool::runExport},
    {"report",
     "report SENSOR [--pdf] [--out FILE] [--no-cover] [--no-time] [--no-length] [--loads] [--today yyyy-mm-dd] "
     "[--wait SECONDS] [--database URL] [--data-folder DIR]",
     "Writes the sensor report with its Disp v Time and Disp v Length charts, with --loads also Load v Time and "
     "Load v Length (SensorReport.docx, or with --pdf SensorReport.pdf, in the data folder unless --out).",
     rv::tool::runReport},
    {"migrate", "migrate --to URL | --from URL [--data-folder DIR]",
     "Copies the data folder's database to the empty database of a PostgreSQL server (--to), or the server's to a "
     "new database file in the data folder (--from), then compares every table on both sides (rows and checksum) "
     "and prints them.",
     rv::tool::runMigrate},
    {"backup", "backup [--today yyyy-mm-dd] [--database URL] [--data-folder DIR]",
     "Makes the day's backup of the database into the backup folder, as the Utilities tab does.", rv::tool::runBackup},
}};

int usage(QTextStream& stream, int code) {
    stream << "usage:";
    bool first = true;
    for (const Command& c : kCommands) {
        stream << (first ? " " : "       ") << "rockvisor-tool " << c.usage << '\n';
        first = false;
    }
    stream << "Run \"rockvisor-tool COMMAND --help\" for what a command does; \"man rockvisor-tool\" for the "
              "whole manual.\n"
              "The user manual is RockvisorManual.pdf in the data folder (\"rockvisor-tool init\" delivers it)";
    if (const QString installed = rv::installedManual(); !installed.isEmpty())
        stream << "; it is also installed as " << installed;
    stream << ".\n";
    return code;
}

const Command* commandNamed(const QString& name) {
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// The program's tables on a database server.
int initServer(const QString& url, QTextStream& out, QTextStream& err) {
    try {
        rv::ServerDatabase db(url);
        switch (rv::ensureServerSchema(db)) {
        case rv::SchemaOutcome::Created:
            out << "Made the Rockvisor tables (version " << rv::kServerSchemaVersion << ") on " << rv::shownUrl(url)
                << '\n';
            break;
        case rv::SchemaOutcome::Upgraded:
            out << "Brought the Rockvisor tables on " << rv::shownUrl(url) << " up to version "
                << rv::kServerSchemaVersion << '\n';
            break;
        case rv::SchemaOutcome::Current:
            out << "The Rockvisor tables on " << rv::shownUrl(url) << " are up to date (version "
                << rv::kServerSchemaVersion << ")\n";
            break;
        }
        return 0;
    } catch (const std::exception& e) {
        err << "rockvisor-tool init: " << rv::shownUrl(url) << ": " << e.what() << '\n';
        return 1;
    }
}

// The demonstration sensors on a database server with no Rockvisor rows:
// made as a file first, then copied there as migrate --to copies a site.
int initServerDemo(const QString& url, QTextStream& out, QTextStream& err) {
    try {
        QTemporaryDir folder;
        const QString site = folder.filePath(QStringLiteral("demo"));
        const rv::DeliveryResult made = rv::deliverDatabase(site, true);
        if (!made.ok)
            throw std::runtime_error(made.message.toStdString());
        rv::FileDatabase file(QDir(site).filePath(rv::kDatabaseFileName), rv::FileDatabase::Mode::ReadOnly);
        rv::ServerDatabase db(url);
        for (const rv::TableCheck& c : rv::copyFileToServer(file, db))
            if (!c.equal())
                throw std::runtime_error("the table " + c.table.toStdString() + " differs after the copy");
        out << "Made the demonstration database on " << rv::shownUrl(url) << '\n';
        return 0;
    } catch (const std::exception& e) {
        err << "rockvisor-tool init: " << rv::shownUrl(url) << ": " << e.what() << '\n';
        return 1;
    }
}

int runInit(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString server;
    try {
        server = rv::serverUrlOf(args, QString());  // named on the command line only
    } catch (const std::exception& e) {
        err << "rockvisor-tool init: " << e.what() << '\n';
        return 2;
    }
    if (!server.isEmpty())
        return args.contains(QStringLiteral("--demo")) ? initServerDemo(server, out, err)
                                                       : initServer(server, out, err);
    bool demo = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--demo")) {
            demo = true;
        } else if (args[i] == QStringLiteral("--data-folder")) {
            ++i;  // its value is read by resolveDataFolders
            if (i >= args.size())
                return usage(err, 2);
        } else if (!args[i].startsWith(QStringLiteral("--data-folder="))) {
            return usage(err, 2);
        }
    }
    const rv::DataFolders folders = rv::resolveDataFolders(args);
    // The manual and the logo travel inside this program.
    bool ok = true;
    for (const rv::DeliveryResult& r : rv::deliverDataFolder(folders.appDataFolder, demo)) {
        (r.ok ? out : err) << r.message << '\n';
        ok = ok && r.ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    const QString name = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Charts and documents are drawn with fonts, which need the graphical
    // side of Qt: off screen, so that no display is needed.
    std::unique_ptr<QCoreApplication> app;
    if (name == QStringLiteral("report") || name == QStringLiteral("export")) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    const Command* command = commandNamed(name);
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h") || name == QStringLiteral("help"))
        return usage(out, 0);
    if (!command)
        return usage(err, 2);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << "usage: rockvisor-tool " << command->usage << "\n\n" << command->summary << '\n';
        return 0;
    }
    if (!command->run)
        return runInit(args, out, err);
    return command->run(args, out, err);
}
