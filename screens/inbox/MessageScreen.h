#pragma once
// Screen 5: one received e-mail. The sender's picture and name on the left, an
// arrow, the reader's on the right, and below them the message's symbols as
// large pictures in message order. Leaving the screen marks the e-mail read.
// The words are read aloud when the message opens; a click on a symbol says
// its word again, a click on the sender's picture the sender's name.

#include "widgets/Screen.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CStores;
class CEmail;
class CUser;
class QListWidget;
namespace platform
{
class CImageList;
}

class CMessageScreen : public CScreen
{
    Q_OBJECT

  public:
    CMessageScreen(CStores& stores, CScreenHost& host, QWidget* parent);
    ~CMessageScreen() override;

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;

    QString GetBodyText() const { return m_strBodyText; }
    // Where the sender's and the reader's pictures go.
    QRect GetSenderRect() const { return m_rectSender; }
    QRect GetRecipientRect() const { return m_rectRecipient; }
    // Where a person's picture of `picture`'s size is drawn for the place: the
    // frame's inside, or the centred part of it that keeps the picture's shape.
    static QRect PictureRect(const QRect& place, const QSize& picture);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    const CUser* FindPerson(const std::string& address) const;
    // Says the words (Windows-1252) in the reader's language.
    void SayToReader(const std::vector<std::string>& words) const;
    void DrawPerson(class QPainter& painter, const CUser* person, const QImage& picture, QRect place) const;
    // The picture shown for a person (the unknown picture for nobody); null
    // when it cannot be read.
    QImage ReadPicture(const CUser* person) const;

    CStores& m_stores;
    QListWidget* m_listSymbols;
    // The pictures the list shows; they live in its memory, so it lives as long as the rows.
    std::unique_ptr<platform::CImageList> m_pImageList;
    QString m_strBodyText;
    QRect m_rectSender;
    QRect m_rectRecipient;
    // Read when the screen's e-mail is set, so that a repaint only draws.
    QImage m_senderPicture;
    QImage m_recipientPicture;
    std::optional<QFont> m_nameFont;
    std::optional<QFont> m_wordFont; // the words under the pictures
};
