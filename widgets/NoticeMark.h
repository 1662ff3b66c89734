#pragma once
// A small orange dot on a button, for the adult: something needs a look.
// It takes no clicks; the button under it gets them.

#include <QColor>
#include <QWidget>

inline const QColor kNoticeOrange(245, 150, 20);

class CNoticeMark : public QWidget
{
    Q_OBJECT

  public:
    explicit CNoticeMark(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};
