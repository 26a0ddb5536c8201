#pragma once
// Files the program writes for the user (the report, the spreadsheet, the
// chart pictures) and hands on to the user's own programs.

#include <QString>

namespace rv {

class Prompts;
class Shell;

// Gives a file just written the permissions the user's files get by default
// (those of the umask: readable by others where the user's files are), not the
// owner-only ones of a temporary file.
void setUsualPermissions(const QString& path);

// Opens a file written for the user with the user's default program. When no
// program opens it, the user is told where the file was written.
void openWrittenFile(Shell& shell, Prompts& prompts, const QString& path);

// Opens a web address in the user's browser, telling the user when none opens.
void openAddress(Shell& shell, Prompts& prompts, const QString& address);

}  // namespace rv
