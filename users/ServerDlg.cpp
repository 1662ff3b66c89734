#include "users/ServerDlg.h"

#include "mail/ServerText.h"
#include "model/Stores.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "users/DialogUnits.h"
#include "users/FieldChecks.h"
#include "users/StoreSaving.h"
#include "users/UserWidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

namespace users
{

CServerDlg::CServerDlg(QWidget* parent, CStores& stores, bool defaultMode, CUser* user)
    : QDialog(parent), m_stores(stores), m_bDefault(defaultMode), m_pUser(user)
{
    setObjectName(QStringLiteral("serverDialog"));
    setWindowTitle(QStringLiteral("Epost-server oppsett"));
    const CDialogUnits du(font());
    setFixedSize(du.X(203), du.Y(146));

    AddIcon(this, du, vimlo::res::kMailServerIcon, 7, 7);
    AddText(
        this, du,
        QStringLiteral("Hvis du ikke vet adressen til din SMTP eller POP3 server ta kontakt med din system "
                       "ansvarlige eller internett leverendør"),
        36, 8, 160, 24);
    m_pSmtp = AddEdit(this, du, QStringLiteral("smtpServer"), 61, 41, 95, 14);
    AddLabel(this, du, QStringLiteral("SMTP server"), m_pSmtp, 7, 44, 48, 11);
    m_pPop3 = AddEdit(this, du, QStringLiteral("pop3Server"), 61, 65, 95, 14);
    AddLabel(this, du, QStringLiteral("POP3 server"), m_pPop3, 7, 65, 48, 11);
    // The forms a server can be written in, for providers that want a port or TLS.
    AddText(this, du, platform::FromCp1252(kServerTextHint), 7, 85, 189, 24)
        ->setObjectName(QStringLiteral("serverHint"));
    AddLine(this, du, 7, 113, 189);
    auto* ok = AddButton(this, du, QStringLiteral("ok"), QStringLiteral("OK"), 7, 125, 50, 14);
    ok->setDefault(true);
    auto* cancel = AddButton(this, du, QStringLiteral("cancel"), QStringLiteral("Cancel"), 62, 125, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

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
    m_pSmtp->setFocus();
}

void CServerDlg::accept()
{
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
        // list is saved when the wizard adds him or her.
        bool listed = false;
        for (int i = 0; i < m_stores.users.GetCount() && !listed; ++i)
            listed = m_stores.users.GetAt(i) == m_pUser;
        if (listed && !SaveUserList(m_stores, this))
            return;
    }
    QDialog::accept();
}

} // namespace users
