#pragma once
// Screen 5: one received e-mail. The sender's picture and name on the left, an
// arrow, the reader's on the right, and below them the message's symbols as
// large pictures in message order. Leaving the screen marks the e-mail read.
// The letter's whole text is read aloud when the message opens, the symbols
// lighting up as their words are heard, and again with the loudspeaker
// button; a click on a symbol says its word again, a click on the sender's
// picture the sender's name. Photos and drawings that came with the letter
// are shown large beside the symbols.
// A letter from one of the reader's friends can be answered: the answer
// button leads straight to the compose screen with the sender as recipient.
// The bin button throws the letter away (into the bin) and returns to the inbox.
// One of the reader's own sent letters shows her on the left as its writer and
// the friend on the right, with neither the answer button nor the bin.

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
struct CMailPicture;
class QLabel;
class CPictureButton;
class QListWidget;
class QToolButton;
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
    QList<QWidget*> KeyboardOrder() const override;

    // Where the sender's and the reader's pictures go.
    QRect GetSenderRect() const { return m_rectSender; }
    QRect GetRecipientRect() const { return m_rectRecipient; }
    // Where a person's picture of `picture`'s size is drawn for the place: the
    // frame's inside, or the centred part of it that keeps the picture's shape.
    static QRect PictureRect(const QRect& place, const QSize& picture);
    // Where the letter's photos and drawings are shown, when it has any.
    static QRect LetterPhotoArea(bool wordsUnder);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    const CUser* FindPerson(const std::string& address) const;
    // The sender of the current e-mail when the reader may answer it: a
    // friend of the reader's, with an address; otherwise none.
    CUser* AnswerableSender() const;
    // Keeps the letter's read mark on file.
    void MarkRead(CEmail& email) const;
    // Says the words (Windows-1252) in the reader's language.
    void SayToReader(const std::vector<std::string>& words) const;
    void DrawPerson(class QPainter& painter, const CUser* person, const QImage& picture, QRect place) const;
    // The picture shown for a person (the unknown picture for nobody); null
    // when it cannot be read.
    QImage ReadPicture(const CUser* person) const;
    // Shows the letter's photos and drawings in `area`, the place split
    // evenly between them; a picture that cannot be decoded shows nothing.
    // Whether any is shown.
    bool ShowLetterPhotos(const std::vector<CMailPicture>& pictures, const QRect& area);
    // Reads the letter's words aloud, each symbol lit up as its word is heard.
    void SayLetter();
    void LightWord(int index);

    CStores& m_stores;
    QListWidget* m_listSymbols;
    CPictureButton* m_pAnswer;
    CPictureButton* m_pBin;
    bool m_bThrowing = false;   // the bin button was pressed: Next throws the letter away
    bool m_bAnswering = false;  // the answer button was pressed: Next leads to the compose screen
    bool m_bSentLetter = false; // the letter is one the reader sent (model/SentMail.h)
    // The pictures the list shows; they live in its memory, so it lives as long as the rows.
    std::unique_ptr<platform::CImageList> m_pImageList;
    QRect m_rectSender;
    QRect m_rectRecipient;
    // Read when the screen's e-mail is set, so that a repaint only draws.
    QImage m_senderPicture;
    QImage m_recipientPicture;
    std::optional<QFont> m_nameFont;
    std::optional<QFont> m_wordFont; // the words under the pictures
    // The letter read aloud: its words, and the symbol row each lights up (-1: none).
    QStringList m_letterWords;
    std::vector<int> m_rowOfWord;
    QToolButton* m_pHearAgain;
    std::vector<QLabel*> m_letterPhotos;
};
