/*
 * Turns any exception into the program's log text. The number comes from whichever of the two
 * error classes carries it, and is 0 for any other exception.
 */
#include "platform/Errors.h"

namespace rv {

int errorNumber(const std::exception& e) {
    if (const auto* own = dynamic_cast<const RvError*>(&e))
        return own->number();
    if (const auto* db = dynamic_cast<const DatabaseError*>(&e))
        return db->number();
    return 0;
}

QString errorText(const std::exception& e) {
    return QStringLiteral("Err #") + QString::number(errorNumber(e)) + QStringLiteral(": ") +
           QString::fromUtf8(e.what());
}

}  // namespace rv
