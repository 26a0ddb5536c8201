#include "store/DatabaseFile.h"

#include "store/FileDatabase.h"
#include "store/SqlStatement.h"

#include "platform/Errors.h"
#include "platform/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <filesystem>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace rv {

namespace {

// Asked by the engine every few thousand steps of a copy: tells the progress
// window and stops the copy (SQLITE_INTERRUPT) once the user has cancelled.
int copyProgress(void* task) { return static_cast<ProgressTask*>(task)->advance(0) ? 0 : 1; }

}  // namespace

std::unique_ptr<Database> openDatabaseFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return nullptr;
    try {
        auto db = std::make_unique<FileDatabase>(path, FileDatabase::Mode::ReadWrite);
        // 16 MB of pages: a pass over years of readings spills what does not
        // fit before its commit (measured no slower than holding a whole
        // reading table), and the program stays small beside other work.
        db->exec("PRAGMA cache_size = -16384");
        db->countTableChanges();
        // Reading the catalogue proves the file is a database.
        db->queryValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return db;
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool worthCompacting(Database& db) {
    if (db.isServer())
        return false;  // the server keeps its own tables
    const long long free = db.queryValue(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    const long long pages = db.queryValue(QStringLiteral("PRAGMA page_count")).toLongLong();
    return free > 0 && free * 10 >= pages;
}

void copyDatabase(const QString& from, const QString& to, ProgressTask* progress) {
    {
        FileDatabase db(from, FileDatabase::Mode::ReadOnly);
        if (progress)
            sqlite3_progress_handler(db.sqlite().getHandle(), 1000, &copyProgress, progress);
        SqlStatement vacuum(db, "VACUUM INTO ?");
        vacuum.bind(1, to.toStdString());
        vacuum.exec();
        if (progress)
            sqlite3_progress_handler(db.sqlite().getHandle(), 0, nullptr, nullptr);
    }
    QFile written(to);
    if (!written.open(QIODevice::ReadWrite))
        throw RvError(err::PermissionDenied, QStringLiteral("Permission denied ") + QDir::toNativeSeparators(to));
#ifdef Q_OS_WIN
    _commit(written.handle());
#else
    ::fsync(written.handle());
#endif
}

void replaceFile(const QString& partial, const QString& target) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    if (ec)
        throw RvError(err::PermissionDenied,
                      QString::fromStdString(ec.message()) + QLatin1Char(' ') + QDir::toNativeSeparators(target));
}

}  // namespace rv
