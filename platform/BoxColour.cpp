/*
 * Gives a widget one Base background colour in its active, inactive and disabled states alike.
 */
#include "platform/BoxColour.h"

#include <QPalette>
#include <QWidget>

namespace rv {

void setBase(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, colour);
    w->setPalette(p);
}

}  // namespace rv
