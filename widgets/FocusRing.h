#pragma once
// A thick yellow ring, edged in black, around what the keys will act on: the
// current row of a list, the current place of the canvas, a button. It shows
// once the child uses the keys (Tab, the arrows, Space, Enter) and goes when
// the pointer is pressed, so that a child with a mouse never sees it.
//
// The ring lies over the whole window and lets the pointer through. A widget
// whose focus is on a part of it (as the canvas on one place) says where by
// deriving from CFocusRingPart.

#include <QPointer>
#include <QWidget>

class CFocusRingPart
{
  public:
    virtual ~CFocusRingPart() = default;
    // The part the keys act on, in the widget's own coordinates.
    virtual QRect FocusPartRect() const = 0;
};

class CFocusRing : public QWidget
{
    Q_OBJECT

  public:
    static constexpr int kWidth = 6; // the yellow
    static constexpr int kEdge = 2;  // the black on either side of it
    static constexpr int kGap = 2;   // between the ring and what it surrounds
    static inline const QColor kYellow{255, 214, 0};

    // Lies over `window`, a top-level widget.
    explicit CFocusRing(QWidget* window);
    ~CFocusRing() override;

    // The ring is drawn (the keys have been used since the last press of the pointer).
    bool IsShown() const { return m_bShown; }
    // What it surrounds, in the window's coordinates; empty when nothing.
    QRect Target() const { return m_target; }

    // Finds the focus again: after the focus moved within a widget by the program.
    void Follow();

    // While scanning the ring is always drawn, and a press of the pointer
    // (which may be the child's switch) does not take it away.
    void SetScanning(bool scanning);
    bool IsScanning() const { return m_bScanning; }
    // Around the whole focus widget rather than its part: the scan offers
    // the widget as one group.
    void SetWhole(bool whole);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void SetShown(bool shown);
    void FollowSoon();

    QPointer<QWidget> m_pWindow;
    bool m_bShown = false;
    bool m_bFollowPending = false;
    bool m_bScanning = false;
    bool m_bWhole = false;
    QRect m_target;
};
