#pragma once
// The look shared by the charts on screen and their pictures: the colours of
// the series and of the trigger levels, and the chart's font.

#include "graphs/ChartData.h"

#include <QColor>
#include <QFont>

#include <array>

namespace rv::chartstyle {

// Yellow on white cannot be seen: the series that would be yellow is drawn
// in a darker shade of the same hue.
inline const QColor kDarkYellow(200, 170, 0);

inline const std::array<QColor, 11> kTimeColours = {QColor(0, 0, 0),     QColor(0, 0, 255),     QColor(255, 0, 0),
                                                    QColor(0, 128, 0),   QColor(128, 0, 255),   QColor(255, 0, 255),
                                                    QColor(255, 128, 0), QColor(128, 128, 255), kDarkYellow,
                                                    QColor(128, 64, 0),  QColor(128, 255, 128)};
inline const std::array<QColor, 16> kLengthColours = {
    QColor(0, 0, 0),     QColor(0, 0, 255),   QColor(255, 0, 0),     QColor(0, 128, 0),
    QColor(128, 0, 255), QColor(255, 0, 255), QColor(255, 128, 0),   QColor(128, 128, 255),
    kDarkYellow,         QColor(128, 64, 0),  QColor(128, 255, 128), QColor(0, 128, 255),
    QColor(128, 0, 64),  QColor(128, 128, 0), QColor(64, 0, 128),    QColor(0, 128, 128)};

// How many series each kind of chart has.
inline int seriesSlots(ChartKind kind) { return kind == ChartKind::Time ? 11 : 16; }

inline QColor seriesColour(ChartKind kind, int slot) {
    return kind == ChartKind::Time ? kTimeColours[static_cast<std::size_t>(slot) % kTimeColours.size()]
                                   : kLengthColours[static_cast<std::size_t>(slot) % kLengthColours.size()];
}

inline QColor levelColour(bool alarm) { return alarm ? QColor(210, 0, 0) : QColor(230, 150, 0); }

inline QFont chartFont(int pixels) {
    QFont f(QStringLiteral("Trebuchet MS"));
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

}  // namespace rv::chartstyle
