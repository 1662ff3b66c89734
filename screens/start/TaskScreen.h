#pragma once
// Screen 1: write a new e-mail or read e-mail.

#include "widgets/Screen.h"

struct CStores;
class CPictureListBox;

class CTaskScreen : public CScreen
{
    Q_OBJECT

  public:
    CTaskScreen(CStores& stores, CScreenHost& host, QWidget* parent);

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;
    QList<QWidget*> KeyboardOrder() const override;
    bool SayItem(QWidget* group, int item) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void OnSelChange();

    CStores& m_stores;
    CPictureListBox* m_pList;
};
