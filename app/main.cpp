// Rockvisor VIREVOZA: the program starts with its main window.

#include "app/AppState.h"
#include "app/frmRockvisor.h"
#include "platform/DataFolder.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rockvisor VIREVOZA"));
    QApplication::setOrganizationName(QStringLiteral("Quellstone"));

    rv::QtPrompts prompts;
    rv::SystemClock clock;
    rv::DesktopShell shell;
    rv::AppState state(prompts, clock, shell);
    rv::DialogProgress progress;
    state.progress = &progress;

    const rv::DataFolders folders = rv::resolveDataFolders(QApplication::arguments());
    rv::frmRockvisor window(state);
    progress.setOwner(&window);
    if (!window.Form_Load(folders))
        return 1;
    window.show();
    const int rc = QApplication::exec();
    window.Form_Terminate();
    return rc;
}
