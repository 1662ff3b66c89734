#pragma once
// Screen 1: write a new e-mail or read e-mail.

#include "widgets/Screen.h"

struct CStores;
class CPictureListBox;
class CWaitingOnServer;

class CTaskScreen : public CScreen
{
    Q_OBJECT

  public:
    // The two rows, in their order: writing, then reading.
    static constexpr int kWriteRow = 0;
    static constexpr int kReadRow = 1;

    CTaskScreen(CStores& stores, CScreenHost& host, QWidget* parent);

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;
    QList<QWidget*> KeyboardOrder() const override;
    bool SayItem(QWidget* group, int item) override;

    // What waits on the servers, for the mark on "Lese e-post" (none without it).
    void SetWaitingMail(const CWaitingOnServer* waiting);
    // Shows on "Lese e-post" how many letters wait for the current child.
    void RefreshNewMail();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void OnSelChange();

    CStores& m_stores;
    CPictureListBox* m_pList;
    const CWaitingOnServer* m_pWaiting = nullptr;
};
