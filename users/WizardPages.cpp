#include "users/WizardPages.h"

#include "model/Stores.h"
#include "platform/Windows1252.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "users/ConnectionTester.h"
#include "users/DialogUnits.h"
#include "users/FieldChecks.h"
#include "users/FriendLists.h"
#include "users/NewUserWizard.h"
#include "users/PictureImport.h"
#include "users/PicturePreview.h"
#include "users/ServerDlg.h"
#include "users/SignInButton.h"
#include "users/UserWidgets.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace users
{

namespace
{

constexpr int kSidePicture = 184;
// The names a language file of the program's own language, bokmål, may
// carry (lower case, Windows-1252). Nynorsk is spoken with bokmål's voice but
// is a language of its own, so the voice cannot tell them apart.
constexpr std::array<std::string_view, 3> kProgramLanguageNames{"norsk", "bokm\xE5l", "bokmal"};

bool IsProgramLanguage(const std::string& name)
{
    const std::string lower = platform::ToLowerCp1252(name);
    return std::find(kProgramLanguageNames.begin(), kProgramLanguageNames.end(), lower) !=
           kProgramLanguageNames.end();
}

// Shows `error` and puts the cursor in `edit`; true when there was none.
bool Passes(QWidget* page, QLineEdit* edit, const QString& error)
{
    if (error.isEmpty())
        return true;
    platform::Tell(page, error);
    edit->setFocus();
    return false;
}

} // namespace

CNewUserPage::CNewUserPage(CNewUser newUser, const QString& name, int pictureHeight)
    : m_newUser(std::move(newUser)), m_units(std::make_shared<CDialogUnits>(font()))
{
    setObjectName(name);
    setMinimumSize(sizeHint());
    AddBitmap(this, Units(), kSidePicture, 0, 0, pictureHeight == 123 ? 83 : 81, pictureHeight);
}

QSize CNewUserPage::sizeHint() const
{
    return QSize(Units().X(290), Units().Y(123 + kAccountLineRoom + kTestRoom));
}

CNamePage::CNamePage(CNewUser newUser) : CNewUserPage(std::move(newUser), QStringLiteral("namePage"))
{
    const CDialogUnits& du = Units();
    auto* welcome = AddText(this, du, QStringLiteral("Velkommen!"), 90, 1, 100, 9);
    QFont bold = welcome->font();
    bold.setBold(true);
    welcome->setFont(bold);
    AddText(this, du,
            QStringLiteral("Alle brukere trenger et navn og en epost adresse for å bli registrert i "
                           "systemet.\n\nSpråkvalget gjelder primært for brukere som skal motta post. "),
            90, 12, 199, 45);
    AddLine(this, du, 90, 59, 199);
    m_pName = AddEdit(this, du, QStringLiteral("name"), 144, 68, 110, 15);
    AddLabel(this, du, QStringLiteral("Navn"), m_pName, 90, 70, 50, 8);
    m_pEmail = AddEdit(this, du, QStringLiteral("email"), 144, 89, 110, 15);
    AddLabel(this, du, QStringLiteral("Epost adresse"), m_pEmail, 90, 92, 54, 8);
    m_pLanguage = new QComboBox(this);
    m_pLanguage->setObjectName(QStringLiteral("language"));
    m_pLanguage->setGeometry(du.X(144), du.Y(109), du.X(70), du.Y(14));
    AddLabel(this, du, QStringLiteral("Språk"), m_pLanguage, 90, 112, 50, 8);

    // The languages in the order of the list, so a position is a language. The
    // choice starts at the program's own language, bokmål, when it is installed.
    int own = -1;
    for (int i = 0; i < m_newUser.stores.languages.GetCount(); ++i)
    {
        const std::string& name = m_newUser.stores.languages.GetAt(i).m_strName;
        m_pLanguage->addItem(platform::FromCp1252(name));
        if (own < 0 && IsProgramLanguage(name))
            own = i;
    }
    m_pLanguage->setCurrentIndex(own >= 0 ? own : (m_pLanguage->count() > 0 ? 0 : -1));
    connect(m_pName, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
}

bool CNamePage::isComplete() const
{
    return !m_pName->text().trimmed().isEmpty();
}

bool CNamePage::validatePage()
{
    if (!Passes(this, m_pName, CheckName(m_pName->text())) ||
        !Passes(this, m_pEmail, CheckEmail(m_pEmail->text())))
        return false;
    m_newUser.user.SetName(platform::ToCp1252(m_pName->text()));
    m_newUser.user.SetEmail(platform::ToCp1252(m_pEmail->text()));
    const int language = m_pLanguage->currentIndex();
    m_newUser.user.SetLanguage(language >= 0 ? m_newUser.stores.languages.GetAt(language).m_strName
                                             : std::string());
    return true;
}

CPicturePage::CPicturePage(CNewUser newUser) : CNewUserPage(std::move(newUser), QStringLiteral("picturePage"))
{
    const CDialogUnits& du = Units();
    AddText(
        this, du,
        QStringLiteral("Hvis du har et bilde av brukeren vil programmet vise dette ved siden av navnet for å "
                       "gjøre det lettere for barn å identifisere personer. \n\nTrykk på Finn for å finne "
                       "bildefilen"),
        90, 0, 199, 46);
    AddLine(this, du, 90, 49, 199);
    m_pPath = AddEdit(this, du, QStringLiteral("picturePath"), 90, 71, 130, 15);
    m_pPath->setReadOnly(true);
    AddLabel(this, du, QStringLiteral("Lokasjonen til bildet"), m_pPath, 90, 56, 100, 9);
    auto* find =
        AddButton(this, du, QStringLiteral("findPicture"), QStringLiteral("Finn..."), 90, 91, 58, 14);
    AddText(this, du, QStringLiteral("Forhåndsvisning"), 232, 56, 57, 9);
    m_pPreview = new CPicturePreview(this);
    Place(m_pPreview, du, 232, 71, 54, 51);
    connect(find, &QPushButton::clicked, this, &CPicturePage::OnFind);
}

void CPicturePage::OnFind()
{
    const QString chosen = platform::ChoosePictureFile(this);
    if (chosen.isEmpty())
        return;
    QString error;
    const QString path = m_newUser.pictures.Import(chosen, error);
    if (path.isEmpty())
    {
        platform::Tell(this, error);
        return;
    }
    m_pPath->setText(path);
    m_pPreview->SetPath(path);
}

bool CPicturePage::validatePage()
{
    m_newUser.user.SetPath(CPictureImport::StoredPath(m_newUser.stores, m_pPath->text()));
    return true;
}

CLocalPage::CLocalPage(CNewUser newUser) : CNewUserPage(std::move(newUser), QStringLiteral("localPage"))
{
    const CDialogUnits& du = Units();
    AddText(
        this, du,
        QStringLiteral("Systemet har to type brukere. Person som sender og mottar mail fra dette programmet "
                       "(typisk barn) og person som kun er mottakere, og som bruker andre maskiner "
                       "(typiske voksne)"),
        90, 4, 199, 36);
    AddLine(this, du, 90, 42, 199);
    m_pLocal = new QCheckBox(this);
    m_pLocal->setObjectName(QStringLiteral("local"));
    m_pLocal->setChecked(true);
    Place(m_pLocal, du, 90, 50, 12, 10);
    // The text wraps beside the box, as a check box with several lines does.
    auto* text =
        AddText(this, du, QStringLiteral("Brukeren skal bruke denne maskinen til å sende og motta mail"), 102,
                50, 176, 22);
    text->setBuddy(m_pLocal);
    text->installEventFilter(this);
    connect(m_pLocal, &QCheckBox::toggled, this, &CLocalPage::ShowNextOrFinish);
}

void CLocalPage::ShowNextOrFinish()
{
    // The wizard decides between Next and Finish only when a page is entered;
    // here the box decides while the page is shown.
    if (wizard() == nullptr || wizard()->currentPage() != this)
        return;
    const bool local = m_pLocal->isChecked();
    auto* next = qobject_cast<QPushButton*>(wizard()->button(QWizard::NextButton));
    auto* finish = qobject_cast<QPushButton*>(wizard()->button(QWizard::FinishButton));
    next->setVisible(local);
    next->setEnabled(local);
    next->setDefault(local);
    finish->setVisible(!local);
    finish->setEnabled(!local);
    finish->setDefault(!local);
}

int CLocalPage::nextId() const
{
    return m_pLocal->isChecked() ? CNewUserWizard::FriendsPage : -1;
}

bool CLocalPage::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the text ticks the box, as on a check box's own text.
    if (event->type() == QEvent::MouseButtonRelease && watched != m_pLocal)
        m_pLocal->click();
    return CNewUserPage::eventFilter(watched, event);
}

bool CLocalPage::validatePage()
{
    m_newUser.user.SetLocal(m_pLocal->isChecked(), 0);
    if (!m_pLocal->isChecked())
        m_newUser.finish(this);
    return true;
}

CFriendsPage::CFriendsPage(CNewUser newUser)
    : CNewUserPage(std::move(newUser), QStringLiteral("friendsPage"), 122)
{
    const CDialogUnits& du = Units();
    AddText(
        this, du,
        QStringLiteral("Vennelisten fungerer som en adressebok. En bruker kan bare sende mail til en som er "
                       "på hans eller hennes venneliste"),
        90, 0, 199, 22);
    AddLine(this, du, 90, 24, 191);
    m_pAllUsers = AddList(this, du, QStringLiteral("allUsers"), 90, 49, 66, 73);
    AddLabel(this, du, QStringLiteral("Alle brukere"), m_pAllUsers, 90, 34, 42, 9);
    auto* selectAll =
        AddButton(this, du, QStringLiteral("selectAllUsers"), QStringLiteral("Velg alle"), 135, 32, 32, 12);
    AllowSeveral(m_pAllUsers, selectAll);
    auto* add =
        AddButton(this, du, QStringLiteral("addFriend"), QStringLiteral("Legg til venn >>"), 160, 66, 59, 14);
    auto* remove =
        AddButton(this, du, QStringLiteral("removeFriend"), QStringLiteral("<< Fjern venn"), 160, 86, 59, 14);
    m_pFriends = AddList(this, du, QStringLiteral("friends"), 223, 49, 66, 73);
    AddLabel(this, du, QStringLiteral("Venner"), m_pFriends, 228, 34, 50, 10);
    connect(add, &QPushButton::clicked, this, &CFriendsPage::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CFriendsPage::OnRemove);
}

void CFriendsPage::initializePage()
{
    FillFriends(m_newUser.stores.users, m_newUser.user, m_pFriends);
    FillAllUsers(m_newUser.stores.users, &m_newUser.user, m_pFriends, m_pAllUsers);
}

void CFriendsPage::OnAdd()
{
    const std::vector<std::uint32_t> ids = MoveSelectedRows(m_pAllUsers, m_pFriends);
    // The wizard's user is a child: only children get this far.
    if (!ids.empty() && AskFriendsBothWays(this, m_newUser.stores.users,
                                           platform::FromCp1252(m_newUser.user.GetName()), true, ids))
        m_newUser.bothWays.insert(ids.begin(), ids.end());
}

void CFriendsPage::OnRemove()
{
    QListWidgetItem* selected = m_pFriends->currentItem();
    if (selected == nullptr || !selected->isSelected())
        return;
    const std::uint32_t id = RowId(selected);
    delete m_pFriends->takeItem(m_pFriends->row(selected));
    m_newUser.user.RemoveFriend(id);
    m_newUser.bothWays.erase(id);
    FillAllUsers(m_newUser.stores.users, &m_newUser.user, m_pFriends, m_pAllUsers);
}

void CFriendsPage::cleanupPage()
{
    validatePage();
}

bool CFriendsPage::validatePage()
{
    m_newUser.user.ClearFriends();
    for (const std::uint32_t id : RowIds(m_pFriends))
        m_newUser.user.AddFriend(id, std::string());
    return true;
}

CServerPage::CServerPage(CNewUser newUser) : CNewUserPage(std::move(newUser), QStringLiteral("serverPage"))
{
    const CDialogUnits& du = Units();
    AddText(
        this, du,
        QStringLiteral("Vennligst oppgi navnet på e-post kontoen (vanligvis er dette den delen av e-post "
                       "adressen som er før @-tegnet). Passordet vil ikke vises på skjermen. \n\nTrykk på "
                       "Avansert hvis du ønsker å bruke en annen e-post server enn hva som er satt opp som "
                       "standard"),
        90, 4, 199, 50);
    AddLine(this, du, 90, 57, 199);
    m_pLogin = AddEdit(this, du, QStringLiteral("login"), 130, 64, 90, 15);
    AddLabel(this, du, QStringLiteral("Login"), m_pLogin, 90, 67, 37, 9);
    m_pPassword = AddEdit(this, du, QStringLiteral("password"), 130, 84, 90, 15);
    m_pPassword->setEchoMode(QLineEdit::Password);
    AddLabel(this, du, QStringLiteral("Passord"), m_pPassword, 90, 87, 37, 8);
    auto* advanced =
        AddButton(this, du, QStringLiteral("advanced"), QStringLiteral("Avansert..."), 240, 106, 49, 14);
    connect(advanced, &QPushButton::clicked, this, &CServerPage::OnAdvanced);

    // The ready settings of the common providers.
    m_pProvider = new QComboBox(this);
    m_pProvider->setObjectName(QStringLiteral("provider"));
    m_pProvider->setGeometry(du.Rect(130, 105, 105, 15));
    AddLabel(this, du, QStringLiteral("Tilbyder"), m_pProvider, 90, 108, 37, 9);
    m_providers = LoadMailProviders(m_newUser.stores.session.GetShippedFolder() + kMailProvidersFile);
    for (const MailProvider& provider : m_providers.providers)
    {
        m_pProvider->addItem(platform::FromCp1252(provider.name));
        m_pProvider->setItemData(m_pProvider->count() - 1, platform::FromCp1252(provider.help),
                                 Qt::ToolTipRole);
        if (provider.ByHand())
            m_pProvider->setCurrentIndex(m_pProvider->count() - 1);
    }
    if (!m_providers.error.empty())
        m_pProvider->setToolTip(platform::FromCp1252(m_providers.error));
    connect(m_pProvider, &QComboBox::activated, this, &CServerPage::OnProvider);
    m_pProvider->installEventFilter(this);

    // For a provider without passwords, the sign-in stands where the password is typed.
    m_pSignIn = new CSignInButton(this, [this] { return platform::ToCp1252(m_pLogin->text()); });
    // As wide as the password field: the connection test stands beside it.
    m_pSignIn->setGeometry(du.Rect(130, 84, 90, 15));

    // The connection test, beside the password and under the providers.
    auto* test = AddButton(this, du, QStringLiteral("testConnection"),
                           QString::fromLatin1(kTestConnectionButton), 225, 84, 64, 15);
    QPlainTextEdit* result = AddConnectionTestResult(this, QStringLiteral("connectionTestResult"));
    // Under the side picture too: the advice may take a few lines.
    result->setGeometry(du.Rect(0, 125 + kAccountLineRoom, 289, kTestRoom - 3));

    // What was found for the address or chosen, and how the login is
    // written, in a line that stays (a box would be gone when the adult
    // types the password).
    m_pAccountLine = AddText(this, du, QString(), 90, 123, 199, kAccountLineRoom);
    m_pAccountLine->setObjectName(QStringLiteral("accountLine"));
    m_pAccountLine->setWordWrap(true);
    m_pLookup = new CSettingsLookup(m_newUser.stores.session.GetShippedFolder(), this);
    new CConnectionTester(
        test, result, [this] { return MakeConnectionTestJob(); }, m_providers.providers);
}

void CServerPage::initializePage()
{
    const std::string address = m_newUser.user.GetEmail();
    if (address == m_strLookedUp || m_bServersChosen)
        return;
    m_strLookedUp = address;
    m_pAccountLine->setText(QString::fromLatin1(kLookingUpText));
    m_pLookup->Start(platform::Cp1252ToUtf8(address),
                     [this](const DiscoveredSettings& found) { OnFound(found); });
}

void CServerPage::OnFound(const DiscoveredSettings& found)
{
    // What the adult chose meanwhile stands.
    if (m_bServersChosen)
        return;
    m_pAccountLine->setText(platform::FromCp1252(DiscoveryText(found)));
    if (!found.Found())
        return;
    m_newUser.user.SetSmtpServer(platform::Utf8ToCp1252(found.outgoing));
    m_newUser.user.SetPop3Server(platform::Utf8ToCp1252(found.incoming));
    FillLogin(platform::Utf8ToCp1252(found.login));
    ShowProviderOfServers();
    const MailProvider* provider = FindMailProvider(m_providers.providers, m_newUser.user.GetPop3Server());
    m_pSignIn->SetProvider(provider);
    m_pPassword->setVisible(!m_pSignIn->IsOffered());
}

void CServerPage::FillLogin(const std::string& login)
{
    const QString shown = platform::FromCp1252(login);
    if (!m_pLogin->text().isEmpty() && m_pLogin->text() != m_strFilledLogin)
        return; // typed by the adult
    m_pLogin->setText(shown);
    m_strFilledLogin = shown;
}

ConnectionTestJob CServerPage::MakeConnectionTestJob() const
{
    // The servers the user will have: his or her own, else the defaults.
    const CUser& user = m_newUser.user;
    const CSession& session = m_newUser.stores.session;
    ConnectionTestJob job;
    job.receiving = user.GetPop3Server().empty() ? session.GetPop3Server() : user.GetPop3Server();
    job.sending = user.GetSmtpServer().empty() ? session.GetSmtpServer() : user.GetSmtpServer();
    job.login = platform::ToCp1252(m_pLogin->text());
    job.password = platform::ToCp1252(m_pPassword->text());
    return job;
}

bool CServerPage::eventFilter(QObject* watched, QEvent* event)
{
    // Each provider chosen tells its help in a box: stepping through them
    // with the arrows or the wheel would raise one box after another.
    if (watched == m_pProvider && event->type() == QEvent::Wheel)
        return true;
    if (watched == m_pProvider && event->type() == QEvent::KeyPress)
    {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool steps = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home ||
                           key == Qt::Key_End || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
                           !static_cast<QKeyEvent*>(event)->text().trimmed().isEmpty();
        if (steps)
        {
            m_pProvider->showPopup();
            return true;
        }
    }
    return CNewUserPage::eventFilter(watched, event);
}

void CServerPage::OnProvider(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_providers.providers.size())
        return;
    const MailProvider& provider = m_providers.providers[static_cast<std::size_t>(index)];
    m_bServersChosen = true;
    m_pLookup->Stop();
    if (provider.FillsIn())
    {
        m_newUser.user.SetSmtpServer(provider.smtp);
        m_newUser.user.SetPop3Server(provider.receive);
    }
    m_pSignIn->SetProvider(&provider);
    m_pPassword->setVisible(!m_pSignIn->IsOffered());
    // The providers listed all take the whole address as the login.
    QString text =
        platform::FromCp1252(provider.name) + QStringLiteral(": ") + platform::FromCp1252(provider.help);
    if (!provider.ByHand())
    {
        FillLogin(m_newUser.user.GetEmail());
        text += QStringLiteral(" Brukernavnet er hele e-postadressen.");
    }
    if (!m_providers.error.empty())
        text += QStringLiteral(" ") + platform::FromCp1252(m_providers.error);
    m_pAccountLine->setText(text);
}

void CServerPage::OnAdvanced()
{
    auto* servers = new CServerDlg(this, m_newUser.stores, false, &m_newUser.user);
    servers->setAttribute(Qt::WA_DeleteOnClose);
    servers->SetTestAccount(platform::ToCp1252(m_pLogin->text()), platform::ToCp1252(m_pPassword->text()));
    servers->SetAccountChoice(m_choice);
    connect(servers, &QDialog::accepted, this,
            [this, servers]
            {
                m_bServersChosen = true;
                m_pLookup->Stop();
                m_choice = servers->GetAccountChoice();
                ShowProviderOfServers();
            });
    connect(servers, &QDialog::rejected, this,
            [this]
            {
                // Without servers of his or her own the user takes the defaults as they are now.
                m_newUser.user.SetSmtpServer(m_newUser.stores.session.GetSmtpServer());
                m_newUser.user.SetPop3Server(m_newUser.stores.session.GetPop3Server());
                ShowProviderOfServers();
            });
    servers->open();
}

void CServerPage::ShowProviderOfServers()
{
    const std::vector<MailProvider>& providers = m_providers.providers;
    const MailProvider* shown = FindMailProvider(providers, m_newUser.user.GetPop3Server());
    if (shown == nullptr)
        shown = FindMailProvider(providers, m_newUser.user.GetSmtpServer());
    for (std::size_t i = 0; i < providers.size(); ++i)
    {
        if (&providers[i] == shown || (shown == nullptr && providers[i].ByHand()))
        {
            // Set, not chosen: nothing is filled in or told.
            m_pProvider->setCurrentIndex(static_cast<int>(i));
            return;
        }
    }
}

bool CServerPage::validatePage()
{
    if (!Passes(this, m_pLogin, CheckText(QStringLiteral("Login"), m_pLogin->text())) ||
        (!m_pSignIn->SignedIn() &&
         !Passes(this, m_pPassword, CheckText(QStringLiteral("Passord"), m_pPassword->text()))))
        return false;
    // A child who can neither send nor fetch is made only when the adult says so.
    const CSession& session = m_newUser.stores.session;
    const bool noServers = m_newUser.user.GetSmtpServer().empty() && m_newUser.user.GetPop3Server().empty() &&
                           session.GetSmtpServer().empty() && session.GetPop3Server().empty();
    if (noServers && !platform::Ask(this, QString::fromLatin1(kNoServersQuestion)))
        return false;
    m_newUser.user.SetLogin(platform::ToCp1252(m_pLogin->text()));
    m_newUser.user.SetPassword(platform::ToCp1252(m_pPassword->text()));
    // The account's choices, under the login and the server the user fetches from.
    const std::string receiving = m_newUser.user.GetPop3Server().empty()
                                      ? m_newUser.stores.session.GetPop3Server()
                                      : m_newUser.user.GetPop3Server();
    const std::string key = MailAccountKey(m_newUser.user.GetLogin(), receiving);
    if (std::optional<OAuthAccount> signedIn = m_pSignIn->SignedIn())
    {
        signedIn->key = key;
        try
        {
            SaveOAuthAccount(*signedIn);
        }
        catch (const std::exception& error)
        {
            platform::Tell(this, QStringLiteral("Innloggingen hos tilbyderen kunne ikke lagres.\n\n") +
                                     platform::FromCp1252(error.what()));
            return false;
        }
    }
    if (m_choice != platform::MailAccountChoice() && platform::IsMailAccountKey(key))
    {
        try
        {
            platform::SaveMailAccountChoice(platform::MailAccountSettingsPath(), key, m_choice);
        }
        catch (const std::exception& error)
        {
            // The user is made all the same; the choice can be made again later.
            platform::Tell(this, QStringLiteral("Valget for e-posten på serveren kunne ikke lagres.\n\n") +
                                     platform::FromCp1252(error.what()));
        }
    }
    m_newUser.finish(this);
    return true;
}

} // namespace users
