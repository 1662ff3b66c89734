#include "users/NewUserWizard.h"

#include "model/Stores.h"
#include "platform/gui/Text.h"
#include "users/FriendLists.h"
#include "users/StoreSaving.h"
#include "users/WizardPages.h"

namespace users
{

CNewUserWizard::CNewUserWizard(QWidget* parent, CStores& stores, std::unique_ptr<CUser> user)
    : QWizard(parent), m_stores(stores), m_user(std::move(user)), m_pUser(m_user.get()), m_pictures(stores)
{
    setObjectName(QStringLiteral("newUserWizard"));
    setWindowTitle(QStringLiteral("Lage ny bruker"));
    setWizardStyle(QWizard::ClassicStyle);
    setOptions(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::BackButton, QStringLiteral("< Tilbake"));
    setButtonText(QWizard::NextButton, QStringLiteral("Neste >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("Fullfør"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Avbryt"));

    CNewUser newUser{m_stores, *m_pUser, m_pictures, [this](QWidget* page) { Finish(page); }, m_bothWays};
    setPage(NamePage, new CNamePage(newUser));
    setPage(PicturePage, new CPicturePage(newUser));
    setPage(LocalPage, new CLocalPage(newUser));
    setPage(FriendsPage, new CFriendsPage(newUser));
    setPage(ServerPage, new CServerPage(newUser));
    setStartId(NamePage);
}

void CNewUserWizard::showEvent(QShowEvent* event)
{
    QWizard::showEvent(event);
    // Big enough for every page from the start, so the wizard does not grow on Next.
    resize(sizeHint().expandedTo(size()));
}

CNewUserWizard::~CNewUserWizard() = default;

void CNewUserWizard::Finish(QWidget* page)
{
    if (!m_user)
        return;
    m_pictures.Keep(CPictureImport::FileOf(m_stores, m_user->GetPath()));
    CUser* added = m_stores.users.Add(std::move(m_user));
    std::vector<std::uint32_t> bothWays;
    for (int i = 0; i < added->GetFriendCount(); ++i)
    {
        if (m_bothWays.contains(added->GetFriendAt(i)->GetId()))
            bothWays.push_back(added->GetFriendAt(i)->GetId());
    }
    AddToFriendsOf(m_stores.users, added->GetId(), bothWays);
    // Once added the user stays, even if saving fails: the adult has been told.
    if (SaveConfiguration(m_stores, page))
        SaveUserList(m_stores, page);
}

} // namespace users
