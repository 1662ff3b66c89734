#pragma once
// "E-post som venter": the mail held back from the children (model/HeldMail.h).
// The adult chooses whether mail from anyone who is not the child's friend is
// held, and sees each held e-mail as it was written: the child it was fetched
// for, the sender's address and name, the subject, the date, the writer's own
// text (the whole text a click away) as plain text, links never opened, and
// the symbols the child would see, and the photos and drawings that came with
// it (attached or inline), decoded within limits, small. Each can be let through (this letter only,
// or with the sender as the child's friend), deleted, or its sender blocked
// for the child; blocked senders are listed with how much they sent since,
// to unblock. Every choice is saved when it is made.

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
    // The photos that came with it are fitted into boxes this large, this many to a row.
    static constexpr int kPhotoSize = 160;
    static constexpr int kPhotosInARow = 2;
    // Longer texts are cut here: enough to judge a letter by.
    static constexpr int kLongestText = 4000;

  private:
    void FillList();
    QWidget* MakeRow(CEmail& email);
    QWidget* MakeBlockedRow(int index);
    void OnHold(bool hold);
    void OnRelease(std::uint32_t id);
    void OnDelete(std::uint32_t id);
    void OnBlock(std::uint32_t id);
    void OnUnblock(int index);
    void TellErrors(const std::vector<std::string>& errors);

    CStores& m_stores;
    QCheckBox* m_pHold;
    QWidget* m_pRows;       // inside the scroll area, one row per held e-mail
    QVBoxLayout* m_pLayout; // the rows' layout
};

// The text of the set-up dialog's button to the held mail, with how many e-mails wait.
QString HeldMailButtonText(const CStores& stores);

} // namespace users
