#pragma once
// The picture that follows the pointer while a symbol is dragged. It floats
// over the whole main window, above every screen and the header, and never
// takes a mouse event, so the drag itself goes on underneath it.

#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace platform
{

class CDragImage
{
  public:
    CDragImage() = default;
    ~CDragImage();
    CDragImage(const CDragImage&) = delete;
    CDragImage& operator=(const CDragImage&) = delete;

    // Shows `picture` over `window` (its top-level window is used) with the
    // pointer at `hotspot` inside the picture, the pointer being at `globalPos`.
    void Begin(QWidget* window, const QPixmap& picture, QPoint hotspot, QPoint globalPos);
    // Moves the picture with the pointer (screen coordinates).
    void Move(QPoint globalPos);
    // Takes the picture away.
    void End();

    // Where the picture is, in its window's coordinates (for tests).
    QPoint GetTopLeft() const;

  private:
    QPointer<QLabel> m_label;
    QPoint m_hotspot;
};

} // namespace platform
