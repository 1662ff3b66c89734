#pragma once
// What the reading path shows, as text the inbox tests compare: the inbox
// rows and the symbols on the message screen.

#include "model/SymbolLibrary.h"
#include "screens/inbox/InboxScreen.h"
#include "screens/inbox/MessageScreen.h"
#include "widgets/PictureListBox.h"

#include <QListWidget>
#include <QStringList>

// Each inbox row as "state name", for example "0Ny! Anna" or "Lest Anna".
inline QStringList ListedRows(const CInboxScreen& inbox)
{
    QStringList rows;
    CPictureListBox* list = inbox.findChild<CPictureListBox*>("mailList");
    for (int i = 0; i < list->GetCount(); ++i)
        rows << list->GetItemData(i)->m_strStatus.trimmed() + " " + list->GetItemData(i)->m_strText;
    return rows;
}

// The message screen's symbols by name, in order; "?" for an id the library lacks.
inline QStringList ShownSymbolNames(const CMessageScreen& message, const CSymbolLibrary& library)
{
    QStringList names;
    QListWidget* list = message.findChild<QListWidget*>("symbols");
    for (int i = 0; i < list->count(); ++i)
    {
        const CSymbol* symbol = library.FindById(list->item(i)->data(Qt::UserRole).toUInt());
        names << (symbol ? QString::fromStdString(symbol->GetName()) : QString("?"));
    }
    return names;
}
