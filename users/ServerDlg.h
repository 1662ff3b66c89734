#pragma once
// "Epost-server oppsett": the SMTP and POP3 servers, either the defaults every
// user falls back on (saved in "configuration.vimlo") or one user's own
// (saved in "userlist.vimlo"). OK stores and saves at once.

#include <QDialog>

class CUser;
class QLineEdit;
struct CStores;

namespace users
{

class CServerDlg : public QDialog
{
    Q_OBJECT

  public:
    // `user` is none in default mode.
    CServerDlg(QWidget* parent, CStores& stores, bool defaultMode, CUser* user);

    QString GetSmtpServer() const { return m_strSmtpServer; }
    QString GetPop3Server() const { return m_strPop3Server; }

    void accept() override;

  private:
    CStores& m_stores;
    bool m_bDefault;
    CUser* m_pUser;
    QString m_strSmtpServer;
    QString m_strPop3Server;
    QLineEdit* m_pSmtp;
    QLineEdit* m_pPop3;
};

} // namespace users
