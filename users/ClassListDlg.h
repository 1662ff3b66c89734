#pragma once
// "Hent klasseliste": the adult picks a class list (a CSV file saved from a
// spreadsheet) and whether everyone in a class is friends with everyone; the
// children are made or brought up to date at once. A list with a bad row
// changes nothing, and the adult is told which rows to mend.

#include <QDialog>

class QCheckBox;
class QLineEdit;
struct CStores;

namespace users
{

class CClassListDlg : public QDialog
{
    Q_OBJECT

  public:
    CClassListDlg(QWidget* parent, CStores& stores);

  private:
    void OnFind();
    void OnImport();

    CStores& m_stores;
    QLineEdit* m_pFile;
    QCheckBox* m_pFriendsInClass;
};

} // namespace users
