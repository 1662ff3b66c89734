#pragma once
// The child's sign that letters wait for her: an envelope with the number
// of letters in a red circle on its corner, at the right end of a list row
// (her own row on the start screen, "Lese e-post" on the task screen). It
// hides while nothing waits, and takes no clicks: the row under it gets them.

#include <QImage>
#include <QWidget>

class QLabel;
class QListWidget;

class CNewMailMark : public QWidget
{
    Q_OBJECT

  public:
    // Counts above this show as this number and a plus.
    static constexpr int kLargestShownCount = 99;

    explicit CNewMailMark(QWidget* parent);

    // The mark on row `row` of `list`, made there the first time and named
    // `objectName`. It moves with its row and goes with it.
    static CNewMailMark* OnRow(QListWidget& list, int row, const QString& objectName);

    // Shows `count` on the envelope; hidden at 0.
    void SetCount(int count);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Where the envelope goes: at the right end, in the middle of the height.
    QRect EnvelopeRect() const;

    QImage m_envelope;
    QLabel* m_pCount;
};
