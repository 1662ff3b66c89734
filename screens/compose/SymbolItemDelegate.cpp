#include "screens/compose/SymbolItemDelegate.h"

#include <QAbstractItemView>
#include <QPainter>

void CSymbolItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const QSize iconSize = view != nullptr ? view->iconSize() : option.decorationSize;
    const QRect picture(option.rect.center() - QPoint(iconSize.width() / 2, iconSize.height() / 2), iconSize);
    if (option.state & QStyle::State_Selected)
    {
        const QRect square = picture.adjusted(-2, -2, 2, 2);
        painter->fillRect(square, QColor(225, 235, 245));
        painter->setPen(QColor(140, 150, 165));
        painter->drawRect(square.adjusted(0, 0, -1, -1));
    }
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, picture);
}
