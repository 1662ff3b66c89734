#pragma once
// The envelope that travels between two pictures while a mail worker talks to
// its server, for the send and the inbox screens: it moves two pixels to the
// right at each tick from its start to its last place, and then starts over.
// At the end of each pass it asks its screen whether to land; landed, it
// stays where it ended (past its last place) and is no longer drawn. Only
// the envelope's old and new places are repainted at each step.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <functional>

class QPainter;
class QWidget;

class CEnvelopeFlight : public QObject
{
    Q_OBJECT

  public:
    static constexpr int kStep = 2;

    // `canvas` is the screen the envelope is drawn on.
    CEnvelopeFlight(QWidget& canvas, int startX, int lastX, int top);

    void SetPicture(const QImage& picture) { m_picture = picture; }
    const QImage& GetPicture() const { return m_picture; }
    // Asked at the end of each pass: true lands the envelope there; then
    // `landed` is called, after the flight has stopped.
    void SetLanding(std::function<bool()> shouldLand, std::function<void()> landed)
    {
        m_shouldLand = std::move(shouldLand);
        m_landed = std::move(landed);
    }

    // Back to the start place, no passes counted.
    void Reset();
    // Flies on from where it is, a step every `interval` (also while flying:
    // the new pace takes over).
    void Fly(std::chrono::milliseconds interval);
    void Stop() { m_timer.stop(); }
    bool IsFlying() const { return m_timer.isActive(); }

    int GetX() const { return m_nX; }
    int GetPasses() const { return m_nPasses; }
    QRect Rect() const { return QRect(QPoint(m_nX, m_nTop), m_picture.size()); }
    // The envelope where it is, while it flies.
    void Paint(QPainter& painter) const;

  private:
    void Step();

    QWidget& m_canvas;
    const int m_nStartX;
    const int m_nLastX;
    const int m_nTop;
    int m_nX;
    int m_nPasses = 0;
    QImage m_picture;
    QTimer m_timer;
    std::function<bool()> m_shouldLand;
    std::function<void()> m_landed;
};
