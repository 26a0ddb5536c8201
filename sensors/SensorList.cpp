/*
 * Lets a sensor combo box show each sensor's number with its place beside it, while its items stay
 * plain numbers. SensorListModel keeps a hash from number to place text. It answers the place role
 * and the accessible text from that hash at the moment they are asked for, so filling the hash
 * never touches the items. SensorListDelegate draws the number, then the place after a fixed gap
 * in a fainter colour. useSensorList installs both on a box; fillSensorList then passes places to
 * setPlaces before adding the items, and setPlace updates one sensor at a time.
 */
#include "sensors/SensorList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPainter>

namespace rv {

namespace {

// The room of a sensor number and the gap after it.
int numberWidth(const QFontMetrics& m) {
    // Nine zeros give room for a nine-digit number, and three average characters give the gap
    // before the place. paint and sizeHint both use this width, so the place column lines up from
    // row to row.
    return m.horizontalAdvance(QStringLiteral("000000000")) + m.averageCharWidth() * 3;
}

}  // namespace

// Both parts are trimmed first, so a part of spaces only counts as empty: "  " with "Drift 12"
// gives "Drift 12", and two empty parts give an empty text.
QString sensorPlaceText(const QString& level, const QString& location) {
    const QString l = level.trimmed();
    const QString o = location.trimmed();
    if (l.isEmpty() || o.isEmpty())
        return l + o;
    return l + QStringLiteral(" · ") + o;
}

SensorListModel::SensorListModel(QObject* parent) : QStandardItemModel(parent) {}

void SensorListModel::setPlaces(QHash<QString, QString> places) {
    places_ = std::move(places);
    // With no rows there is no valid index to report, so nothing is emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {kPlaceRole, Qt::AccessibleTextRole});
}

void SensorListModel::setPlace(const QString& id, const QString& place) {
    // Setting the same place again, or clearing a place that is not there, emits nothing. A
    // missing entry reads as empty text, so both cases compare equal.
    if (places_.value(id) == place)
        return;
    if (place.isEmpty())
        places_.remove(id);
    else
        places_.insert(id, place);
    // Only the first row whose number matches exactly is refreshed. The place is kept even when no
    // row has that number yet.
    const auto found = match(index(0, 0), Qt::DisplayRole, id, 1, Qt::MatchExactly);
    if (!found.isEmpty())
        emit dataChanged(found.front(), found.front(), {kPlaceRole, Qt::AccessibleTextRole});
}

QVariant SensorListModel::data(const QModelIndex& index, int role) const {
    if (role == kPlaceRole || role == Qt::AccessibleTextRole) {
        // The place is found by the row's display text, not its row number, so it stays with the
        // sensor when the list is refilled in another order.
        const QString id = QStandardItemModel::data(index, Qt::DisplayRole).toString();
        const QString where = places_.value(id);
        if (role == kPlaceRole)
            return where;
        // With a place, a screen reader hears, say, "1042, Level 1040 · Drift 12"; without one it
        // hears only the number.
        return where.isEmpty() ? id : id + QStringLiteral(", ") + where;
    }
    return QStandardItemModel::data(index, role);
}

void SensorListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString number = opt.text;
    const QString where = index.data(SensorListModel::kPlaceRole).toString();
    // The text is cleared so that the style draws only the background, focus and selection. The
    // number and the place are then drawn by hand.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The row's background and selection as the style draws them.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, number);
    if (!where.isEmpty()) {
        // The place starts numberWidth to the right of the text area's left edge and is cut with
        // an ellipsis to fit the width that is left.
        const QRect placeRect = text.adjusted(numberWidth(opt.fontMetrics), 0, 0, 0);
        // The text's colour, softened towards the background.
        QColor quiet = opt.palette.color(group, QPalette::Text);
        // Alpha 170 of 255 lets the background show through. On a selected row the highlighted
        // text colour is used at full strength instead, so the place stays readable on the
        // highlight.
        quiet.setAlpha(170);
        painter->setPen(selected ? opt.palette.color(group, QPalette::HighlightedText) : quiet);
        painter->drawText(placeRect, Qt::AlignVCenter | Qt::AlignLeft,
                          opt.fontMetrics.elidedText(where, Qt::ElideRight, placeRect.width()));
    }
    painter->restore();
}

QSize SensorListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString where = index.data(SensorListModel::kPlaceRole).toString();
    if (!where.isEmpty())
        size.setWidth(size.width() + numberWidth(option.fontMetrics) + option.fontMetrics.horizontalAdvance(where));
    return size;
}

SensorListModel* useSensorList(QComboBox* cboSensors) {
    auto* model = new SensorListModel(cboSensors);
    cboSensors->setModel(model);
    cboSensors->setItemDelegate(new SensorListDelegate(cboSensors));
    // Wide enough for a number and a place of some thirty letters; longer
    // places end in "…".
    const QFontMetrics m = cboSensors->fontMetrics();
    // This is the number's width with its gap, plus about 34 average characters for the place.
    cboSensors->view()->setMinimumWidth(numberWidth(m) + m.averageCharWidth() * 34);
    cboSensors->view()->setTextElideMode(Qt::ElideRight);
    // Every row is one line: tens of thousands of rows are not measured one by one.
    if (auto* rows = qobject_cast<QListView*>(cboSensors->view()))
        rows->setUniformItemSizes(true);
    return model;
}

}  // namespace rv
