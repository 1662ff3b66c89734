#include "platform/gui/DragImage.h"

#include <QLabel>

namespace platform
{

CDragImage::~CDragImage()
{
    End();
}

void CDragImage::Begin(QWidget* window, const QPixmap& picture, QPoint hotspot, QPoint globalPos)
{
    End();
    QWidget* top = window->window();
    m_label = new QLabel(top);
    m_label->setObjectName(QStringLiteral("dragImage"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAttribute(Qt::WA_TranslucentBackground);
    m_label->setPixmap(picture);
    m_label->resize(picture.size());
    m_hotspot = hotspot;
    Move(globalPos);
    m_label->show();
    m_label->raise();
}

void CDragImage::Move(QPoint globalPos)
{
    if (!m_label)
        return;
    QWidget* top = m_label->parentWidget();
    m_label->move(top->mapFromGlobal(globalPos) - m_hotspot);
}

void CDragImage::End()
{
    delete m_label.data();
    m_label = nullptr;
}

QPoint CDragImage::GetTopLeft() const
{
    return m_label ? m_label->pos() : QPoint();
}

} // namespace platform
