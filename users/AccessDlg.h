#pragma once
// "Tilgjengelighet": how a child who cannot drag works the program: tapping
// to place symbols, and the time within which a new tap is let go by. OK
// keeps the choice for this machine's user and uses it at once; settings of
// the file that this dialog does not show are kept as they are.

#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace users
{

class CAccessDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit CAccessDlg(QWidget* parent);

    void accept() override;

  private:
    QCheckBox* m_pTap;
    QSpinBox* m_pTremor;
};

} // namespace users
