#include "store/KeptReadings.h"

#include "store/FileDatabase.h"

#include <sys/stat.h>

namespace rv {

namespace {

// What the database is at one moment: the same file (by its identity and
// last change), the same connection, the rows of the reading table changed
// through it and the commits by other connections.
struct DatabaseMoment {
    const void* connection = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    long long changes = 0;  // rows of the reading table changed through this connection
    long long version = 0;  // commits by other connections
    bool operator==(const DatabaseMoment& o) const {
        return connection == o.connection && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec && changes == o.changes &&
               version == o.version;
    }
};

std::optional<DatabaseMoment> momentOf(Database& db, const QString& table) {
    DatabaseMoment m;
    m.connection = &db;
    // The file itself: the same one, not written since.
    struct stat info {};
    if (const auto* file = dynamic_cast<FileDatabase*>(&db)) {
        const QByteArray path = file->filePath().toLocal8Bit();
        if (path.isEmpty() || ::stat(path.constData(), &info) != 0)
            return std::nullopt;
    }
    m.device = info.st_dev;
    m.inode = info.st_ino;
    m.size = info.st_size;
    m.modified = info.st_mtim;
    m.changes = db.tableChanges(table);
    if (m.changes < 0)
        return std::nullopt;  // changes not counted: nothing is kept
    m.version = db.dataVersion();
    return m;
}

struct Kept {
    DatabaseMoment moment;
    QString id;
    QString flagColumn;
    QStringList columns;
    int last = 0;
    PlottedRows rows;
};
std::optional<Kept> kept;

}  // namespace

void keepPlottedRows(Database& db, const QString& id, const QString& flagColumn, const QStringList& columns, int last,
                     const PlottedRows& rows) {
    kept.reset();  // the set before is let go first
    if (const auto now = momentOf(db, id))
        kept = Kept{*now, id, flagColumn, columns, last, rows};
}

std::optional<PlottedRows> keptPlottedRows(Database& db, const QString& id, const QString& flagColumn,
                                           const QStringList& columns, int last) {
    if (!kept || kept->id != id || kept->flagColumn != flagColumn || kept->columns != columns || kept->last != last)
        return std::nullopt;
    const auto now = momentOf(db, id);
    if (!now || !(*now == kept->moment))
        return std::nullopt;
    return kept->rows;
}

void forgetKeptPlottedRows() { kept.reset(); }

}  // namespace rv
