#pragma once
// Screen 4: fetches the reader's mail with the receive worker while an
// envelope travels from the globe to the computer, then lists the reader's
// e-mails, the last written first, with each sender's picture and name, state
// and date. Reading one moves no row: the order is the letters' own dates.
// Mail that waits for an adult (model/HeldMail.h) is not among them. The bin
// button throws the chosen letter away (model/MailBin.h).
//
// Beside the list are the reader's friends by picture: choosing one lists only
// the letters with that friend, hers and the friend's, as a conversation: each
// row shows its letter's symbols, the friend's on the left under her picture's
// side, the reader's own on the right on a fill of their own (model/Conversation.h).
// The first picture, the pile of envelopes, lists all letters again. Large
// page buttons move the list a page, or to its top or bottom. Back from a
// letter returns to the same list at the same place.
//
// When the mail cannot be fetched, the child sees it at once: a cloud
// instead of the pile on the first picture, the letters already here listed
// as ever; the adult's messages get the words.

#include "mail/ReceiveWorker.h"
#include "widgets/EnvelopeFlight.h"
#include "widgets/Screen.h"

#include "model/Conversation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct CStores;
class CChoiceButton;
class CPictureButton;
class CPictureListBox;
class CUser;
class QLabel;

class CInboxScreen : public CScreen
{
    Q_OBJECT

  public:
    CInboxScreen(CStores& stores, CScreenHost& host, QWidget* parent);
    ~CInboxScreen() override;

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;
    QList<QWidget*> KeyboardOrder() const override;
    bool SayItem(QWidget* group, int item) override;
    void OnProgress(int code) override;

    // The time between two animation steps, kAnimationInterval unless set;
    // tests set 0 to run through a pass at once. A new value takes effect when
    // a fetch starts or ends.
    static constexpr int kAnimationInterval = 15;
    static void SetAnimationInterval(int milliseconds);
    // Tests make the time limits of the worker's connection small with this.
    void SetSocketLimits(platform::SocketLimits limits) { m_socketLimits = limits; }

    // Fetching: the worker runs or the envelope has not finished its pass.
    bool IsFetching() const { return m_flight.IsFlying() || m_bWorking; }
    int GetEnvelopeX() const { return m_flight.GetX(); }

    // Ends a fetch, as when the program ends (CReceiveWorker::Stop). Shows
    // no box; the stores are consistent afterwards.
    void StopFetching();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Finish();
    // The reader's letters, the last written first: all, or those with the chosen friend.
    void FillList();
    // A row for each letter with the chosen friend, with its symbols.
    void FillConversation(const CUser& reader, const CUser& friendUser);
    // The picture buttons of the reader's friends, after the one for all letters.
    void RebuildFriends();
    void ChooseFriend(std::optional<std::uint32_t> friendId);
    // The chosen friend's profile, if one is chosen and still there.
    const CUser* ChosenFriend() const;
    // Moves the list by `rows` (a page is the rows it shows), clamped to its ends.
    void ScrollBy(int rows);
    void UpdatePageButtons();
    // The rows just filled in, shown from the top, the page buttons set by them.
    void ShowNewRows();
    int RowsPerPage() const;
    // A letter as the list finds it again after a new fetch.
    struct LetterKey
    {
        std::uint32_t id = 0;
        bool sent = false;
    };
    static LetterKey KeyOf(const LetterRef& letter);
    int RowOf(const LetterKey& letter) const;
    void KeepPlace();
    void RestorePlace();
    void OnThrowAway();
    void OnSelChange();
    // The worker is through: its failures go to the adult's messages, its
    // other boxes are shown.
    void ShowBoxes();

    CStores& m_stores;
    CPictureListBox* m_listMail;
    CPictureButton* m_pBin; // shown while a received letter is chosen
    QWidget* m_pFriends;    // the friend buttons' panel
    CChoiceButton* m_pAllLetters;
    std::vector<CChoiceButton*> m_friendButtons;
    CChoiceButton* m_pPageTop;
    CChoiceButton* m_pPageUp;
    CChoiceButton* m_pPageDown;
    CChoiceButton* m_pPageBottom;
    std::optional<std::uint32_t> m_friendId; // the friend whose letters are listed; none: all
    std::vector<LetterRef> m_rows;           // the letter behind each row of the list
    // Where the list was when a letter was opened: whose letters, and its top row's.
    struct Place
    {
        std::optional<std::uint32_t> friendId;
        LetterKey top;
    };
    std::optional<Place> m_place;
    bool m_bRestore = false; // the next list is shown at m_place
    QLabel* m_pGlobe;
    QLabel* m_pLaptop;
    CEnvelopeFlight m_flight;
    bool m_bDone = false;
    bool m_bFetchFailed = false; // the mail could not be fetched: the adult was told
    bool m_bWorking = false;     // a worker was started and has not finished
    bool m_bStop = false;        // the fetch was stopped: nothing more is shown
    CReceiveWorker m_worker;
    platform::SocketLimits m_socketLimits;
};
