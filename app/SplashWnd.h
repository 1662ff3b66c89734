#pragma once
// The picture that covers the screen while the program loads its stores and
// builds its screens: borderless, centred, above other windows, no task bar entry.

#include <QImage>
#include <QWidget>

class CSplashWnd : public QWidget
{
    Q_OBJECT

  public:
    explicit CSplashWnd(int bitmapId);

    // Shows the picture; false (and nothing shown) when it cannot be loaded.
    bool ShowSplash();
    // Closes the window. Safe to call more than once.
    void Close();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_nBitmapId;
    QImage m_bitmap;
};
