#pragma once
#include "store/Database.h"
// Choices of the user about how things are shown (a check box on a graph
// tab, say), kept in the database so that they hold from one run to the
// next. They live in a table of their own, made when the first choice is
// stored: a database without it is as good as one with it.

#include <QString>

#include <optional>

namespace rv {

inline const QString kDisplaySettingsTable = QStringLiteral("DisplaySettings");

// The stored value of a choice; nothing when it was never stored.
std::optional<QString> readDisplaySetting(Database& db, const QString& name);
// Stores a choice (making the table when the database has none yet).
void writeDisplaySetting(Database& db, const QString& name, const QString& value);

}  // namespace rv
