#pragma once
// Screen 2: the child picks the friend to write to. The list holds the current
// user's friends; the chosen friend's picture shows in the frame.

#include "widgets/Screen.h"

#include <QLabel>

struct CStores;
class CPictureListBox;

class CRecipientScreen : public CScreen
{
    Q_OBJECT

  public:
    CRecipientScreen(CStores& stores, CScreenHost& host, QWidget* parent);

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;
    QList<QWidget*> KeyboardOrder() const override;
    bool SayItem(QWidget* group, int item) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void RebuildList();
    void OnSelChange();

    CStores& m_stores;
    CPictureListBox* m_pList;
    QLabel* m_pFrame;
};
