#pragma once
// "Tilgjengelighet": how a child who cannot drag works the program: tapping
// to place symbols, and the time within which a new tap (or press of a
// switch) is let go by; scanning with one or two switches, its pace and the
// switch that picks. OK keeps the choice for this machine's user and uses it
// at once.

#include "platform/settings/AccessSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

namespace users
{

class CAccessDlg : public QDialog
{
    Q_OBJECT

  public:
    // Shows `settings` and, with OK, changes them and saves them for the next run.
    CAccessDlg(QWidget* parent, platform::CAccessSettings& settings);

    void accept() override;

  private:
    // The scanning controls count only while scanning is on.
    void EnableScanning();

    QCheckBox* m_pTap;
    QSpinBox* m_pTremor;
    QCheckBox* m_pScanning;
    QRadioButton* m_pOneSwitch;
    QRadioButton* m_pTwoSwitches;
    QDoubleSpinBox* m_pPace;
    QComboBox* m_pPick;
    platform::CAccessSettings& m_settings;
};

} // namespace users
