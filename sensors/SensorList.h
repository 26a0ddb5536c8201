#pragma once
// The sensor selector's list: each sensor's number with its level and
// location beside it, so that a bolt can be found by where it is. The items
// stay the bare numbers (the box holds the number, typing completes numbers);
// the place is looked up as an item is drawn or read out, so a list of tens of
// thousands of sensors fills as fast as a list of numbers alone.

#include <QHash>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

class QComboBox;

namespace rv {

// "Level 1040 · Drift 12"; either alone when the other is empty.
QString sensorPlaceText(const QString& level, const QString& location);

class SensorListModel : public QStandardItemModel {
    Q_OBJECT
public:
    // The place of an item's sensor, as text.
    static constexpr int kPlaceRole = Qt::UserRole + 40;

    explicit SensorListModel(QObject* parent = nullptr);

    // Replaces the places of every sensor (by number).
    void setPlaces(QHash<QString, QString> places);
    // The place of one sensor, after its record was shown or stored.
    void setPlace(const QString& id, const QString& place);
    QString place(const QString& id) const { return places_.value(id); }

    // The place role, and the number with its place for screen readers.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QHash<QString, QString> places_;
};

// Draws an item as its number, then its place in a quieter colour.
class SensorListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Gives the selector its list model and drawing; the model it then has.
SensorListModel* useSensorList(QComboBox* cboSensors);

}  // namespace rv
