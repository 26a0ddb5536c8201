#pragma once
// A prepared statement of the program's database, on either engine: bound
// by ? parameters (1-based), stepped row by row, its columns read in place
// without allocation, so the loops over every reading of a sensor stay
// cheap. Errors throw DatabaseError.

#include "store/Database.h"

#include <QString>

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rv {

class SqlStatement {
public:
    SqlStatement(Database& db, std::string_view sql) : core_(db.prepare(sql)) {}
    SqlStatement(Database& db, const char* sql) : SqlStatement(db, std::string_view(sql)) {}
    SqlStatement(Database& db, const std::string& sql) : SqlStatement(db, std::string_view(sql)) {}
    SqlStatement(Database& db, const QString& sql);
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    SqlStatement(SqlStatement&&) = default;
    SqlStatement& operator=(SqlStatement&&) = default;

    // Steps once: true while a row is ready.
    bool step() { return core_->step(); }
    // Executes a statement that returns no rows, then makes it ready again.
    void run() { exec(); }
    // The same, telling how many rows it inserted, changed or deleted.
    int exec();
    void reset() { core_->reset(); }
    void clearBindings() { core_->clearBindings(); }

    void bindNull(int index) { core_->bindNull(index); }
    void bind(int index, double value) { core_->bind(index, value); }
    template <std::integral T> void bind(int index, T value) { core_->bind(index, static_cast<std::int64_t>(value)); }
    void bind(int index, std::string_view utf8) { core_->bind(index, utf8); }
    void bind(int index, const char* utf8) { core_->bind(index, std::string_view(utf8)); }
    void bind(int index, const std::string& utf8) { core_->bind(index, std::string_view(utf8)); }
    void bind(int index, const QString& text);

    int columnCount() const { return core_->columnCount(); }
    QString columnName(int col) const { return core_->columnName(col); }
    ValueType type(int col) const { return core_->type(col); }
    bool isNull(int col) const { return core_->type(col) == ValueType::Null; }
    // An integer or a real value.
    bool isNumber(int col) const {
        const ValueType t = core_->type(col);
        return t == ValueType::Integer || t == ValueType::Real;
    }
    double number(int col) const { return core_->number(col); }
    std::int64_t integer(int col) const { return core_->integer(col); }
    // The value as UTF-8 text (valid until the next step); a number is written out.
    std::string_view text(int col) const { return core_->text(col); }
    QString string(int col) const {
        const std::string_view t = core_->text(col);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }

private:
    std::unique_ptr<StatementCore> core_;
};

}  // namespace rv
