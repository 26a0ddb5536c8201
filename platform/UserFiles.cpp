/*
 * Helpers for files written for the user: one gives a file the permissions the umask allows, and
 * two others open a file or web address through Shell. When nothing opens the file or address, the
 * user is told through Prompts.
 */
#include "platform/UserFiles.h"

#include "platform/Prompts.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace rv {

namespace {

const QString kTitle = QStringLiteral("Quellstone's Rockvisor");

}  // namespace

void setUsualPermissions(const QString& path) {
#ifndef Q_OS_WIN
    // The umask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(0666 & ~mask));
#else
    Q_UNUSED(path);
#endif
}

void openWrittenFile(Shell& shell, Prompts& prompts, const QString& path) {
    if (shell.open(path))
        return;
    // The path is shown with the platform's own separators, so the user can find the folder as the
    // file manager names it.
    prompts.MsgBox(QStringLiteral("No program could be found to open") + vbCrLf + QDir::toNativeSeparators(path) +
                       vbCrLf +
                       QStringLiteral("The file is there: open it from that folder with a program of your "
                                      "choice."),
                   Buttons::OK, Icon::Information, kTitle);
}

void openAddress(Shell& shell, Prompts& prompts, const QString& address) {
    if (shell.open(address))
        return;
    prompts.MsgBox(QStringLiteral("No web browser could be started to open") + vbCrLf + address, Buttons::OK,
                   Icon::Information, kTitle);
}

}  // namespace rv
