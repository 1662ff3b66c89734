#include "app/SplashWnd.h"

#include "platform/gui/ResourceBitmap.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CSplashWnd::CSplashWnd(int bitmapId)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_nBitmapId(bitmapId)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
}

bool CSplashWnd::ShowSplash()
{
    m_bitmap = platform::LoadResourceBitmap(m_nBitmapId);
    if (m_bitmap.isNull())
        return false;
    resize(m_bitmap.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    repaint();
    return true;
}

void CSplashWnd::Close()
{
    hide();
    m_bitmap = QImage();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(rect(), m_bitmap);
}
