#pragma once
// "Lage ny eller endre bruker": an adult changes one profile (name, address,
// language, picture, local use, friends, mail account), or makes a new one
// when given none. OK stores and saves; Cancel leaves the profile as it was,
// except for friends removed and servers set with "Avansert...", which take
// effect at once.

#include "users/PictureImport.h"

#include <QDialog>

#include <set>

class CUser;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct CStores;

namespace users
{

class CPicturePreview;

class CUserEditDlg : public QDialog
{
    Q_OBJECT

  public:
    // `profile` is none to make a new user.
    CUserEditDlg(QWidget* parent, CStores& stores, CUser* profile);

    // The profile edited or made; none until OK made one.
    CUser* GetProfile() const { return m_pProfile; }

    void accept() override;

  private:
    void OnLocalClicked();
    void OnAddFriend();
    void OnRemoveFriend();
    void OnFindPicture();
    void OnAdvanced();
    void EnableLocalControls();
    void CheckParentCopyAsTyped();
    bool CheckFields();

    CStores& m_stores;
    CUser* m_pProfile;
    CPictureImport m_import;

    QLineEdit* m_pName;
    QLineEdit* m_pEmail;
    QComboBox* m_pLanguage;
    QLineEdit* m_pPath;
    CPicturePreview* m_pPreview;
    QCheckBox* m_pLocal;
    QCheckBox* m_pWordsUnder;   // the child sees each symbol's word under its picture
    QLineEdit* m_pParentCopy;   // the parent who gets a copy of the child's mail; empty: none
    QLabel* m_pParentCopyCheck; // what is wrong with the address as typed
    QListWidget* m_pAllUsers;
    QListWidget* m_pFriends;
    // Friends added who are to have this profile as their friend too, at OK.
    std::set<std::uint32_t> m_bothWays;
    QPushButton* m_pAdvanced;
    QLineEdit* m_pLogin;
    QLineEdit* m_pPassword;
    QList<QWidget*> m_localControls; // enabled exactly when the person uses this machine
};

} // namespace users
