#pragma once
// A grid cell that shows only its picture, centred (the flag and mark columns).

#include <QStyledItemDelegate>

namespace rv {

class CentredPictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace rv
