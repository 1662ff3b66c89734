#pragma once
// "Lage ny bruker": makes one profile page by page (name, address and
// language; picture; local use; friends; mail account). The user is added to
// the list and the list saved only at Finish; Cancel leaves no trace.

#include "users/PictureImport.h"

#include <QWizard>
#include <memory>
#include <set>

class CUser;
struct CStores;

namespace users
{

class CNewUserWizard : public QWizard
{
    Q_OBJECT

  public:
    enum Page
    {
        NamePage,
        PicturePage,
        LocalPage,
        FriendsPage,
        ServerPage
    };

    CNewUserWizard(QWidget* parent, CStores& stores, std::unique_ptr<CUser> user);
    ~CNewUserWizard() override;

    // Adds the user to the list and saves; called by the page that finishes.
    void Finish(QWidget* page);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    CStores& m_stores;
    std::unique_ptr<CUser> m_user; // until Finish
    CUser* m_pUser;
    CPictureImport m_pictures;
    std::set<std::uint32_t> m_bothWays; // friends to have the new user as friend too
};

} // namespace users
