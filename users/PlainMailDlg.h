#pragma once
// "Bildepost": Vimlo sends each message with the symbols as pictures for the
// recipient's own mail program. The adult ticks the recipients whose mail
// program takes no more than the line of words; they get the line alone.
// OK keeps the choice for this machine's user (platform/settings/PlainMailList.h).

#include <QDialog>

#include <set>
#include <string>

class QListWidget;
struct CStores;

namespace users
{

class CPlainMailDlg : public QDialog
{
    Q_OBJECT

  public:
    CPlainMailDlg(QWidget* parent, const CStores& stores);

    void accept() override;

  private:
    QListWidget* m_pList;
    // What the file held: addresses of no listed user stay in it.
    std::set<std::string> m_addresses;
};

} // namespace users
