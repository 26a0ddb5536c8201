// Rockvisor VIREVOZA: the program starts with its main window.

#include "app/AppState.h"
#include "app/frmRockvisor.h"
#include "platform/DataFolder.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>

namespace {

// What --help prints; it needs no display.
void printHelp() {
    // The folders are worked out from the user's default locations only, so a --data-folder given
    // on the same command line does not change the folder printed.
    const rv::DataFolders folders = rv::defaultDataFolders(
        rv::sharedDocumentsFolder(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // An empty result leaves out the sentence about the installed copy.
    const QString installed = rv::installedManual();
    const QString text =
        QStringLiteral(
            "usage: rockvisor [--data-folder DIR] [--database postgresql://user@host/dbname]\n"
            "Keeps the VIREVOZA friction rock bolts of a mine and their readings, and shows how each bolt moves\n"
            "and how much load it carries.\n\n"
            "  --data-folder DIR  use the database, manual, logo and backups of DIR\n"
            "  --database URL     use the database shared on that PostgreSQL server (also a line\n"
            "                     \"database = URL\" in the data folder's Rockvisor.conf)\n"
            "  -h, --help         print this text and end\n\n"
            "The data folder is %1 for this user.\n"
            "The user manual is RockvisorManual.pdf in the data folder: Help on the 8. Utilities tab opens it.%2\n"
            "\"man rockvisor\" describes the program; \"rockvisor-tool --help\" its command-line companion.\n")
            .arg(folders.appDataFolder,
                 installed.isEmpty() ? QString()
                                     : QStringLiteral("\nIt is also installed as ") + installed + QLatin1Char('.'));
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Help is looked for before the QApplication is made, so it needs no display; a match at any
    // position ends the run with code 0.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printHelp();
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rockvisor VIREVOZA"));
    QApplication::setOrganizationName(QStringLiteral("Quellstone"));

    // The prompts, clock, shell and progress are declared before the window, so they are destroyed
    // after the window and the state that use them.
    rv::QtPrompts prompts;
    rv::SystemClock clock;
    rv::DesktopShell shell;
    rv::AppState state(prompts, clock, shell);
    rv::DialogProgress progress;
    state.progress = &progress;

    // This reads QApplication::arguments(), so it must come after the application object is made.
    const rv::DataFolders folders = rv::resolveDataFolders(QApplication::arguments());
    rv::frmRockvisor window(state);
    progress.setOwner(&window);
    // On false the user has already been told; the run ends with code 1 without Form_Terminate, so
    // nothing is compacted.
    if (!window.Form_Load(folders))
        return 1;
    window.show();
    const int rc = QApplication::exec();
    // Runs after the event loop has ended: it closes the database and compacts its file, then the
    // loop's exit code is returned.
    window.Form_Terminate();
    return rc;
}
