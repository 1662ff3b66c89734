#pragma once
// "Meldinger": what the adult should know. Each failure the children met,
// with its time, the Norwegian text, the server's own words and the advice;
// and each letter that waits to be sent, with whom it is from and to. The
// adult deletes a row with "Slett": a message when it has been read, a
// letter that should not go after all. Each deletion is saved at once.

#include <QDialog>

class QListWidget;
class QPushButton;
struct CStores;

namespace users
{

class CMessagesDlg : public QDialog
{
    Q_OBJECT

  public:
    CMessagesDlg(QWidget* parent, CStores& stores);

  private:
    void FillList();
    void OnDelete();

    CStores& m_stores;
    QListWidget* m_pList; // the letters that wait first, then the messages, newest first
    QPushButton* m_pDelete;
};

// How many rows the dialog has: messages and letters that wait.
int MessagesCount(const CStores& stores);
// The text of the set-up dialog's button to the messages, with their count.
QString MessagesButtonText(const CStores& stores);

} // namespace users
