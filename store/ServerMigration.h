#pragma once
// Moving a site's database between its file and a database server: every
// table of the program with all its rows, each sensor's reading table
// included. Afterwards both sides
// are read again and compared table by table: the number of rows and a
// checksum over every value (numbers by their value, at full precision).

#include "store/Database.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace rv {

class ServerDatabase;

// One table as both sides hold it after a copy.
struct TableCheck {
    QString table;  // "readings" for the readings of every sensor together
    std::int64_t sourceRows = 0;
    std::int64_t targetRows = 0;
    QString sourceSum;  // SHA-256, hexadecimal
    QString targetSum;
    bool equal() const { return sourceRows == targetRows && sourceSum == targetSum; }
};

// Copies the file's tables into the server's database, which must hold no
// rows of the program's (its tables are made when missing), in one
// transaction, then compares both sides table by table: nothing stays on the
// server when any row is refused or any table differs. Throws naming what
// stopped it.
std::vector<TableCheck> copyFileToServer(Database& file, ServerDatabase& server);

// Copies the server's tables into `file`, a database just made (its fixed
// tables empty), in one transaction, making each sensor's reading table.
std::vector<TableCheck> copyServerToFile(ServerDatabase& server, Database& file);

}  // namespace rv
