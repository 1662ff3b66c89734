#pragma once
// The pointer in the real main window, as the window tests drive it: clicking
// buttons and rows of picture lists, and on the compose screen finding a
// symbol in the list and a place on the canvas, and dragging the one onto the
// other through the window.

#include "screens/compose/ComposeScreen.h"
#include "widgets/PictureListBox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QStringList>
#include <QWindow>
#include <QtTest>

// Clicks the middle of a button.
inline void ClickButton(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Clicks a row of a picture list by where the rows stand (100 pixels each).
inline void ClickPictureRow(CPictureListBox* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(200, row * 100 + 50));
}

// Clicks each row of a picture list that shows `text`.
inline void ClickPictureRow(CPictureListBox* list, const QString& text)
{
    for (int row = 0; row < list->GetCount(); ++row)
    {
        if (list->GetItemData(row)->m_strText == text)
            ClickPictureRow(list, row);
    }
}

// A point of `widget` in the coordinates of the window it is in.
inline QPoint PointInWindow(const QWidget* window, const QWidget* widget, QPoint local)
{
    return widget->mapTo(window, local);
}

// The middle of item `item` of the compose screen's symbol list.
inline QPoint SymbolListItemPoint(const QWidget* window, const CComposeScreen& compose, int item)
{
    CSymbolListCtrl* list = compose.findChild<CSymbolListCtrl*>("symbols");
    return PointInWindow(window, list->viewport(), list->visualItemRect(list->item(item)).center());
}

// The item that shows `symbol` in the compose screen's symbol list, after as
// many presses of the page arrow as it takes to show it; -1 when no page does.
inline int TurnToSymbol(const CComposeScreen& compose, CSymbolSlot symbol)
{
    CSymbolListCtrl* list = compose.findChild<CSymbolListCtrl*>("symbols");
    for (int page = 0; page < list->GetPageCount(); ++page)
    {
        for (int item = 0; item < list->count(); ++item)
        {
            const std::optional<CSymbolSlot> shown = list->SymbolAt(item);
            if (shown && shown->nCategory == symbol.nCategory && shown->nImage == symbol.nImage)
                return item;
        }
        ClickButton(compose.findChild<QAbstractButton*>("nextPage"));
    }
    return -1;
}

// A point inside place `slot` of the canvas, off its middle as a hand is.
inline QPoint CanvasPlacePoint(const QWidget* window, const CComposeScreen& compose, int slot)
{
    return PointInWindow(window, compose.findChild<CMessageCanvas*>("canvas"),
                         compose.findChild<CMessageCanvas*>("canvas")->GetSlot(slot).m_rect.center() +
                             QPoint(7, -9));
}

// Presses the left button at `from`, moves in six steps to `to` and lets go
// there; with `ending` the right button, that is pressed and released at `to`
// before the left one lets go.
inline void DragWithPointer(QWindow* window, QPoint from, QPoint to, Qt::MouseButton ending = Qt::LeftButton)
{
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(window, from + (to - from) * step / 6);
    if (ending == Qt::RightButton)
    {
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, to);
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, to);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
}

// "0:1/2 5:0/4": the filled places of the canvas, each with its category and image.
inline QString PlacedSymbols(const CComposeScreen& compose)
{
    QStringList placed;
    for (int i = 0; i < CMessageCanvas::kSlotCount; ++i)
    {
        const CCanvasSlot& slot = compose.findChild<CMessageCanvas*>("canvas")->GetSlot(i);
        if (!slot.m_bEmpty)
            placed << QString("%1:%2/%3").arg(i).arg(slot.m_nCategory).arg(slot.m_nImage);
    }
    return placed.join(' ');
}
