#pragma once
// Errors that the program traps and writes to its error log as
// "Err #<number>: <description>" followed by the procedure's tag.

#include <QString>
#include <stdexcept>
#include <string>

namespace rv {

// Error numbers of the program's own failures (database errors carry SQLite's codes).
namespace err {
inline constexpr int ItemNotFound = 3265;  // no field of that name
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int InvalidBookmark = 3001;
inline constexpr int ObjectClosed = 3704;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int PathNotFound = 76;
inline constexpr int PermissionDenied = 70;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int WriteConflict = 3197;  // another user changed the row since it was read
}  // namespace err

class RvError : public std::runtime_error {
public:
    RvError(int number, const QString& description) : std::runtime_error(description.toStdString()), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

// What the database refused, in the engine's own words.
class DatabaseError : public std::runtime_error {
public:
    // `number`: the file engine's error number (a broken key or constraint is
    // 19 on both engines).
    DatabaseError(int number, const std::string& message) : std::runtime_error(message), number_(number) {}
    int number() const { return number_; }
    static constexpr int kConstraint = 19;

private:
    int number_;
};

// Runs one step of a procedure whose steps are each attempted on their own:
// a failing step is skipped silently and the next one runs.
template <typename Step> void attempt(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

// The error number of any exception: the program's own, the database's, or 0.
int errorNumber(const std::exception& e);

// "Err #<number>: <description>" — the first half of every log message.
QString errorText(const std::exception& e);

}  // namespace rv
