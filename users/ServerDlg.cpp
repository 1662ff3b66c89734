#include "users/ServerDlg.h"

#include "mail/ServerText.h"
#include "model/Stores.h"
#include "platform/Windows1252.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "users/ConnectionTester.h"
#include "users/DialogUnits.h"
#include "users/FieldChecks.h"
#include "users/SchoolLock.h"
#include "users/SettingsLookup.h"
#include "users/SignInButton.h"
#include "users/StoreSaving.h"
#include "users/UserWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <exception>
#include <tuple>

namespace users
{

CServerDlg::CServerDlg(QWidget* parent, CStores& stores, bool defaultMode, CUser* user)
    : QDialog(parent), m_stores(stores), m_bDefault(defaultMode), m_pUser(user)
{
    setObjectName(QStringLiteral("serverDialog"));
    setWindowTitle(QStringLiteral("Epost-server oppsett"));
    const CDialogUnits du(font());
    // One user's dialog has room under the fields for the connection test.
    const int testRoom = m_bDefault ? 0 : kConnectionTestRoom;
    setFixedSize(du.X(203), du.Y(218 + testRoom));

    AddIcon(this, du, vimlo::res::kMailServerIcon, 7, 7);
    AddText(
        this, du,
        QStringLiteral("Hvis du ikke vet adressen til din SMTP eller POP3 server ta kontakt med din system "
                       "ansvarlige eller internett leverendør"),
        36, 8, 160, 24);
    m_providers = LoadMailProviders(m_stores.session.GetShippedFolder() + kMailProvidersFile);
    if (m_pUser != nullptr)
    {
        m_strTestLogin = m_pUser->GetLogin();
        m_strTestPassword = m_pUser->GetPassword();
    }
    // The ready settings: a provider fills in both servers.
    m_pProvider = new QComboBox(this);
    m_pProvider->setObjectName(QStringLiteral("provider"));
    m_pProvider->setGeometry(du.Rect(61, 36, 135, 14));
    AddLabel(this, du, QStringLiteral("Tilbyder"), m_pProvider, 7, 39, 52, 11);
    m_pProviderHelp = AddText(this, du, QString(), 7, 54, 189, 34);
    m_pProviderHelp->setObjectName(QStringLiteral("providerHelp"));
    // A listed user's account can be signed in with its provider here; one
    // still being made signs in on the wizard's page, which knows the login.
    if (!m_bDefault && m_pUser != nullptr && IsUserListed())
    {
        m_pSignIn = new CSignInButton(this, [this] { return m_pUser->GetLogin(); });
        m_pSignIn->setGeometry(du.Rect(7, 74, 189, 14));
    }
    m_pSmtp = AddEdit(this, du, QStringLiteral("smtpServer"), 61, 91, 135, 14);
    AddLabel(this, du, QStringLiteral("SMTP server"), m_pSmtp, 7, 94, 48, 11);
    m_pPop3 = AddEdit(this, du, QStringLiteral("pop3Server"), 61, 109, 135, 14);
    AddLabel(this, du, QStringLiteral("POP3 server"), m_pPop3, 7, 112, 48, 11);
    if (m_bDefault)
    {
        // The choices belong to each user's account, not to the defaults.
        AddText(this, du,
                QStringLiteral("Om e-posten skal ligge igjen på serveren, velger du for hver bruker "
                               "(Avansert... hos brukeren)."),
                7, 128, 189, 20)
            ->setObjectName(QStringLiteral("choicesNote"));
    }
    else
    {
        m_pKeepOnServer = new QCheckBox(QStringLiteral("La e-posten ligge igjen på serveren (POP3)"), this);
        m_pKeepOnServer->setObjectName(QStringLiteral("keepOnServer"));
        m_pKeepOnServer->setGeometry(du.Rect(7, 127, 189, 10));
        m_pMoveToVimlo = new QCheckBox(QStringLiteral("Flytt hentet e-post til mappen Vimlo (IMAP)"), this);
        m_pMoveToVimlo->setObjectName(QStringLiteral("moveToVimlo"));
        m_pMoveToVimlo->setGeometry(du.Rect(7, 139, 189, 10));
    }
    // The forms a server can be written in, for providers that want a port or TLS.
    AddText(this, du, QStringLiteral("POP3 og IMAP virker begge. ") + platform::FromCp1252(kServerTextHint),
            7, 152, 189, 32)
        ->setObjectName(QStringLiteral("serverHint"));
    AddLine(this, du, 7, 188, 189);
    if (!m_bDefault)
    {
        // The account's test: the defaults have no account to log in with.
        auto* test = AddButton(this, du, QStringLiteral("testConnection"),
                               QString::fromLatin1(kTestConnectionButton), 7, 194, 80, 14);
        QPlainTextEdit* result = AddConnectionTestResult(this, QStringLiteral("connectionTestResult"));
        result->setGeometry(du.Rect(7, 211, 189, 46));
        new CConnectionTester(
            test, result, [this] { return MakeConnectionTestJob(); }, m_providers.providers);
        AddLine(this, du, 7, 188 + testRoom, 189);
    }
    auto* ok = AddButton(this, du, QStringLiteral("ok"), QStringLiteral("OK"), 7, 198 + testRoom, 50, 14);
    ok->setDefault(true);
    auto* cancel =
        AddButton(this, du, QStringLiteral("cancel"), QStringLiteral("Cancel"), 62, 198 + testRoom, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (m_bDefault && IsLockedBySchool(platform::SchoolSetting::Servers))
        ShowLockedBySchool(this, du, {m_pProvider, m_pSmtp, m_pPop3});

    std::string smtp = m_stores.session.GetSmtpServer();
    std::string pop3 = m_stores.session.GetPop3Server();
    if (!m_bDefault && m_pUser != nullptr)
    {
        // A user without servers of his or her own starts from the defaults.
        if (!m_pUser->GetSmtpServer().empty())
            smtp = m_pUser->GetSmtpServer();
        if (!m_pUser->GetPop3Server().empty())
            pop3 = m_pUser->GetPop3Server();
    }
    m_strSmtpServer = platform::FromCp1252(smtp);
    m_strPop3Server = platform::FromCp1252(pop3);
    m_pSmtp->setText(m_strSmtpServer);
    m_pPop3->setText(m_strPop3Server);

    // The provider the servers belong to is chosen to begin with; "by hand"
    // when none is.
    const MailProvider* current = FindMailProvider(m_providers.providers, pop3);
    if (current == nullptr)
        current = FindMailProvider(m_providers.providers, smtp);
    int chosen = -1;
    for (std::size_t i = 0; i < m_providers.providers.size(); ++i)
    {
        const MailProvider& provider = m_providers.providers[i];
        m_pProvider->addItem(platform::FromCp1252(provider.name));
        if (&provider == current || (current == nullptr && chosen < 0 && provider.ByHand()))
            chosen = static_cast<int>(i);
    }
    m_pProvider->setCurrentIndex(chosen);
    ShowProviderHelp(chosen >= 0 ? &m_providers.providers[static_cast<std::size_t>(chosen)] : nullptr);
    OfferSignIn(chosen >= 0 ? &m_providers.providers[static_cast<std::size_t>(chosen)] : nullptr);
    connect(m_pProvider, &QComboBox::activated, this, &CServerDlg::OnProvider);

    if (m_pKeepOnServer != nullptr && m_pUser != nullptr)
    {
        SetAccountChoice(platform::LoadMailAccountChoice(platform::MailAccountSettingsPath(),
                                                         MailAccountKey(m_pUser->GetLogin(), pop3)));
        connect(m_pPop3, &QLineEdit::textChanged, this,
                [this]
                {
                    ShowAccountChoice();
                    EnableChoices();
                });
        for (QCheckBox* box : {m_pKeepOnServer, m_pMoveToVimlo})
            connect(box, &QCheckBox::clicked, this, [this] { m_ownChoice = GetAccountChoice(); });
    }
    EnableChoices();
    m_pSmtp->setFocus();
    LookUpUsersSettings();
}

void CServerDlg::LookUpUsersSettings()
{
    // Only for a user with no servers of his or her own: what the adult set stands.
    if (m_bDefault || m_pUser == nullptr || m_pUser->GetEmail().empty() ||
        !m_pUser->GetSmtpServer().empty() || !m_pUser->GetPop3Server().empty())
        return;
    m_pLookup = new CSettingsLookup(m_stores.session.GetShippedFolder(), this);
    m_pProviderHelp->setText(QString::fromLatin1(kLookingUpText));
    const QString smtpBefore = m_pSmtp->text();
    const QString pop3Before = m_pPop3->text();
    m_pLookup->Start(platform::Cp1252ToUtf8(m_pUser->GetEmail()),
                     [this, smtpBefore, pop3Before](const DiscoveredSettings& found)
                     {
                         // Fields the adult has changed meanwhile are left as they are.
                         if (m_pSmtp->text() != smtpBefore || m_pPop3->text() != pop3Before)
                             return;
                         m_pProviderHelp->setStyleSheet(QString());
                         m_pProviderHelp->setText(platform::FromCp1252(DiscoveryText(found)));
                         if (!found.Found())
                             return;
                         m_pSmtp->setText(QString::fromStdString(found.outgoing));
                         m_pPop3->setText(QString::fromStdString(found.incoming));
                     });
}

void CServerDlg::SetTestAccount(const std::string& login, const std::string& password)
{
    m_strTestLogin = login;
    m_strTestPassword = password;
}

ConnectionTestJob CServerDlg::MakeConnectionTestJob() const
{
    ConnectionTestJob job;
    // Empty fields: the user takes the defaults.
    job.receiving = platform::ToCp1252(m_pPop3->text());
    if (job.receiving.empty())
        job.receiving = m_stores.session.GetPop3Server();
    job.sending = platform::ToCp1252(m_pSmtp->text());
    if (job.sending.empty())
        job.sending = m_stores.session.GetSmtpServer();
    job.login = m_strTestLogin;
    job.password = m_strTestPassword;
    return job;
}

platform::MailAccountChoice CServerDlg::GetAccountChoice() const
{
    if (m_pKeepOnServer == nullptr)
        return {};
    return {m_pKeepOnServer->isChecked(), m_pMoveToVimlo->isChecked()};
}

void CServerDlg::SetAccountChoice(const platform::MailAccountChoice& choice)
{
    m_ownChoice = choice;
    ShowBoxes(choice);
}

void CServerDlg::ShowBoxes(const platform::MailAccountChoice& choice)
{
    if (m_pKeepOnServer == nullptr)
        return;
    m_pKeepOnServer->setChecked(choice.keepOnServer);
    m_pMoveToVimlo->setChecked(choice.moveToVimloFolder);
}

void CServerDlg::ShowAccountChoice()
{
    // Saved at OK under the account the fields name: another account's
    // choices must not be written over with what the boxes showed before.
    const std::string key = MailAccountKey(m_pUser->GetLogin(), platform::ToCp1252(m_pPop3->text()));
    const platform::MailAccountChoice kept =
        platform::IsMailAccountKey(key)
            ? platform::LoadMailAccountChoice(platform::MailAccountSettingsPath(), key)
            : platform::MailAccountChoice();
    ShowBoxes(kept != platform::MailAccountChoice() ? kept : m_ownChoice);
}

void CServerDlg::EnableChoices()
{
    if (m_pKeepOnServer == nullptr)
        return;
    MailServer server;
    const bool valid = ParseServerText(platform::ToCp1252(m_pPop3->text()), MailProtocol::Pop3, server) ==
                       ServerTextProblem::None;
    m_pKeepOnServer->setEnabled(valid && !server.imap);
    m_pMoveToVimlo->setEnabled(valid && server.imap);
}

void CServerDlg::ShowProviderHelp(const MailProvider* provider)
{
    QString help = provider != nullptr ? platform::FromCp1252(provider->help) : QString();
    if (!m_providers.error.empty())
    {
        // The table could not be read whole: the servers are written by hand.
        const bool byHand = provider == nullptr || provider->ByHand();
        help = platform::FromCp1252(m_providers.error) + QStringLiteral(" Skriv inn serverne selv.") +
               (help.isEmpty() || byHand ? QString() : QStringLiteral("\n") + help);
    }
    const bool unusable =
        provider != nullptr && provider->login == ProviderLogin::NoPassword && !provider->CanSignIn();
    m_pProviderHelp->setText(help);
    // What cannot be used is said plainly.
    m_pProviderHelp->setStyleSheet(unusable || !m_providers.error.empty() ? QStringLiteral("color: #b00000;")
                                                                          : QString());
}

void CServerDlg::OnProvider(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_providers.providers.size())
        return;
    const MailProvider& provider = m_providers.providers[static_cast<std::size_t>(index)];
    ShowProviderHelp(&provider);
    OfferSignIn(&provider);
    if (!provider.FillsIn())
        return;
    m_pSmtp->setText(platform::FromCp1252(provider.smtp));
    m_pPop3->setText(platform::FromCp1252(provider.receive));
}

bool CServerDlg::IsUserListed() const
{
    for (int i = 0; i < m_stores.users.GetCount(); ++i)
    {
        if (m_stores.users.GetAt(i) == m_pUser)
            return true;
    }
    return false;
}

bool CServerDlg::SaveAccountChoice()
{
    const std::string key = MailAccountKey(m_pUser->GetLogin(), platform::ToCp1252(m_strPop3Server));
    const platform::MailAccountChoice choice = GetAccountChoice();
    // An account that cannot be named keeps no choices: nothing to keep.
    if (!platform::IsMailAccountKey(key))
        return true;
    if (platform::LoadMailAccountChoice(platform::MailAccountSettingsPath(), key) == choice)
        return true;
    try
    {
        platform::SaveMailAccountChoice(platform::MailAccountSettingsPath(), key, choice);
        return true;
    }
    catch (const std::exception& error)
    {
        platform::Tell(this, QStringLiteral("Valget for e-posten på serveren kunne ikke lagres.\n\n") +
                                 platform::FromCp1252(error.what()));
        return false;
    }
}

void CServerDlg::OfferSignIn(const MailProvider* provider)
{
    if (m_pSignIn == nullptr)
        return;
    m_pSignIn->SetProvider(provider);
    // The help makes room for the button below it.
    const CDialogUnits du(font());
    m_pProviderHelp->setGeometry(du.Rect(7, 54, 189, m_pSignIn->IsOffered() ? 19 : 34));
}

bool CServerDlg::SaveSignIn()
{
    if (m_pSignIn == nullptr || !m_pSignIn->SignedIn())
        return true;
    OAuthAccount account = *m_pSignIn->SignedIn();
    account.key = MailAccountKey(m_pUser->GetLogin(), platform::ToCp1252(m_strPop3Server));
    try
    {
        SaveOAuthAccount(account);
        return true;
    }
    catch (const std::exception& error)
    {
        platform::Tell(this, QStringLiteral("Innloggingen hos tilbyderen kunne ikke lagres.\n\n") +
                                 platform::FromCp1252(error.what()));
        return false;
    }
}

void CServerDlg::accept()
{
    // The school's servers stay as the school wrote them.
    if (!m_pSmtp->isEnabled())
    {
        QDialog::accept();
        return;
    }
    for (const auto& [label, edit, protocol] :
         {std::tuple{QStringLiteral("SMTP server"), m_pSmtp, MailProtocol::Smtp},
          std::tuple{QStringLiteral("POP3 server"), m_pPop3, MailProtocol::Pop3}})
    {
        if (const QString error = CheckServer(label, edit->text(), protocol); !error.isEmpty())
        {
            platform::Tell(this, error);
            edit->setFocus();
            return;
        }
    }
    m_strSmtpServer = m_pSmtp->text();
    m_strPop3Server = m_pPop3->text();
    if (m_bDefault)
    {
        m_stores.session.SetPop3Server(platform::ToCp1252(m_strPop3Server));
        m_stores.session.SetSmtpServer(platform::ToCp1252(m_strSmtpServer));
        if (!SaveConfiguration(m_stores, this))
            return;
    }
    else if (m_pUser != nullptr)
    {
        m_pUser->SetPop3Server(platform::ToCp1252(m_strPop3Server));
        m_pUser->SetSmtpServer(platform::ToCp1252(m_strSmtpServer));
        // A user still being made in the wizard is not in the list yet: the
        // list is saved when the wizard adds him or her, and the wizard keeps
        // the account's choices then, with the login given.
        const bool listed = IsUserListed();
        if (listed && (!SaveUserList(m_stores, this) || !SaveAccountChoice() || !SaveSignIn()))
            return;
    }
    QDialog::accept();
}

} // namespace users
