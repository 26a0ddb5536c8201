/*
 * Paints a grid cell with only its icon, centred in a square. The style first draws the usual
 * background, focus and selection with no text and no decoration, so the icon appears once, over
 * the middle of the cell, rather than at the item's usual decoration place.
 */
#include "platform/PictureDelegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace rv {

void CentredPictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QIcon icon = opt.icon;
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (!icon.isNull()) {
        // The square's side is the smallest of the cell's width, the cell's height and the
        // decoration height. A 120×20 cell with a 16-pixel decoration size gets a 16×16 icon
        // centred on the cell's centre.
        const int side = std::min({opt.rect.width(), opt.rect.height(), opt.decorationSize.height()});
        QRect target(0, 0, side, side);
        target.moveCenter(opt.rect.center());
        icon.paint(painter, target, Qt::AlignCenter);
    }
}

}  // namespace rv
