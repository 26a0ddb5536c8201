#include "store/ReadingTable.h"

#include "store/Schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace rv {

int deleteReadingsBetween(SQLite::Database& db, const QString& id, const QDate& first, const QDate& last) {
    SQLite::Transaction tx(db);
    SQLite::Statement del(db, (QStringLiteral("DELETE FROM ") + quotedTable(id) +
                               QStringLiteral(" WHERE replace(ReadingDate, '/', '-') BETWEEN ? AND ?"))
                                  .toStdString());
    del.bind(1, first.toString(Qt::ISODate).toStdString());
    del.bind(2, last.toString(Qt::ISODate).toStdString());
    const int deleted = del.exec();
    tx.commit();
    return deleted;
}

int countReadingsBetween(SQLite::Database& db, const QString& id, const QDate& first, const QDate& last) {
    SQLite::Statement count(db, (QStringLiteral("SELECT count(*) FROM ") + quotedTable(id) +
                                 QStringLiteral(" WHERE replace(ReadingDate, '/', '-') BETWEEN ? AND ?"))
                                    .toStdString());
    count.bind(1, first.toString(Qt::ISODate).toStdString());
    count.bind(2, last.toString(Qt::ISODate).toStdString());
    count.executeStep();
    return count.getColumn(0).getInt();
}

int countPlottedReadings(SQLite::Database& db, const QString& id, const QString& flagColumn) {
    SQLite::Statement count(db, (QStringLiteral("SELECT count(*) FROM ") + quotedTable(id) + QStringLiteral(" WHERE ") +
                                 flagColumn + QStringLiteral(" = True"))
                                    .toStdString());
    return count.executeStep() ? count.getColumn(0).getInt() : 0;
}

void deleteAllReadings(SQLite::Database& db, const QString& id) {
    db.exec((QStringLiteral("DELETE FROM ") + quotedTable(id)).toStdString());
}

}  // namespace rv
