#pragma once
// "Logg inn hos ...": the button an adult presses, for a provider that takes
// no password, instead of typing one. It runs the sign-in (COAuthSignIn),
// says on itself when the account is signed in, and explains when this
// build has no client id for the provider. The sign-in is kept by the
// dialog, under the account's key, when the dialog is accepted.

#include "mail/MailProviders.h"
#include "mail/OAuthAccount.h"

#include <QPushButton>

#include <functional>
#include <optional>
#include <string>

namespace users
{

class COAuthSignIn;

class CSignInButton : public QPushButton
{
    Q_OBJECT

  public:
    // `loginHint` gives the login typed so far (Windows-1252), for the
    // provider's page.
    CSignInButton(QWidget* parent, std::function<std::string()> loginHint);

    // Shown for a provider that signs in with OAuth; hidden for others and
    // for none. A new provider forgets a sign-in made for the old one.
    void SetProvider(const MailProvider* provider);
    bool IsOffered() const { return m_provider.has_value(); }
    // The sign-in made, without its key yet.
    const std::optional<OAuthAccount>& SignedIn() const { return m_signedIn; }

  private:
    void OnClicked();

    std::function<std::string()> m_loginHint;
    std::optional<MailProvider> m_provider;
    std::optional<OAuthAccount> m_signedIn;
    COAuthSignIn* m_pRun = nullptr; // the sign-in under way
};

} // namespace users
