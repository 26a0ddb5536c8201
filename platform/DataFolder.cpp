#include "platform/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace rv {

QString sharedDocumentsFolder() {
#if defined(Q_OS_WIN)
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
        f.companyFolder = QFileInfo(f.appDataFolder).absolutePath();
    } else {
        f.companyFolder = QDir::cleanPath(sharedDocumentsFolder().trimmed() + QStringLiteral("/Quellstone"));
        f.appDataFolder = f.companyFolder + QStringLiteral("/Rockvisor");
    }
    return f;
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
