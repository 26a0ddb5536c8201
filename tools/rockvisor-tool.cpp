// The command-line companion of Rockvisor VIREVOZA.
//
//   rockvisor-tool init [--demo] [--data-folder DIR]
//
// delivers the database file the program expects into its data folder; with
// --demo it adds a few demonstration sensors with months of readings. An
// existing database is never overwritten.

#include "platform/DataFolder.h"
#include "store/Delivery.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

int usage(QTextStream& err) {
    err << "usage: rockvisor-tool init [--demo] [--data-folder DIR]\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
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
    const rv::DeliveryResult result = rv::deliverDatabase(folders.appDataFolder, demo);
    (result.ok ? out : err) << result.message << '\n';
    return result.ok ? 0 : 1;
}
