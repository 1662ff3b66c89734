/*
 * Lists the letters in m_stores.bin and hands the adult's choice to RestoreFromBin or EmptyBin. A
 * row carries only its letter's id, and FillList builds the rows anew from the bin after either
 * action, also when errors were reported. The errors arrive as CP1252 strings, and TellErrors
 * shows them one by one. FillList also sets the state of both action buttons, so it must run after
 * the constructor has made them.
 */
#include "users/MailBinDlg.h"

#include "model/MailAddress.h"
#include "model/Stores.h"
#include "model/ThrowAway.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "users/DialogUnits.h"
#include "users/LetterTexts.h"
#include "users/UserWidgets.h"

#include <QListWidget>
#include <QPushButton>

namespace users
{

namespace
{

// The sender by name when known here, with the address.
QString SenderText(const CStores& stores, const CEmail& email)
{
    // Checked first, so that an unusable address is neither looked up nor shown.
    if (!IsUsableAddress(email.GetFrom()))
        return QStringLiteral("(ingen avsenderadresse)");
    const QString address = platform::FromCp1252(email.GetFrom());
    // The wider signed type holds every 32-bit id and still has room for a negative "not found",
    // which must be ruled out before the cast below.
    const std::int64_t id = stores.users.FindIdByEmail(email.GetFrom());
    const CUser* sender = id >= 0 ? stores.users.FindById(static_cast<std::uint32_t>(id)) : nullptr;
    // Both texts go into one arg() call, which fills the places in a single pass: a name that
    // contains "%2" is shown as it is.
    return sender != nullptr ? QStringLiteral("%1 <%2>").arg(platform::FromCp1252(sender->GetName()), address)
                             : address;
}

} // namespace

CMailBinDlg::CMailBinDlg(QWidget* parent, CStores& stores) : QDialog(parent), m_stores(stores)
{
    setObjectName(QStringLiteral("mailBinDialog"));
    setWindowTitle(QStringLiteral("Papirkurv"));
    const CDialogUnits du(font());
    setFixedSize(du.X(300), du.Y(200));

    AddText(this, du,
            QStringLiteral("E-post som barna har kastet. Den er ikke slettet: velg en og trykk «Gjenopprett» "
                           "for å gi den tilbake til barnet. E-post på e-postserveren blir ikke slettet."),
            7, 7, 286, 26);
    m_pList = AddList(this, du, QStringLiteral("binList"), 7, 36, 286, 134);
    m_pRestore =
        AddButton(this, du, QStringLiteral("restore"), QStringLiteral("Gjenopprett"), 7, 177, 70, 14);
    m_pEmpty = AddButton(this, du, QStringLiteral("emptyBin"), QStringLiteral("Tøm papirkurven..."), 82, 177,
                         80, 14);
    // The default button only closes, so Enter does not start a restore or an emptying from the
    // list.
    auto* close = AddButton(this, du, QStringLiteral("close"), QStringLiteral("Lukk"), 243, 177, 50, 14);
    close->setDefault(true);

    // The chosen letter, not merely the row the keys are on.
    connect(m_pList, &QListWidget::itemSelectionChanged, this,
            [this] { m_pRestore->setEnabled(!m_pList->selectedItems().isEmpty()); });
    connect(m_pRestore, &QPushButton::clicked, this, &CMailBinDlg::OnRestore);
    connect(m_pEmpty, &QPushButton::clicked, this, &CMailBinDlg::OnEmpty);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    FillList();
}

void CMailBinDlg::FillList()
{
    m_pList->clear();
    for (int i = 0; i < m_stores.bin.GetCount(); ++i)
    {
        const CEmail& email = *m_stores.bin.GetAt(i);
        auto* row =
            new QListWidgetItem(QStringLiteral("Til: %1    Fra: %2    %3")
                                    .arg(LetterChildrenText(m_stores, email), SenderText(m_stores, email),
                                         LetterDateText(email.GetTime())),
                                m_pList);
        // The id, not the row number, ties the row to its letter, so OnRestore does not depend on
        // the bin's order.
        row->setData(Qt::UserRole, static_cast<qulonglong>(email.GetId()));
    }
    if (m_stores.bin.GetCount() == 0)
    {
        auto* nothing = new QListWidgetItem(QStringLiteral("Papirkurven er tom."), m_pList);
        // Without flags the row cannot be selected, so this text, which has no id, never reaches
        // OnRestore.
        nothing->setFlags(Qt::NoItemFlags);
    }
    // Nothing is chosen after a refill: the adult must pick a letter again before "Gjenopprett"
    // can be pressed.
    m_pList->clearSelection();
    m_pRestore->setEnabled(false);
    m_pEmpty->setEnabled(m_stores.bin.GetCount() > 0);
}

void CMailBinDlg::OnRestore()
{
    const QList<QListWidgetItem*> chosen = m_pList->selectedItems();
    if (chosen.isEmpty())
        return;
    const QListWidgetItem* row = chosen.front();
    // The id is read out before FillList, whose clear() deletes the row that it came from.
    TellErrors(RestoreFromBin(m_stores, static_cast<std::uint32_t>(row->data(Qt::UserRole).toULongLong())));
    FillList();
}

void CMailBinDlg::OnEmpty()
{
    const int count = m_stores.bin.GetCount();
    if (count == 0)
        return;
    // The number is named only from two up: 3 letters give "alle de 3 e-postene", a single one has
    // its own wording.
    const QString question =
        count == 1 ? QStringLiteral("Vil du slette e-posten i papirkurven for godt?")
                   : QStringLiteral("Vil du slette alle de %1 e-postene i papirkurven for godt?").arg(count);
    if (!platform::Ask(this, question))
        return;
    TellErrors(EmptyBin(m_stores));
    FillList();
}

// An empty list shows nothing, so callers pass on the result without checking it.
void CMailBinDlg::TellErrors(const std::vector<std::string>& errors)
{
    for (const std::string& error : errors)
        platform::Tell(this, platform::FromCp1252(error));
}

QString MailBinButtonText(const CStores& stores)
{
    const int count = stores.bin.GetCount();
    return count == 0 ? QStringLiteral("Papirkurv...") : QStringLiteral("Papirkurv (%1)...").arg(count);
}

} // namespace users
