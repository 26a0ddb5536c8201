#include "store/DatabaseFile.h"

#include "store/TableChanges.h"

#include "platform/Errors.h"
#include "platform/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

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

std::unique_ptr<SQLite::Database> openDatabaseFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return nullptr;
    try {
        // One thread uses a connection: the engine need not lock it on every call.
        auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX);
        db->setBusyTimeout(2000);
        // 16 MB of pages: a pass over years of readings spills what does not
        // fit before its commit (measured no slower than holding a whole
        // reading table), and the program stays small beside other work.
        db->exec("PRAGMA cache_size = -16384");
        countTableChanges(*db);
        // Reading the catalogue proves the file is a database.
        db->execAndGet("SELECT count(*) FROM sqlite_master");
        return db;
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool worthCompacting(SQLite::Database& db) {
    const long long free = db.execAndGet("PRAGMA freelist_count").getInt64();
    const long long pages = db.execAndGet("PRAGMA page_count").getInt64();
    return free > 0 && free * 10 >= pages;
}

void copyDatabase(const QString& from, const QString& to, ProgressTask* progress) {
    {
        SQLite::Database db(from.toStdString(), SQLite::OPEN_READONLY);
        if (progress)
            sqlite3_progress_handler(db.getHandle(), 1000, &copyProgress, progress);
        SQLite::Statement vacuum(db, "VACUUM INTO ?");
        vacuum.bind(1, to.toStdString());
        vacuum.exec();
        if (progress)
            sqlite3_progress_handler(db.getHandle(), 0, nullptr, nullptr);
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
