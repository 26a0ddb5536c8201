#pragma once
// Where the program's database is: the file in the data folder (the usual
// case) or a PostgreSQL server shared by several engineers, named by a URL
// "postgresql://user@host/dbname" given as --database or written in the
// data folder's Rockvisor.conf (so that the menu entry uses it too).

#include <QString>
#include <QStringList>

namespace rv {

inline const QString kConfigFileName = QStringLiteral("Rockvisor.conf");

// Whether the text names a PostgreSQL server ("postgresql://…" or "postgres://…").
bool isServerUrl(const QString& text);

// The server named by "--database URL" (or "--database=URL") among the
// arguments, else (when `dataFolder` is not empty) by a line "database = URL"
// of Rockvisor.conf in the data folder (blank lines and lines starting with
// "#" are ignored); empty for the database file. Throws RvError naming what is wrong: a --database without a
// server URL, a configuration line that is not one.
QString serverUrlOf(const QStringList& args, const QString& dataFolder);

// The URL as it may be shown: any password replaced by "***".
QString shownUrl(const QString& url);

}  // namespace rv
