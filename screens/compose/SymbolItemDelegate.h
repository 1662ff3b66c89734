#pragma once
// Draws an item of the category and symbol lists: its picture alone, on a
// light blue square with a grey-blue frame while it is selected (as the
// picture lists mark their chosen row).

#include <QStyledItemDelegate>

class CSymbolItemDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
