#include "users/SignInButton.h"

#include "platform/Windows1252.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "users/OAuthSignIn.h"

namespace users
{

CSignInButton::CSignInButton(QWidget* parent, std::function<std::string()> loginHint)
    : QPushButton(parent), m_loginHint(std::move(loginHint))
{
    setObjectName(QStringLiteral("signIn"));
    hide();
    connect(this, &QPushButton::clicked, this, &CSignInButton::OnClicked);
}

void CSignInButton::SetProvider(const MailProvider* provider)
{
    const bool offered = provider != nullptr && (provider->login == ProviderLogin::NoPassword ||
                                                 !provider->oauth.authorizeUrl.empty());
    m_provider = offered ? std::optional<MailProvider>(*provider) : std::nullopt;
    m_signedIn.reset();
    setVisible(offered);
    if (offered)
        setText(QStringLiteral("Logg inn hos ") + platform::FromCp1252(provider->name));
}

void CSignInButton::OnClicked()
{
    if (!m_provider || m_pRun != nullptr)
        return;
    const QString name = platform::FromCp1252(m_provider->name);
    if (!m_provider->CanSignIn())
    {
        platform::Tell(this, QStringLiteral("Denne utgaven av Vimlo kan ikke logge inn hos ") + name +
                                 QStringLiteral(" ennå: tilbyderen har ikke gitt den noen klient-id."));
        return;
    }
    setEnabled(false);
    setText(QStringLiteral("Logg inn i nettleseren, og kom så tilbake hit ..."));
    m_pRun = new COAuthSignIn(
        this,
        [this, name, endpoints = m_provider->oauth](const OAuthResult& result, const QString& problem)
        {
            setEnabled(true);
            if (result.ok)
            {
                m_signedIn = OAuthAccount{std::string(), endpoints, result.tokens, false};
                setText(QStringLiteral("Logget inn hos ") + name);
            }
            else
            {
                setText(QStringLiteral("Logg inn hos ") + name);
                platform::Tell(this, problem);
            }
            m_pRun->deleteLater();
            m_pRun = nullptr;
        });
    m_pRun->Start(m_provider->oauth, m_loginHint());
}

} // namespace users
