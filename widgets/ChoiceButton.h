#pragma once
// CChoiceButton: a large button that is one picture, with a name under it
// when it has one (a friend's), for a child to press. A checkable one shows
// that it is chosen with a light fill and a thick dark-blue frame; a disabled
// one is drawn faded. Enter and Space press it, as the keys and the scan do.

#include <QAbstractButton>
#include <QFont>
#include <QImage>

class CChoiceButton : public QAbstractButton
{
    Q_OBJECT

  public:
    static constexpr int kFrameWidth = 4;
    static constexpr int kNameHeight = 22;

    explicit CChoiceButton(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    // The name under the picture; none by default.
    void SetName(const QString& name);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QImage m_picture;
    QFont m_nameFont;
};
