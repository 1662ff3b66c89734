#pragma once
// "Papirkurv": the letters the children have thrown away (model/MailBin.h),
// each with the child it was for, the sender and its date. The adult restores
// the chosen letter to its child, or empties the bin for good after a
// question. Every change is saved when it is made.

#include <QDialog>

class QListWidget;
class QPushButton;
struct CStores;

namespace users
{

class CMailBinDlg : public QDialog
{
    Q_OBJECT

  public:
    CMailBinDlg(QWidget* parent, CStores& stores);

  private:
    void FillList();
    void OnRestore();
    void OnEmpty();
    void TellErrors(const std::vector<std::string>& errors);

    CStores& m_stores;
    QListWidget* m_pList;
    QPushButton* m_pRestore;
    QPushButton* m_pEmpty;
};

// The text of the set-up dialog's button to the bin, with how many letters it holds.
QString MailBinButtonText(const CStores& stores);

} // namespace users
