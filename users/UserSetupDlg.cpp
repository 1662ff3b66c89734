#include "users/UserSetupDlg.h"

#include "model/Stores.h"
#include "model/UnknownSenders.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "users/AccessDlg.h"
#include "users/ClassListDlg.h"
#include "users/DialogUnits.h"
#include "users/FriendLists.h"
#include "users/HeldMailDlg.h"
#include "users/MailBinDlg.h"
#include "users/MessagesDlg.h"
#include "users/NewUserWizard.h"
#include "users/OwnSymbolsDlg.h"
#include "users/PictureImport.h"
#include "users/PinSetupDlg.h"
#include "users/PlainMailDlg.h"
#include "users/ServerDlg.h"
#include "users/SpeechDlg.h"
#include "users/UserEditDlg.h"
#include "users/UserWidgets.h"

#include <QCollator>
#include <QListWidget>
#include <QPushButton>

namespace users
{

namespace
{

// Rows sort by name as people read them: letters before case, å after z.
class CNameRow : public QListWidgetItem
{
  public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        static const QCollator collator{QLocale(QLocale::NorwegianBokmal)};
        return collator.compare(text(), other.text()) < 0;
    }
};

// The question names this many profiles; the rest are counted.
constexpr qsizetype kUnknownSendersNamed = 10;

// A name as the question lists it: a long one cut, an empty one said so.
QString ShortName(const QString& name)
{
    constexpr qsizetype kLongest = 40;
    if (name.isEmpty())
        return QStringLiteral("(uten navn)");
    return name.size() > kLongest ? name.left(kLongest) + QStringLiteral("...") : name;
}

} // namespace

CUserSetupDlg::CUserSetupDlg(QWidget* parent, CStores& stores, platform::CAccessSettings& inUse)
    : QDialog(parent), m_stores(stores), m_access(inUse)
{
    setObjectName(QStringLiteral("userSetupDialog"));
    setWindowTitle(QStringLiteral("Brukeroppsett"));
    const CDialogUnits du(font());
    setFixedSize(du.X(243), du.Y(352));

    AddIcon(this, du, vimlo::res::kUsersIcon, 7, 7);
    AddText(this, du,
            QStringLiteral("For å kunne sende og motta post er det nødvendig å ha en bruker profil."), 43, 7,
            191, 18);
    auto* add = AddButton(this, du, QStringLiteral("addUser"), QStringLiteral("Legg til en bruker..."), 43,
                          31, 81, 15);
    m_pRemoveUnknown = AddButton(this, du, QStringLiteral("removeUnknownSenders"),
                                 QStringLiteral("Fjern ukjente avsendere..."), 129, 31, 101, 15);
    m_pList = AddList(this, du, QStringLiteral("users"), 43, 52, 116, 58);
    m_pList->setSortingEnabled(true);
    // A whole class at once, from the teacher's spreadsheet.
    auto* classList = AddButton(this, du, QStringLiteral("classList"), QStringLiteral("Hent klasseliste..."),
                                169, 55, 61, 15);
    auto* change =
        AddButton(this, du, QStringLiteral("changeUser"), QStringLiteral("Endre bruker..."), 169, 75, 61, 15);
    auto* remove =
        AddButton(this, du, QStringLiteral("removeUser"), QStringLiteral("Fjern bruker"), 169, 95, 61, 15);
    AddLine(this, du, 7, 122, 229);
    AddIcon(this, du, vimlo::res::kServersIcon, 7, 128);
    AddText(this, du,
            QStringLiteral(
                "Alle brukere kan bruke sin egen post server, men hvis flere bruker samme server er det "
                "lurt å sette opp en standard server"),
            43, 129, 191, 30);
    auto* servers = AddButton(this, du, QStringLiteral("defaultServers"),
                              QStringLiteral("Standard E-postserver oppsett..."), 43, 164, 117, 15);
    AddLine(this, du, 7, 188, 229);
    AddText(this, du, QStringLiteral("Programmet kan lese opp symbolene og navnene for barna."), 43, 194, 191,
            18);
    auto* speech = AddButton(this, du, QStringLiteral("speechSettings"), QStringLiteral("Taleoppsett..."), 43,
                             215, 117, 15);
    auto* access = AddButton(this, du, QStringLiteral("accessSettings"), QStringLiteral("Tilgjengelighet..."),
                             164, 215, 70, 15);
    connect(access, &QPushButton::clicked, this,
            [this]
            {
                auto* dialog = new CAccessDlg(this, m_access);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
            });
    // The family's own pictures as symbols, and those that came in letters.
    auto* ownSymbols = AddButton(this, du, QStringLiteral("ownSymbols"), QStringLiteral("Egne symboler..."),
                                 43, 235, 117, 15);
    connect(ownSymbols, &QPushButton::clicked, this,
            [this]
            {
                auto* dialog = new COwnSymbolsDlg(this, m_stores);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
            });
    AddLine(this, du, 7, 255, 229);
    AddText(this, du,
            QStringLiteral("E-post fra andre enn barnets venner venter her til en voksen har sett den."), 43,
            261, 191, 18);
    m_pHeldMail =
        AddButton(this, du, QStringLiteral("heldMail"), HeldMailButtonText(m_stores), 43, 282, 117, 15);
    // Which recipients get the line of words alone, without pictures.
    auto* plainMail =
        AddButton(this, du, QStringLiteral("plainMail"), QStringLiteral("Bildepost..."), 165, 282, 65, 15);
    // Letters the children threw away wait here until an adult restores them or empties the bin.
    m_pMailBin =
        AddButton(this, du, QStringLiteral("mailBin"), MailBinButtonText(m_stores), 43, 302, 117, 15);
    AddLine(this, du, 5, 322, 231);
    auto* ok = AddButton(this, du, QStringLiteral("ok"), QStringLiteral("OK"), 7, 331, 50, 14);
    // What went wrong while the children used the program, and the letters that wait.
    m_pMessages =
        AddButton(this, du, QStringLiteral("adultMessages"), MessagesButtonText(m_stores), 62, 331, 89, 14);
    // The PIN that keeps children out of this dialog and from quitting.
    auto* lock = AddButton(this, du, QStringLiteral("adultLock"), QStringLiteral("Voksenlås (PIN)..."), 156,
                           331, 80, 14);
    add->setDefault(true);

    connect(add, &QPushButton::clicked, this, &CUserSetupDlg::OnAdd);
    connect(change, &QPushButton::clicked, this, &CUserSetupDlg::OnChange);
    connect(classList, &QPushButton::clicked, this,
            [this]
            {
                auto* dialog = new CClassListDlg(this, m_stores);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                connect(dialog, &QDialog::finished, this, &CUserSetupDlg::FillList);
                dialog->open();
            });
    connect(remove, &QPushButton::clicked, this, &CUserSetupDlg::OnRemove);
    connect(m_pRemoveUnknown, &QPushButton::clicked, this, &CUserSetupDlg::OnRemoveUnknownSenders);
    connect(servers, &QPushButton::clicked, this, &CUserSetupDlg::OnDefaultServers);
    connect(speech, &QPushButton::clicked, this, &CUserSetupDlg::OnSpeech);
    connect(m_pHeldMail, &QPushButton::clicked, this, &CUserSetupDlg::OnHeldMail);
    connect(m_pMessages, &QPushButton::clicked, this, &CUserSetupDlg::OnMessages);
    connect(m_pMailBin, &QPushButton::clicked, this, &CUserSetupDlg::OnMailBin);
    connect(lock, &QPushButton::clicked, this, [this] { OpenPinSetup(this); });
    connect(plainMail, &QPushButton::clicked, this,
            [this]
            {
                auto* dialog = new users::CPlainMailDlg(this, m_stores);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
            });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CUserSetupDlg::OnChange);

    FillList();
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
    add->setFocus();
}

void CUserSetupDlg::FillList()
{
    m_pList->clear();
    for (int i = 0; i < m_stores.users.GetCount(); ++i)
    {
        const CUser* user = m_stores.users.GetAt(i);
        auto* row = new CNameRow(platform::FromCp1252(user->GetName()));
        row->setData(Qt::UserRole, QVariant::fromValue(user->GetId()));
        m_pList->addItem(row);
    }
    m_pList->setCurrentItem(nullptr);
    m_pRemoveUnknown->setEnabled(!FindUnknownSenders(m_stores.users).empty());
}

bool CUserSetupDlg::SelectedId(std::uint32_t& id) const
{
    const QListWidgetItem* row = m_pList->currentItem();
    if (row == nullptr || !row->isSelected())
        return false;
    id = RowId(row);
    return true;
}

void CUserSetupDlg::OnAdd()
{
    auto* wizard = new CNewUserWizard(this, m_stores, std::make_unique<CUser>());
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    connect(wizard, &QDialog::finished, this, &CUserSetupDlg::FillList);
    wizard->open();
}

void CUserSetupDlg::OnChange()
{
    std::uint32_t id = 0;
    if (!SelectedId(id))
        return;
    CUser* user = m_stores.users.FindById(id);
    if (user == nullptr)
        return;
    auto* editor = new CUserEditDlg(this, m_stores, user);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QDialog::finished, this, &CUserSetupDlg::FillList);
    editor->open();
}

void CUserSetupDlg::OnRemove()
{
    std::uint32_t id = 0;
    if (!SelectedId(id))
        return;
    const CUser* user = m_stores.users.FindById(id);
    if (user == nullptr)
        return;
    if (!platform::Ask(this, QStringLiteral("Er du sikker på at du vil slette %1 ?")
                                 .arg(platform::FromCp1252(user->GetName()))))
        return;
    const QString picture = CPictureImport::FileOf(m_stores, user->GetPath());
    delete m_pList->takeItem(m_pList->currentRow());
    m_pList->setCurrentItem(nullptr);
    if (m_stores.session.GetCurrentUser() == user)
        m_stores.session.SetCurrentUser(nullptr);
    if (m_stores.session.GetRecipient() == user)
        m_stores.session.SetRecipient(nullptr);
    try
    {
        m_stores.users.Remove(id);
    }
    catch (const std::exception& error)
    {
        platform::Tell(
            this,
            QStringLiteral("Endringene kunne ikke lagres:\n%1").arg(platform::FromCp1252(error.what())));
    }
    // A picture the program made for this user goes with him or her.
    CPictureImport::RemoveIfUnused(m_stores, picture);
}

void CUserSetupDlg::OnRemoveUnknownSenders()
{
    const std::vector<std::uint32_t> ids = FindUnknownSenders(m_stores.users);
    if (ids.empty())
        return;
    QStringList names;
    for (const std::uint32_t id : ids)
    {
        if (names.size() == kUnknownSendersNamed)
        {
            names << QStringLiteral("og %1 til").arg(ids.size() - kUnknownSendersNamed);
            break;
        }
        names << ShortName(platform::FromCp1252(m_stores.users.FindById(id)->GetName()));
    }
    if (!platform::Ask(this,
                       QStringLiteral("Disse brukerne ble laget da det kom e-post fra ukjente avsendere, og "
                                      "ingen har dem som venn:\n\n%1\n\nVil du fjerne dem? E-postene "
                                      "fra dem blir ikke slettet.")
                           .arg(names.join(QLatin1Char('\n')))))
        return;
    for (const std::uint32_t id : ids)
    {
        if (m_stores.session.GetCurrentUser() == m_stores.users.FindById(id))
            m_stores.session.SetCurrentUser(nullptr);
        if (m_stores.session.GetRecipient() == m_stores.users.FindById(id))
            m_stores.session.SetRecipient(nullptr);
    }
    try
    {
        m_stores.users.Remove(ids);
    }
    catch (const std::exception& error)
    {
        platform::Tell(
            this,
            QStringLiteral("Endringene kunne ikke lagres:\n%1").arg(platform::FromCp1252(error.what())));
    }
    FillList();
}

void CUserSetupDlg::OnDefaultServers()
{
    auto* servers = new CServerDlg(this, m_stores, true, nullptr);
    servers->setAttribute(Qt::WA_DeleteOnClose);
    servers->open();
}

void CUserSetupDlg::OnSpeech()
{
    auto* speech = new CSpeechDlg(this);
    speech->setAttribute(Qt::WA_DeleteOnClose);
    speech->open();
}

void CUserSetupDlg::OnHeldMail()
{
    auto* held = new CHeldMailDlg(this, m_stores);
    held->setAttribute(Qt::WA_DeleteOnClose);
    // Letting mail through may make profiles and friends: the list shows them.
    connect(held, &QDialog::finished, this,
            [this]
            {
                m_pHeldMail->setText(HeldMailButtonText(m_stores));
                FillList();
            });
    held->open();
}

void CUserSetupDlg::OnMessages()
{
    auto* messages = new CMessagesDlg(this, m_stores);
    messages->setAttribute(Qt::WA_DeleteOnClose);
    connect(messages, &QDialog::finished, this,
            [this] { m_pMessages->setText(MessagesButtonText(m_stores)); });
    messages->open();
}

void CUserSetupDlg::OnMailBin()
{
    auto* bin = new CMailBinDlg(this, m_stores);
    bin->setAttribute(Qt::WA_DeleteOnClose);
    connect(bin, &QDialog::finished, this, [this] { m_pMailBin->setText(MailBinButtonText(m_stores)); });
    bin->open();
}

void RunUserSetup(CStores& stores, platform::CAccessSettings& access, QWidget* parent)
{
    CUserSetupDlg dialog(parent, stores, access);
    dialog.exec();
}

} // namespace users
