#pragma once
// The background of a box, in every state of the window: white where it can
// be typed into, grey where the sensor type has no use for it.

#include <QColor>

class QWidget;

namespace rv {

inline const QColor kDisabledGrey(224, 224, 224);

void setBase(QWidget* w, const QColor& colour);

}  // namespace rv
