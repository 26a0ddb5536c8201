#pragma once
// Where the program keeps its database and files: the machine's shared
// documents folder followed by Quellstone/Rockvisor, unless the command line
// names another folder with --data-folder DIR.

#include <QString>
#include <QStringList>

namespace rv {

// The machine's shared documents folder (Windows: the common documents
// folder, macOS: /Users/Shared, Linux: /var/lib).
QString sharedDocumentsFolder();

struct DataFolders {
    QString companyFolder;  // .../Quellstone
    QString appDataFolder;  // .../Quellstone/Rockvisor
};

// The default folders, or the folder named by "--data-folder DIR" /
// "--data-folder=DIR" among args (args[0] is the program).
DataFolders resolveDataFolders(const QStringList& args);

// The default folders: Quellstone/Rockvisor in the machine's shared folder
// `shared` when the database is there or the user may create or write that
// folder, otherwise in the user's own data folder `personal`
// (~/.local/share). Nothing is created.
DataFolders defaultDataFolders(const QString& shared, const QString& personal);

// The value of --data-folder in args, or empty.
QString dataFolderOption(const QStringList& args);

// The user manual as the package installs it, in share/doc/rockvisor beside
// the bin folder of the running program; empty when it is not there.
QString installedManual();

// Whether path names an existing file / an existing folder.
bool FileExists(const QString& path);
bool FolderExists(const QString& path);

}  // namespace rv
