/*
 * Supplies the fixed title that message and input boxes show when they are given an empty title.
 */
#include "platform/Prompts.h"

namespace rv {

QString applicationTitle() { return QStringLiteral("Rockvisor VIREVOZA"); }

}  // namespace rv
