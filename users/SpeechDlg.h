#pragma once
// "Tale": the adult turns speech on or off and sets how fast the program
// speaks. OK keeps the choice for this machine's user and uses it at once.

#include <QDialog>

class QCheckBox;
class QSlider;

namespace users
{

class CSpeechDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit CSpeechDlg(QWidget* parent);

    void accept() override;

  private:
    // Says a few words at the rate the slider shows, so that the adult can hear it.
    void OnTry();

    QCheckBox* m_pEnabled;
    QSlider* m_pRate;
};

} // namespace users
