// The command-line companion of Rockvisor VIREVOZA.
//
//   rockvisor-tool init [--demo] [--data-folder DIR]
//   rockvisor-tool status [--format table|csv|json] [--today yyyy-mm-dd] [--data-folder DIR]
//   rockvisor-tool check [--data-folder DIR]
//   rockvisor-tool import SENSOR FILE [--layout ymd|dmy|mdy] [--interval HOURS] [--today yyyy-mm-dd]
//                        [--wait SECONDS] [--data-folder DIR]
//   rockvisor-tool backup [--today yyyy-mm-dd] [--data-folder DIR]
//
// delivers the database file the program expects into its data folder, with
// the user manual RockvisorManual.pdf and the logo qslogo.jpg of the reports;
// with --demo the database gets a few demonstration sensors with months of
// readings. An existing database is never overwritten; a manual or logo
// missing from a data folder that has its database is added.
//
// status prints every sensor with its status, latest values and rate (exit
// code 3 when one is in alarm or overdue, for a scheduled job); check looks
// the database over (the file, the program's tables, every sensor's reading
// table) and prints what it found; import appends a logger file's readings
// as the window's import does (same marks by interval, duplicates refused,
// one transaction, the file kept in backup/), waiting up to 10 s (--wait)
// for a running window to end; backup makes the day's backup as the
// Utilities tab does and prints its file.

#include "platform/DataFolder.h"
#include "store/Delivery.h"
#include "tools/ToolCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

int usage(QTextStream& err) {
    err << "usage: rockvisor-tool init [--demo] [--data-folder DIR]\n"
           "       rockvisor-tool status [--format table|csv|json] [--today yyyy-mm-dd] [--data-folder DIR]\n"
           "       rockvisor-tool check [--data-folder DIR]\n"
           "       rockvisor-tool import SENSOR FILE [--layout ymd|dmy|mdy] [--interval HOURS] [--today yyyy-mm-dd] "
           "[--wait SECONDS] [--data-folder DIR]\n"
           "       rockvisor-tool backup [--today yyyy-mm-dd] [--data-folder DIR]\n";
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 2 && args[1] == QStringLiteral("status"))
        return rv::tool::runStatus(args, out, err);
    if (args.size() >= 2 && args[1] == QStringLiteral("check"))
        return rv::tool::runCheck(args, out, err);
    if (args.size() >= 2 && args[1] == QStringLiteral("import"))
        return rv::tool::runImport(args, out, err);
    if (args.size() >= 2 && args[1] == QStringLiteral("backup"))
        return rv::tool::runBackup(args, out, err);
    if (args.size() < 2 || args[1] != QStringLiteral("init"))
        return usage(err);

    bool demo = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--demo")) {
            demo = true;
        } else if (args[i] == QStringLiteral("--data-folder")) {
            ++i;  // its value is read by resolveDataFolders
            if (i >= args.size())
                return usage(err);
        } else if (!args[i].startsWith(QStringLiteral("--data-folder="))) {
            return usage(err);
        }
    }
    const rv::DataFolders folders = rv::resolveDataFolders(args);
    const rv::DeliveryResult database = rv::deliverDatabase(folders.appDataFolder, demo);
    (database.ok ? out : err) << database.message << '\n';
    // The manual and the logo travel inside this program.
    bool filesOk = true;
    for (const char* name : {"RockvisorManual.pdf", "qslogo.jpg"}) {
        const QString file = QLatin1String(name);
        const rv::DeliveryResult r = rv::deliverFile(folders.appDataFolder, file, QStringLiteral(":/delivery/") + file);
        (r.ok ? out : err) << r.message << '\n';
        filesOk = filesOk && r.ok;
    }
    return database.ok && filesOk ? 0 : 1;
}
