#include "users/PicturePreview.h"

#include "platform/gui/BitmapFile.h"

#include <QPainter>

namespace users
{

CPicturePreview::CPicturePreview(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("preview"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    SetPath(QString());
}

void CPicturePreview::SetPath(const QString& path)
{
    QImage picture;
    std::int32_t height = 0;
    std::int32_t width = 0;
    if (!platform::LoadBitmapFile(path, picture, nullptr, height, width))
        picture = QImage();
    m_picture = picture;
    update();
}

void CPicturePreview::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // Stretched without blending, as the picture lists draw it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect().adjusted(1, 1, -1, -1), m_picture);
}

} // namespace users
