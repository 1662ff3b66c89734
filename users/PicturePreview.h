#pragma once
// The black frame in which a user's picture is previewed, stretched to fill
// the inside of the frame. An empty path shows "unknown.bmp"; a file that
// cannot be read shows nothing.

#include <QFrame>
#include <QImage>

namespace users
{

class CPicturePreview : public QFrame
{
    Q_OBJECT

  public:
    explicit CPicturePreview(QWidget* parent);

    void SetPath(const QString& path);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_picture;
};

} // namespace users
