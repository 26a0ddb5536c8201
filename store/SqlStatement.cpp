/*
 * Converts QString SQL and bound text to UTF-8 for the underlying statement, and runs a statement
 * through all its rows, returning its change count and resetting it for reuse.
 */
#include "store/SqlStatement.h"

namespace rv {

SqlStatement::SqlStatement(Database& db, const QString& sql) : SqlStatement(db, sql.toUtf8().toStdString()) {}

int SqlStatement::exec() {
    while (core_->step()) {
    }
    const int changed = core_->changes();
    core_->reset();
    return changed;
}

void SqlStatement::bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    core_->bind(index, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace rv
