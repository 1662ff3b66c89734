#include "widgets/EnvelopeFlight.h"

#include <QPainter>
#include <QWidget>

CEnvelopeFlight::CEnvelopeFlight(QWidget& canvas, int startX, int lastX, int top)
    : m_canvas(canvas), m_nStartX(startX), m_nLastX(lastX), m_nTop(top), m_nX(startX)
{
    connect(&m_timer, &QTimer::timeout, this, &CEnvelopeFlight::Step);
}

void CEnvelopeFlight::Reset()
{
    m_nX = m_nStartX;
    m_nPasses = 0;
}

void CEnvelopeFlight::Fly(std::chrono::milliseconds interval)
{
    m_timer.start(interval);
}

void CEnvelopeFlight::Step()
{
    // Where the envelope was is painted over too: after a pass it jumps back
    // to the start, and it must not stay behind at the end.
    const QRect before = Rect();
    m_nX += kStep;
    if (m_nX > m_nLastX)
    {
        ++m_nPasses;
        if (m_shouldLand && m_shouldLand())
        {
            m_timer.stop();
            m_canvas.update(before);
            if (m_landed)
                m_landed();
            return;
        }
        m_nX = m_nStartX;
    }
    m_canvas.update(before.united(Rect()));
}

void CEnvelopeFlight::Paint(QPainter& painter) const
{
    if (IsFlying() && !m_picture.isNull())
        painter.drawImage(Rect().topLeft(), m_picture);
}
