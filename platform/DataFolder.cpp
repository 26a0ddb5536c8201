/*
 * Works out where the program's data lives. An explicit --data-folder argument wins; otherwise
 * defaultDataFolders chooses between the machine's shared folder and the user's own. It also finds
 * the installed manual and tests whether paths are files or folders. Nothing here creates a
 * folder.
 */
#include "platform/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace rv {

QString sharedDocumentsFolder() {
#if defined(Q_OS_WIN)
    // When PUBLIC is unset the usual Windows public profile path is assumed.
    const QString pub = qEnvironmentVariable("PUBLIC", QStringLiteral("C:/Users/Public"));
    return QDir::cleanPath(pub + QStringLiteral("/Documents"));
#elif defined(Q_OS_MACOS)
    return QStringLiteral("/Users/Shared");
#else
    return QStringLiteral("/var/lib");
#endif
}

QString dataFolderOption(const QStringList& args) {
    const QString opt = QStringLiteral("--data-folder");
    // Starts at 1 to skip the program name; the first occurrence wins, and a trailing
    // --data-folder with no value is ignored.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == opt && i + 1 < args.size())
            return args[i + 1];
        if (args[i].startsWith(opt + QLatin1Char('=')))
            return args[i].mid(opt.size() + 1);
    }
    return {};
}

DataFolders resolveDataFolders(const QStringList& args) {
    DataFolders f;
    const QString given = dataFolderOption(args);
    if (!given.isEmpty()) {
        f.appDataFolder = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
        // The company folder is the given folder's parent, e.g. --data-folder /srv/rv gives /srv.
        f.companyFolder = QFileInfo(f.appDataFolder).absolutePath();
    } else {
        f = defaultDataFolders(sharedDocumentsFolder(),
                               QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    }
    return f;
}

DataFolders defaultDataFolders(const QString& shared, const QString& personal) {
    const auto below = [](const QString& root) {
        DataFolders f;
        // The root is trimmed so stray blanks around it do not enter the path.
        f.companyFolder = QDir::cleanPath(root.trimmed() + QStringLiteral("/Quellstone"));
        f.appDataFolder = f.companyFolder + QStringLiteral("/Rockvisor");
        return f;
    };
    const DataFolders machine = below(shared);
    // A database already there is the machine's, even when this user may only
    // read it.
    if (QFileInfo::exists(machine.appDataFolder + QStringLiteral("/RockvisorVIREVOZA.mdb")) || personal.isEmpty())
        return machine;
    // The folder itself, or the nearest folder above it that exists.
    QFileInfo nearest(machine.appDataFolder);
    // Walks up while the path is missing; the last test stops at a path that is its own parent. If
    // only /var/lib exists, its writability decides.
    while (!nearest.exists() && !nearest.isRoot() && nearest.absoluteFilePath() != nearest.absolutePath())
        nearest = QFileInfo(nearest.absolutePath());
    if (nearest.isDir() && nearest.isWritable())
        return machine;
    // Reached only when the shared folder can neither be written nor created.
    return below(personal);
}

QString installedManual() {
    // The running binary is found through /proc/self/exe, a Linux path; the manual is looked for
    // in share/doc/rockvisor beside its bin folder.
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QString manual = QDir::cleanPath(QFileInfo(program.canonicalFilePath()).absolutePath() +
                                           QStringLiteral("/../share/doc/rockvisor/RockvisorManual.pdf"));
    return QFileInfo::exists(manual) ? manual : QString();
}

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool FolderExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

}  // namespace rv
