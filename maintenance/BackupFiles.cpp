/*
 * Keeps the program's backups in the MPBXbackup folder under the data folder: it lists them, names
 * the one file of a day, writes that file, restores from one and removes temporary files that a
 * broken run left behind. Backup and a file restore both write to a side file (".partial" or
 * ".restoring") and then swap it in with replaceFile, so the old target stays whole until the new
 * copy is done. A non-empty DatabaseUrl in AppState switches both to the server's dump and
 * restore. Callers close the database with closeDatabase first, and the user hears of every
 * outcome through s.prompts.
 */
#include "maintenance/BackupFiles.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "store/DatabaseFile.h"
#include "store/DatabaseUrl.h"
#include "store/FileDatabase.h"
#include "store/Schema.h"
#include "store/ServerBackup.h"
#include "store/ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace rv {

namespace {

// Caption of the information message boxes that backup and restore show.
const QString kTitle = QStringLiteral("Quellstone's Rockvisor");

// A backup being written: "MPBXbackup_yyyy-mm-dd.mdb.partial" (".dump.partial" of a server's).
const QRegularExpression kPartialBackup(QStringLiteral(R"(^MPBXbackup_\d{4}-\d{2}-\d{2}\.(mdb|dump)\.partial$)"));

}  // namespace

QStringList backupFiles(const QString& appDataFolder) {
    // A missing backup folder gives an empty list rather than an error.
    const QDir folder(appDataFolder + QLatin1Char('/') + kBackupFolderName);
    if (!folder.exists())
        return {};
    // Hidden and system files are listed too, sorted by name; since the day files carry yyyy-MM-dd
    // after a fixed prefix, they come oldest first.
    QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // A backup still being written (or left half written) is no backup.
    files.removeIf([](const QString& name) { return kPartialBackup.match(name).hasMatch(); });
    return files;
}

// A candidate goes only when it is a regular file, when it is older than before (if before is
// given) and when QFile::remove succeeds; only then is its bare name, without the folder,
// reported.
QStringList removeLeftovers(const QString& appDataFolder, const std::optional<QDateTime>& before) {
    QStringList removed;
    const QDir data(appDataFolder);
    auto remove = [&](const QDir& folder, const QString& name) {
        const QFileInfo file(folder.filePath(name));
        if (file.isFile() && (!before || file.lastModified() < *before) && QFile::remove(file.filePath()))
            removed << name;
    };
    // These fixed names are looked for in the data folder itself.
    for (const QString& name :
         {QStringLiteral("Copy_RockvisorVIREVOZA.mdb"), QStringLiteral("RockvisorVIREVOZA.mdb.restoring"),
          QStringLiteral("SensorReport.docx.partial")})
        remove(data, name);
    // The spreadsheet export's temporary name: "Datasheet-XXXXXX.part".
    static const QRegularExpression workbookPart(QStringLiteral(R"(^Datasheet-[A-Za-z0-9]{6}\.part$)"));
    // The wildcard narrows the listing and the regular expression keeps only exactly six letters
    // or digits, so "Datasheet-ab12CD.part" is removed but "Datasheet-old.part" stays.
    for (const QString& name : data.entryList({QStringLiteral("Datasheet-*.part")}, QDir::Files | QDir::Hidden))
        if (workbookPart.match(name).hasMatch())
            remove(data, name);
    // Partial backups are searched in the backup folder, and only names of the full day-file form
    // followed by ".partial" are removed.
    const QDir backups(data.filePath(kBackupFolderName));
    for (const QString& name : backups.entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden))
        if (kPartialBackup.match(name).hasMatch())
            remove(backups, name);
    return removed;
}

QString backupFileName(const QDate& day, bool onServer) {
    // One name per calendar day, so a second backup on the same day replaces the first when
    // replaceFile swaps it in.
    return kBackupFolderName + QLatin1Char('_') + day.toString(QStringLiteral("yyyy-MM-dd")) +
           (onServer ? kServerBackupExtension : QStringLiteral(".mdb"));
}

QString dayBackupPath(const AppState& s, const QString& folder) {
    // The day comes from s.clock, and a non-empty DatabaseUrl picks the server form; folder is
    // joined as it is, so it must end with a separator.
    return folder + kBackupFolderName + QLatin1Char('/') + backupFileName(s.clock->today(), !s.DatabaseUrl.isEmpty());
}

// Two kinds of failure: a missing or unreadable file throws RvError, while a file that opens but
// is no usable database returns the reason as text.
std::optional<QString> restoreSourceProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw RvError(err::FileNotFound, QStringLiteral("File not found ") + QDir::toNativeSeparators(path));
    QFile readable(path);
    // Opening for reading and closing at once only proves access, before the database engine is
    // given the file.
    if (!readable.open(QIODevice::ReadOnly))
        throw RvError(err::PermissionDenied, QStringLiteral("Permission denied ") + QDir::toNativeSeparators(path));
    readable.close();

    const QString notOurs =
        QStringLiteral("The file ") + info.fileName() + QStringLiteral(" is not a Rockvisor database");
    QStringList tables;
    std::optional<QString> columns;
    try {
        FileDatabase db(path, FileDatabase::Mode::ReadOnly);
        // quick_check answers the single text "ok" for a sound file; any other answer is reported
        // as damage.
        if (db.queryValue(QStringLiteral("PRAGMA quick_check")).toString() != QStringLiteral("ok"))
            return notOurs + QStringLiteral(" (the database is damaged).");
        tables = db.userTables();
        // Every column the program reads, not only the names of the tables.
        columns = schemaProblem(db);
    } catch (const DatabaseError&) {
        // Any DatabaseError while opening or querying, such as a file that is no database at all,
        // ends as the bare notOurs text with a full stop.
        return notOurs + QLatin1Char('.');
    }
    QStringList missing;
    // Table names are compared ignoring case, and every missing fixed table is named, e.g. two
    // missing give "(it has no table A, B)".
    for (const QString& name : fixedTableNames()) {
        if (!tables.contains(name, Qt::CaseInsensitive))
            missing << name;
    }
    if (!missing.isEmpty())
        return notOurs + QStringLiteral(" (it has no table ") + missing.join(QStringLiteral(", ")) +
               QStringLiteral(").");
    // Missing tables are reported first, so the column check's text shows only when every fixed
    // table exists.
    if (columns)
        return notOurs + QStringLiteral(" (") + *columns + QStringLiteral(").");
    return std::nullopt;
}

bool BackupDB(AppState& s, const QString& folder, const QString& fileName) {
    const QString backupFolder = folder + kBackupFolderName;
    const bool onServer = !s.DatabaseUrl.isEmpty();
    const QString target = dayBackupPath(s, folder);
    const QString partial = target + QStringLiteral(".partial");
    // The database as the user knows it: the file, or the server's database.
    const QString shown = onServer ? shownUrl(s.DatabaseUrl) : fileName;
    // A copy of years of readings takes a while: the user sees it and may
    // cancel, and then no backup is made (the earlier one stays).
    auto task = beginProgress(s.progress, QStringLiteral("Backing up ") + shown + QStringLiteral(" …"), 0);
    try {
        // The backup folder and any missing parents are created on first use.
        if (!QFileInfo(backupFolder).isDir() && !QDir().mkpath(backupFolder))
            throw RvError(err::PathNotFound,
                          QStringLiteral("Path not found ") + QDir::toNativeSeparators(backupFolder));
        // A partial file left by an earlier broken run is cleared first; if it cannot be removed,
        // the backup fails before anything is copied.
        if (QFileInfo::exists(partial) && !QFile::remove(partial))
            throw RvError(err::PermissionDenied,
                          QStringLiteral("Permission denied ") + QDir::toNativeSeparators(partial));
        // The day's earlier backup stays until the new copy is complete.
        if (onServer)
            dumpServerDatabase(s.DatabaseUrl, partial, task.get());
        else
            copyDatabase(folder + fileName, partial, task.get());
        replaceFile(partial, target);
    } catch (const std::exception& e) {
        // Every failure, a cancel included, removes the partial file, so no half copy stays in the
        // backup folder.
        QFile::remove(partial);
        // A cancel surfaces as an exception from the copy; task->cancelled tells it apart from a
        // real error, and only a real error is logged.
        if (task->cancelled()) {
            // The progress task ends before each prompt, so the progress is over before the user
            // is asked to acknowledge.
            task.reset();
            s.prompts->MsgBox(QStringLiteral("The backup was cancelled; no backup was made."), Buttons::OK,
                              Icon::Information, kTitle);
            return false;
        }
        task.reset();
        s.prompts->MsgBox(QStringLiteral("Error encountered during backup process of ") + shown, Buttons::OK);
        LogError(s, e, QStringLiteral(" G_BackupDB"));
        return false;
    }
    task.reset();
    s.prompts->MsgBox(QStringLiteral("Backup was successful"), Buttons::OK, Icon::Information, kTitle);
    return true;
}

bool RestoreDB(AppState& s, const QString& folder, const QString& fileName, const QString& backupName) {
    const QString source = folder + kBackupFolderName + QLatin1Char('/') + backupName;
    const QString target = folder + fileName;
    const QString partial = target + QStringLiteral(".restoring");
    std::unique_ptr<ProgressTask> task;
    const bool onServer = !s.DatabaseUrl.isEmpty();
    try {
        // The server path checks a dump with serverDumpProblem and the file path checks the backup
        // with restoreSourceProblem; a file that cannot be found or read throws and ends in the
        // error branch below.
        if (const auto problem = onServer ? serverDumpProblem(source) : restoreSourceProblem(source)) {
            s.prompts->MsgBox(*problem + vbCrLf +
                                  QStringLiteral("Nothing was restored; the current database was "
                                                 "left as it is."),
                              Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's ROCKVISOR"));
            return false;
        }
        if (onServer) {
            // Every table replaced in one transaction, or none.
            task = beginProgress(s.progress, QStringLiteral("Restoring from ") + backupName + QStringLiteral(" …"), 0);
            // The server path uses no .restoring file: restoreServerDatabase is given the
            // connection and the dump, and on success the function returns right after its own
            // message.
            ServerDatabase db(s.DatabaseUrl);
            restoreServerDatabase(db, s.DatabaseUrl, source, task.get());
            task.reset();
            s.prompts->MsgBox(QStringLiteral("Restore was successful"), Buttons::OK, Icon::Information, kTitle);
            return true;
        }
        // A .restoring file left by an earlier broken restore is removed so the copy starts
        // afresh.
        if (QFileInfo::exists(partial) && !QFile::remove(partial))
            throw RvError(err::PermissionDenied,
                          QStringLiteral("Permission denied ") + QDir::toNativeSeparators(partial));
        // The database file is either the old one or the whole backup; a
        // cancelled copy leaves the old one.
        task = beginProgress(s.progress, QStringLiteral("Restoring from ") + backupName + QStringLiteral(" …"), 0);
        copyDatabase(source, partial, task.get());
        replaceFile(partial, target);
        // A journal left beside the old file must never be applied to the new one.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(suffix));
    } catch (const std::exception& e) {
        QFile::remove(partial);
        // task is still null when the failure came before the copy began, e.g. when the source
        // check threw, and that counts as an error, not a cancel.
        const bool cancelled = task && task->cancelled();
        task.reset();
        if (cancelled) {
            s.prompts->MsgBox(QStringLiteral("The restore was cancelled; the current database was left as it is."),
                              Buttons::OK, Icon::Information, kTitle);
            return false;
        }
        s.prompts->MsgBox(QStringLiteral("Error encountered during restore process"), Buttons::OK);
        LogError(s, e, QStringLiteral(" G_RestoreDB"));
        return false;
    }
    task.reset();
    s.prompts->MsgBox(QStringLiteral("Restore was successful"), Buttons::OK, Icon::Information, kTitle);
    return true;
}

void closeDatabase(AppState& s) {
    // The recordsets hold statements over the connection: they go first.
    s.SensorsRS.Close();
    s.ReadingsRS.Close();
    s.NetworkConfigRS.Close();
    s.PrefsRS.Close();
    s.ConfigurationRS.Close();
    // The connection goes last; afterwards none of these members holds the database open, as
    // BackupDB and RestoreDB require.
    s.DBConnection.reset();
}

}  // namespace rv
