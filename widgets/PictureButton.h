#pragma once
// CPictureButton: the program's large push button, drawn entirely from pictures.
// One picture per look (normal, pressed, hover, disabled); an optional mask picture
// gives the button its shape and lets the background show through.

#include <QAbstractButton>
#include <QImage>
#include <QRegion>

class CPictureButton : public QAbstractButton
{
    Q_OBJECT

  public:
    // How the picture fills the button.
    enum DrawMode
    {
        kDrawTopLeft = 0, // unscaled at the top-left corner, cut to the button
        kDrawStretch = 1, // stretched to the button
        kDrawTile = 2,    // repeated side by side, row after row
    };

    // The picture the button shows in its current state.
    enum class Look
    {
        Normal,
        Pressed,
        Hover,
        Disabled,
        Plain, // the state has no picture: a plain rectangle in the button colour
    };

    explicit CPictureButton(QWidget* parent = nullptr);

    // Resource numbers, 0 = none. Without a disabled picture the normal one is used
    // when disabled. A mask shapes the button (white = outside); in draw mode 0 the
    // button then takes the mask's size.
    void SetImages(int normal, int pressed = 0, int hover = 0, int disabled = 0, int mask = 0,
                   int drawMode = kDrawStretch, bool border = false, int focusMargin = 0);
    void SetTooltip(const QString& text);

    // The region of every mask pixel that is not `transparent`, one rectangle per run
    // of such pixels in a row. A mask without any such pixel gives an empty region.
    static QRegion RegionFromMask(const QImage& mask, QRgb transparent);

    Look CurrentLook() const;
    bool IsHover() const { return m_bHover; }
    bool IsPressed() const { return m_bPressed; }
    int DrawModeSetting() const { return m_nDrawMode; }
    int FocusMargin() const { return m_nFocusMargin; }
    // The region built from the mask (empty without a mask, or for an all-white one).
    QRegion MaskRegion() const { return m_hRegion; }
    bool HasMaskRegion() const { return m_bHasRegion; }
    const QImage& Image(Look look) const;
    const QImage& MaskImage() const { return m_imgMask; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

  private:
    void DrawImage(QPainter& painter, const QImage& image, const QRect& rect) const;
    void DrawCaption(QPainter& painter, const QRect& clip, const QColor& colour, QPoint at) const;
    QPoint CaptionPosition() const;

    bool m_bHover = false;
    bool m_bPressed = false;
    QImage m_imgNormal;
    QImage m_imgPressed;
    QImage m_imgDisabled;
    QImage m_imgMask;
    QImage m_imgHover;
    int m_nFocusMargin = 0;
    QColor m_crText;
    QRegion m_hRegion;
    bool m_bHasRegion = false;
    bool m_bBorder = false;
    int m_nDrawMode = kDrawStretch;
};
