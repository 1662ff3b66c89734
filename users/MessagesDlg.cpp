/*
 * Shows two stores in one list, the letters of the outbox and the messages to the adult, and
 * deletes from whichever the current row belongs to. Each row keeps its kind and a key in item
 * data: a letter its id, a message its time and text. OnDelete finds the entry again in the store
 * by that key, removes it, saves, and has FillList build all rows anew. The count on the set-up
 * dialog's button comes from the same two stores.
 */
#include "users/MessagesDlg.h"

#include "model/Stores.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace users
{

namespace
{

// What a row is: a letter of the outbox by its id, or a message by its index.
enum RowKind : int
{
    // Starts at 1, since a row without this data reads as 0 from toInt() and so is not taken for a
    // letter.
    kLetterRow = 1,
    kMessageRow = 2
};
constexpr int kKindRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;
// Set on message rows only; a letter's id is enough to find it.
constexpr int kTextRole = Qt::UserRole + 2;

// The index of the message with this time and text; -1 when it has gone.
int FindMessage(const CAdultMessages& messages, std::uint32_t time, const std::string& text)
{
    // Of two messages with equal time and text the first is found. They read the same, so it makes
    // no difference to the adult which one goes.
    for (int i = 0; i < messages.GetCount(); ++i)
    {
        if (messages.GetAt(i).time == time && messages.GetAt(i).text == text)
            return i;
    }
    return -1;
}

QString When(std::uint32_t time)
{
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString NameOrAddress(const CStores& stores, const std::string& address)
{
    // A negative id means that no user has the address, which is then shown alone.
    const std::int64_t id = stores.users.FindIdByEmail(address);
    const CUser* user = id < 0 ? nullptr : stores.users.FindById(static_cast<std::uint32_t>(id));
    const QString shown = platform::FromCp1252(address);
    return user != nullptr
               ? platform::FromCp1252(user->GetName()) + QStringLiteral(" <") + shown + QStringLiteral(">")
               : shown;
}

} // namespace

int MessagesCount(const CStores& stores)
{
    // Must count what FillList adds, one row per entry: 2 messages and 1 letter give "Meldinger
    // (3)...".
    return stores.adultMessages.GetCount() + stores.outbox.GetCount();
}

QString MessagesButtonText(const CStores& stores)
{
    const int count = MessagesCount(stores);
    return count == 0 ? QStringLiteral("Meldinger...") : QStringLiteral("Meldinger (%1)...").arg(count);
}

CMessagesDlg::CMessagesDlg(QWidget* parent, CStores& stores) : QDialog(parent), m_stores(stores)
{
    setObjectName(QStringLiteral("messagesDialog"));
    setWindowTitle(QStringLiteral("Meldinger"));
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Brev som venter på å bli sendt, og det som gikk galt mens barna "
                                            "brukte Vimlo. Brevene sendes av seg selv når serveren svarer."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("messages"));
    m_pList->setWordWrap(true);
    m_pList->setAlternatingRowColors(true);
    m_pList->setSpacing(3);
    layout->addWidget(m_pList, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_pDelete = buttons->addButton(QStringLiteral("Slett"), QDialogButtonBox::ActionRole);
    m_pDelete->setObjectName(QStringLiteral("deleteMessage"));
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    layout->addWidget(buttons);
    connect(m_pDelete, &QPushButton::clicked, this, &CMessagesDlg::OnDelete);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The row is -1 when the list has no current row, and "Slett" is then disabled.
    connect(m_pList, &QListWidget::currentRowChanged, this,
            [this](int row) { m_pDelete->setEnabled(row >= 0); });
    FillList();
}

void CMessagesDlg::FillList()
{
    m_pList->clear();
    for (int i = 0; i < m_stores.outbox.GetCount(); ++i)
    {
        const CEmail& letter = *m_stores.outbox.GetAt(i);
        // The four texts are put in by one arg() call, so a "%1" that a child wrote in the letter
        // stays as written.
        auto* row = new QListWidgetItem(
            QStringLiteral("Venter på å bli sendt (skrevet %1)\nFra %2 til %3\n%4")
                .arg(When(letter.GetTime()), NameOrAddress(m_stores, letter.GetFrom()),
                     NameOrAddress(m_stores, letter.GetTo()), platform::FromCp1252(letter.GetBody())),
            m_pList);
        row->setData(kKindRole, kLetterRow);
        row->setData(kKeyRole, QVariant::fromValue(letter.GetId()));
    }
    // Runs backwards, so that the last message in the store comes first: with 3 messages the rows
    // show index 2, 1, 0.
    for (int i = m_stores.adultMessages.GetCount() - 1; i >= 0; --i)
    {
        const AdultMessage& message = m_stores.adultMessages.GetAt(i);
        auto* row = new QListWidgetItem(
            When(message.time) + QStringLiteral("\n") + platform::FromCp1252(message.text), m_pList);
        row->setData(kKindRole, kMessageRow);
        // Kept by what it says: the retry may add (and drop the oldest) while the list shows.
        row->setData(kKeyRole, QVariant::fromValue(message.time));
        // The bytes as stored, not the converted text on the row, so that FindMessage can compare
        // them exactly.
        row->setData(kTextRole, QByteArray::fromStdString(message.text));
    }
    // currentRowChanged comes only when the row changes, so a list that opens without a current
    // row needs the state set here.
    m_pDelete->setEnabled(m_pList->currentRow() >= 0);
}

void CMessagesDlg::OnDelete()
{
    const QListWidgetItem* row = m_pList->currentItem();
    if (row == nullptr)
        return;
    try
    {
        if (row->data(kKindRole).toInt() == kLetterRow)
        {
            const auto id = row->data(kKeyRole).value<std::uint32_t>();
            // Only a letter is asked about, because deleting it means that it is never sent. A no
            // leaves the list and the outbox as they were.
            if (!platform::Ask(this, QStringLiteral("Vil du slette brevet? Da blir det aldri sendt.")))
                return;
            m_stores.outbox.Take(id);
            m_stores.outbox.Save();
        }
        else
        {
            const int index = FindMessage(m_stores.adultMessages, row->data(kKeyRole).value<std::uint32_t>(),
                                          row->data(kTextRole).toByteArray().toStdString());
            // A message that has gone in the meantime needs no deletion or saving; the refill
            // below removes its row.
            if (index >= 0)
            {
                m_stores.adultMessages.RemoveAt(index);
                m_stores.adultMessages.Save();
            }
        }
    }
    catch (const std::exception& error)
    {
        // Exceptions stop here, so a failed save is told to the adult and does not escape from the
        // slot into Qt's event loop.
        platform::Tell(this,
                       QStringLiteral("Endringen kunne ikke lagres:\n") + platform::FromCp1252(error.what()));
    }
    // Reached after a failure too, so the rows show what the stores hold in memory now, whatever
    // was saved.
    FillList();
}

} // namespace users
