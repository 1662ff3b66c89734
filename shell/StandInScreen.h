#pragma once
// A screen whose real content comes in a later version: it says so and leads
// on along the writing or reading path, so the whole path can be walked.

#include "platform/gui/Screen.h"

struct CStores;

class CStandInScreen : public platform::CScreen
{
    Q_OBJECT

  public:
    CStandInScreen(int index, CStores& stores, platform::CScreenHost& host, QWidget* parent);

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;

    // Whether the screen lets Next go ahead (a choice has been made on it).
    void SetChoiceMade(bool made) { m_bChoiceMade = made; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_nIndex;
    CStores& m_stores;
    bool m_bChoiceMade = true;
};
