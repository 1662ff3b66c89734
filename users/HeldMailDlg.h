#pragma once
// "E-post som venter": the mail held back from the children (model/HeldMail.h).
// The adult chooses whether mail from anyone who is not the child's friend is
// held, and sees each held e-mail with the child it was fetched for, the
// sender's address, its date and its symbols as pictures, to let it through
// to the child or delete it for good. Every choice is saved when it is made.

#include <QDialog>

class QCheckBox;
class QLabel;
class QVBoxLayout;
struct CStores;
class CEmail;

namespace users
{

class CHeldMailDlg : public QDialog
{
    Q_OBJECT

  public:
    CHeldMailDlg(QWidget* parent, CStores& stores);

    // The symbols of a held e-mail are drawn this large.
    static constexpr int kSymbolSize = 40;
    static constexpr int kSymbolsInARow = 8;

  private:
    void FillList();
    QWidget* MakeRow(CEmail& email);
    void OnHold(bool hold);
    void OnRelease(std::uint32_t id);
    void OnDelete(std::uint32_t id);
    void TellErrors(const std::vector<std::string>& errors);

    CStores& m_stores;
    QCheckBox* m_pHold;
    QWidget* m_pRows;       // inside the scroll area, one row per held e-mail
    QVBoxLayout* m_pLayout; // the rows' layout
};

// The text of the set-up dialog's button to the held mail, with how many e-mails wait.
QString HeldMailButtonText(const CStores& stores);

} // namespace users
