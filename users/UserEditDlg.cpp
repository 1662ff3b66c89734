#include "users/UserEditDlg.h"

#include "model/Stores.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "platform/settings/ParentCopyAddresses.h"
#include "platform/settings/WordsUnderPictures.h"
#include "users/DialogUnits.h"
#include "users/FieldChecks.h"
#include "users/FriendLists.h"
#include "users/PicturePreview.h"
#include "users/ServerDlg.h"
#include "users/StoreSaving.h"
#include "users/UserWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace users
{

namespace
{

// The dialog's height in dialog units, with the row for the words under the
// pictures and the rows for the parent's copies.
constexpr int kWordsRowHeight = 16;
constexpr int kParentRowsHeight = 42;
constexpr int kDialogHeight = 262 + kWordsRowHeight + kParentRowsHeight;

} // namespace

CUserEditDlg::CUserEditDlg(QWidget* parent, CStores& stores, CUser* profile)
    : QDialog(parent), m_stores(stores), m_pProfile(profile), m_import(stores)
{
    setObjectName(QStringLiteral("userEditDialog"));
    setWindowTitle(QStringLiteral("Lage ny eller endre bruker"));
    const CDialogUnits du(font());
    setFixedSize(du.X(245), du.Y(kDialogHeight));

    m_pName = AddEdit(this, du, QStringLiteral("name"), 60, 7, 110, 15);
    AddLabel(this, du, QStringLiteral("Navn"), m_pName, 7, 11, 34, 8);
    m_pEmail = AddEdit(this, du, QStringLiteral("email"), 60, 30, 110, 15);
    AddLabel(this, du, QStringLiteral("Epost adresse"), m_pEmail, 7, 33, 51, 8);
    m_pLanguage = new QComboBox(this);
    m_pLanguage->setObjectName(QStringLiteral("language"));
    m_pLanguage->setGeometry(du.X(60), du.Y(53), du.X(58), du.Y(14));
    AddLabel(this, du, QStringLiteral("Språk"), m_pLanguage, 7, 55, 37, 8);
    m_pPath = AddEdit(this, du, QStringLiteral("picturePath"), 60, 73, 110, 15);
    m_pPath->setReadOnly(true);
    AddLabel(this, du, QStringLiteral("Bilde"), m_pPath, 7, 77, 30, 8);
    auto* find =
        AddButton(this, du, QStringLiteral("findPicture"), QStringLiteral("Finn..."), 180, 74, 58, 14);
    m_pPreview = new CPicturePreview(this);
    Place(m_pPreview, du, 180, 7, 58, 59);
    AddLine(this, du, 7, 96, 231);

    m_pLocal =
        new QCheckBox(QStringLiteral("Brukeren skal bruke denne maskinen til å sende og motta mail"), this);
    m_pLocal->setObjectName(QStringLiteral("local"));
    Place(m_pLocal, du, 7, 105, 231, 10);
    auto* allLabel = AddText(this, du, QStringLiteral("Alle brukere"), 7, 122, 42, 9);
    m_pAllUsers = AddList(this, du, QStringLiteral("allUsers"), 7, 135, 75, 35);
    auto* selectAll =
        AddButton(this, du, QStringLiteral("selectAllUsers"), QStringLiteral("Velg alle"), 50, 120, 32, 12);
    AllowSeveral(m_pAllUsers, selectAll);
    auto* addFriend =
        AddButton(this, du, QStringLiteral("addFriend"), QStringLiteral("Legg til venn >>"), 91, 135, 64, 14);
    auto* removeFriend =
        AddButton(this, du, QStringLiteral("removeFriend"), QStringLiteral("<< Fjern venn"), 91, 154, 64, 14);
    auto* friendsLabel = AddText(this, du, QStringLiteral("Venner"), 164, 122, 60, 10);
    m_pFriends = AddList(this, du, QStringLiteral("friends"), 163, 135, 75, 35);
    AddLine(this, du, 7, 179, 231);
    m_pLogin = AddEdit(this, du, QStringLiteral("login"), 60, 189, 90, 15);
    auto* loginLabel = AddLabel(this, du, QStringLiteral("Login"), m_pLogin, 7, 190, 37, 9);
    m_pPassword = AddEdit(this, du, QStringLiteral("password"), 60, 209, 90, 15);
    m_pPassword->setEchoMode(QLineEdit::Password);
    auto* passwordLabel = AddLabel(this, du, QStringLiteral("Passord"), m_pPassword, 7, 211, 40, 8);
    m_pAdvanced =
        AddButton(this, du, QStringLiteral("advanced"), QStringLiteral("Avansert..."), 163, 189, 75, 14);
    AddLine(this, du, 7, 232, 231);
    // What the child sees, below the account: one more row than the old dialog.
    m_pWordsUnder = new QCheckBox(QStringLiteral("Vis ordet under hvert bilde"), this);
    m_pWordsUnder->setObjectName(QStringLiteral("wordsUnderPictures"));
    Place(m_pWordsUnder, du, 7, 236, 231, 10);
    AddLine(this, du, 7, 232 + kWordsRowHeight, 231);
    // The parent's copies, and what they are, below what the child sees.
    constexpr int kParentY = 232 + kWordsRowHeight + 6;
    m_pParentCopy = AddEdit(this, du, QStringLiteral("parentCopy"), 80, kParentY, 90, 15);
    auto* parentLabel =
        AddLabel(this, du, QStringLiteral("Kopi til forelder"), m_pParentCopy, 7, kParentY + 3, 70, 8);
    m_pParentCopyCheck = AddText(this, du, QString(), 175, kParentY + 1, 63, 16);
    m_pParentCopyCheck->setObjectName(QStringLiteral("parentCopyCheck"));
    m_pParentCopyCheck->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto* parentHelp =
        AddText(this, du,
                QStringLiteral("Adressen får kopi av alt barnet sender og får, også e-post som venter på "
                               "en voksen. Tom: ingen kopi."),
                7, kParentY + 18, 231, 16);
    parentHelp->setObjectName(QStringLiteral("parentCopyHelp"));
    AddLine(this, du, 7, 232 + kWordsRowHeight + kParentRowsHeight, 231);
    constexpr int kButtonsY = 241 + kWordsRowHeight + kParentRowsHeight;
    auto* ok = AddButton(this, du, QStringLiteral("ok"), QStringLiteral("OK"), 7, kButtonsY, 50, 14);
    ok->setDefault(true);
    auto* cancel =
        AddButton(this, du, QStringLiteral("cancel"), QStringLiteral("Cancel"), 61, kButtonsY, 50, 14);
    allLabel->setBuddy(m_pAllUsers);
    friendsLabel->setBuddy(m_pFriends);
    m_localControls = {allLabel,           selectAll,   friendsLabel,  m_pAllUsers,   addFriend,
                       removeFriend,       m_pFriends,  loginLabel,    passwordLabel, m_pLogin,
                       m_pPassword,        m_pAdvanced, m_pWordsUnder, m_pParentCopy, parentLabel,
                       m_pParentCopyCheck, parentHelp};

    // The profile's fields; a new profile starts empty and not local.
    if (m_pProfile != nullptr)
    {
        m_pName->setText(platform::FromCp1252(m_pProfile->GetName()));
        m_pEmail->setText(platform::FromCp1252(m_pProfile->GetEmail()));
        m_pPath->setText(CPictureImport::FileOf(m_stores, m_pProfile->GetPath()));
        m_pLogin->setText(platform::FromCp1252(m_pProfile->GetLogin()));
        // A password sealed with another account's key cannot be shown: the field
        // stays empty and the sealed form is kept unless a new one is typed.
        if (!m_pProfile->IsPasswordUnreadable())
            m_pPassword->setText(platform::FromCp1252(m_pProfile->GetPassword()));
        m_pLocal->setChecked(m_pProfile->IsLocal());
        m_pWordsUnder->setChecked(platform::HasWordsUnderPictures(
            platform::WordsUnderPicturesPath(m_stores.session.GetFolder()), m_pProfile->GetId()));
        m_pParentCopy->setText(platform::FromCp1252(platform::ParentCopyAddress(
            platform::ParentCopiesPath(m_stores.session.GetFolder()), m_pProfile->GetId())));
    }
    m_pPreview->SetPath(m_pPath->text());
    EnableLocalControls();

    for (int i = 0; i < m_stores.languages.GetCount(); ++i)
        m_pLanguage->addItem(platform::FromCp1252(m_stores.languages.GetAt(i).m_strName));
    if (m_pProfile != nullptr)
    {
        int selected = -1;
        for (int i = 0; i < m_stores.languages.GetCount() && selected < 0; ++i)
        {
            if (m_stores.languages.GetAt(i).m_strName == m_pProfile->GetLanguage())
                selected = i;
        }
        m_pLanguage->setCurrentIndex(selected);
        FillFriends(m_stores.users, *m_pProfile, m_pFriends);
    }
    else
    {
        m_pLanguage->setCurrentIndex(m_pLanguage->count() > 0 ? 0 : -1);
    }
    FillAllUsers(m_stores.users, m_pProfile, m_pFriends, m_pAllUsers);

    connect(m_pLocal, &QCheckBox::clicked, this, &CUserEditDlg::OnLocalClicked);
    connect(m_pParentCopy, &QLineEdit::textChanged, this, &CUserEditDlg::CheckParentCopyAsTyped);
    connect(m_pEmail, &QLineEdit::textChanged, this, &CUserEditDlg::CheckParentCopyAsTyped);
    connect(addFriend, &QPushButton::clicked, this, &CUserEditDlg::OnAddFriend);
    connect(removeFriend, &QPushButton::clicked, this, &CUserEditDlg::OnRemoveFriend);
    connect(find, &QPushButton::clicked, this, &CUserEditDlg::OnFindPicture);
    connect(m_pAdvanced, &QPushButton::clicked, this, &CUserEditDlg::OnAdvanced);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_pName->setFocus();
}

void CUserEditDlg::EnableLocalControls()
{
    const bool local = m_pLocal->isChecked();
    for (QWidget* control : m_localControls)
        control->setEnabled(local);
    // The servers belong to a profile: a new one has them once it exists.
    m_pAdvanced->setEnabled(local && m_pProfile != nullptr);
}

void CUserEditDlg::CheckParentCopyAsTyped()
{
    m_pParentCopyCheck->setText(CheckParentCopy(m_pParentCopy->text(), m_pEmail->text(), true));
}

void CUserEditDlg::OnLocalClicked()
{
    EnableLocalControls();
}

void CUserEditDlg::OnAddFriend()
{
    const std::vector<std::uint32_t> ids = MoveSelectedRows(m_pAllUsers, m_pFriends);
    if (!ids.empty() && AskFriendsBothWays(this, m_stores.users, m_pName->text(), m_pLocal->isChecked(), ids))
        m_bothWays.insert(ids.begin(), ids.end());
}

void CUserEditDlg::OnRemoveFriend()
{
    QListWidgetItem* selected = m_pFriends->currentItem();
    if (selected == nullptr || !selected->isSelected())
        return;
    const std::uint32_t id = RowId(selected);
    delete m_pFriends->takeItem(m_pFriends->row(selected));
    m_bothWays.erase(id);
    // Taking a friend away acts at once; friends added since the dialog opened
    // stay where they are until OK.
    if (m_pProfile != nullptr && m_pProfile->IsFriend(id))
    {
        m_pProfile->RemoveFriend(id);
        SaveUserList(m_stores, this);
    }
    FillAllUsers(m_stores.users, m_pProfile, m_pFriends, m_pAllUsers);
}

void CUserEditDlg::OnFindPicture()
{
    const QString chosen = platform::ChoosePictureFile(this);
    if (chosen.isEmpty())
        return;
    QString error;
    const QString path = m_import.Import(chosen, error);
    if (path.isEmpty())
    {
        platform::Tell(this, error);
        return;
    }
    m_pPath->setText(path);
    m_pPreview->SetPath(path);
}

void CUserEditDlg::OnAdvanced()
{
    if (m_pProfile == nullptr)
        return;
    auto* servers = new CServerDlg(this, m_stores, false, m_pProfile);
    servers->setAttribute(Qt::WA_DeleteOnClose);
    // The connection test logs in as the fields show it, before OK.
    servers->SetTestAccount(platform::ToCp1252(m_pLogin->text()), platform::ToCp1252(m_pPassword->text()));
    servers->open();
}

bool CUserEditDlg::CheckFields()
{
    const std::pair<QLineEdit*, QString> checks[] = {
        {m_pName, CheckName(m_pName->text())},
        {m_pEmail, CheckEmail(m_pEmail->text())},
        {m_pLogin, CheckText(QStringLiteral("Login"), m_pLogin->text())},
        {m_pPassword, CheckText(QStringLiteral("Passord"), m_pPassword->text())},
        {m_pParentCopy, CheckParentCopy(m_pParentCopy->text(), m_pEmail->text(), false)},
    };
    for (const auto& [edit, error] : checks)
    {
        if (!error.isEmpty())
        {
            platform::Tell(this, error);
            if (edit->isEnabled())
                edit->setFocus();
            return false;
        }
    }
    return true;
}

void CUserEditDlg::accept()
{
    if (!CheckFields())
        return;
    if (m_pProfile == nullptr)
        m_pProfile = m_stores.users.Add(std::make_unique<CUser>());

    const QString oldPicture = CPictureImport::FileOf(m_stores, m_pProfile->GetPath());
    m_pProfile->SetName(platform::ToCp1252(m_pName->text()));
    m_pProfile->SetEmail(platform::ToCp1252(m_pEmail->text()));
    m_pProfile->SetLogin(platform::ToCp1252(m_pLogin->text()));
    if (!m_pProfile->IsPasswordUnreadable() || !m_pPassword->text().isEmpty())
        m_pProfile->SetPassword(platform::ToCp1252(m_pPassword->text()));
    m_pProfile->SetLocal(m_pLocal->isChecked(), 0);
    m_pProfile->SetPath(CPictureImport::StoredPath(m_stores, m_pPath->text()));
    m_import.Keep(m_pPath->text());
    // With no language chosen (none loaded, or the profile's is not) the
    // profile keeps the language it had.
    if (const int language = m_pLanguage->currentIndex(); language >= 0)
        m_pProfile->SetLanguage(m_stores.languages.GetAt(language).m_strName);
    m_pProfile->ClearFriends();
    std::vector<std::uint32_t> bothWays;
    for (const std::uint32_t id : RowIds(m_pFriends))
    {
        m_pProfile->AddFriend(id, std::string());
        if (m_bothWays.contains(id))
            bothWays.push_back(id);
    }
    AddToFriendsOf(m_stores.users, m_pProfile->GetId(), bothWays);

    if (!SaveConfiguration(m_stores, this) || !SaveUserList(m_stores, this) ||
        !SaveWordsUnderPictures(m_stores, m_pProfile->GetId(), m_pWordsUnder->isChecked(), this) ||
        !SaveParentCopy(m_stores, m_pProfile->GetId(), platform::ToCp1252(m_pParentCopy->text().trimmed()),
                        this))
        return;
    if (oldPicture != m_pPath->text())
        CPictureImport::RemoveIfUnused(m_stores, oldPicture);
    QDialog::accept();
}

} // namespace users
