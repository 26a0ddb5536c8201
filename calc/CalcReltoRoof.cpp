/*
 * Builds the bolt input from the current sensor record and keeps the resulting anchor positions
 * and midpoints in the shared state for the load calculations.
 */
#include "calc/CalcReltoRoof.h"

#include "app/AppState.h"

namespace rv {

namespace {

QString fieldText(const Recordset& rs, const QString& name) {
    const QVariant v = rs.Field(name);
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

AnchorInput anchorInputOfSensor(const AppState& s) {
    const Recordset& rs = s.SensorsRS;
    AnchorInput in;
    in.recess = fieldText(rs, QStringLiteral("Recess"));
    in.length = fieldText(rs, QStringLiteral("LengthofCable"));
    for (std::size_t i = 0; i < 5; ++i)
        in.nodes[i] = fieldText(rs, QStringLiteral("NodeLocation%1").arg(i + 1));
    const QVariant head = rs.Field(QStringLiteral("HeadLocation"));
    // A null or zero HeadLocation means the head is at the toe.
    in.headAtCollar = !head.isNull() && head.toLongLong() != 0;
    in.channelCount = s.profile.ChannelCount;
    return in;
}

AnchorResult CalcReltoRoof(AppState& s) {
    AnchorResult r = anchorLocations(anchorInputOfSensor(s));
    // Each call replaces the positions that the strain and load passes read.
    s.A = r.A;
    s.M = r.M;
    return r;
}

}  // namespace rv
