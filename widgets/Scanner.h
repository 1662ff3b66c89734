#pragma once
// Scanning, for a child who works the program with one or two switches.
//
// The focus ring steps through the groups of the screen (a list, the
// categories, the symbols, the places, each button) and the switch picks one.
// A group of items (a list, the places) is then scanned item by item; a
// button acts at once. Each step says the item's word or name when speech is
// on and there is one, or ticks. Picking an item acts as Enter on it, the
// same path as the keys. After the last item comes one more step with the
// ring around the whole group: picking there goes back to the groups, and so
// does letting the items go round twice without a pick.
//
// With one switch the focus steps by itself at the adult's pace, timed by
// platform::SteadyMillis() (tests move a fake clock and call Poll). With two,
// one switch steps and the other picks, and nothing moves by itself.
//
// After a pick in a list the scan goes on at the next group (the child has
// chosen: next comes Next, or after a category its symbols); the symbols and
// the places keep the scan on their items (a message has several symbols, a
// symbol is moved with two picks on the places). There the step after a pick
// offers the way out at once, and the one after that goes on from the item
// after the one picked: a child need not wait through a long row to leave.
//
// The adult's buttons are never offered, but Tab and the pointer reach them.
// While the focus is on one of them (or on anything else the scan leaves
// out) the scan waits, for kAdultWaitMs after the adult's last key or press
// of the pointer; then it takes the focus back. A press of a switch in that
// time only brings the ring back to the scan, so that it never acts on
// something the ring was not shown on.

#include "platform/settings/AccessSettings.h"
#include "widgets/TapFilter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class CFocusRing;
class QWidget;

// A group that is not a list of the usual kind, or whose items stay scanned after a pick.
class CScanGroup
{
  public:
    virtual ~CScanGroup() = default;
    virtual int ScanItemCount() const = 0;
    // Puts the focus of the widget on the item, as the arrow keys would.
    virtual void ShowScanItem(int item) = 0;
    // After a pick the scan stays on the items (rather than going on to the next group).
    virtual bool ScanStaysAfterPick() const = 0;
};

class CScanner : public QObject
{
    Q_OBJECT

  public:
    // How often the timer looks at the clock (milliseconds).
    static constexpr int kPollInterval = 50;
    // Rounds of a group's items without a pick before the scan goes back to the groups.
    static constexpr int kRoundsInGroup = 2;
    // How long the scan leaves the focus where the adult's keys or pointer put it (milliseconds).
    static constexpr int kAdultWaitMs = 5000;

    enum class Level
    {
        Groups,
        Items,
    };

    struct Hooks
    {
        // The groups of the current screen, in order (enabled and shown).
        std::function<QList<QWidget*>()> groups;
        // Says item `item` of a group; false when it has nothing to say.
        std::function<bool(QWidget* group, int item)> say;
        // The short sound of a step with nothing said.
        std::function<void()> tick;
    };

    // `settings` are the window's, read at every step: the adult may change them.
    CScanner(QWidget* window, CFocusRing& ring, const platform::CAccessSettings& settings, Hooks hooks);
    ~CScanner() override;

    // Scanning is on in the settings in use.
    bool IsOn() const;

    // A new screen, or the focus lost what it was on: the scan starts again
    // on the groups, at the focus.
    void Restart();
    // Steps when the pace has passed since the last step or pick (one switch).
    void Poll();

    Level GetLevel() const { return m_level; }
    QWidget* GetGroup() const { return m_pGroup; }
    // The item in focus; the count of the group's items on the step that leads back out.
    int GetItem() const { return m_nItem; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Step();
    void Pick();
    // What a press of a switch does: pick, step (two switches), or nothing.
    enum class Press
    {
        None,
        Pick,
        Step,
    };
    Press KeyPress(int key) const;
    Press MousePress(Qt::MouseButton button) const;
    // `away`: the ring was on something the scan does not offer.
    bool TakePress(Press press, bool away);
    void Activate(bool on);
    QList<QWidget*> Groups() const;
    // The number of items in a group; none for a single control such as a button.
    static std::optional<int> ItemCount(QWidget* widget);
    void ToGroup(QWidget* group);
    void ShowItem();
    void Announce(QWidget* group, int item);
    void ActOn(QWidget* widget);
    void NextStepFromNow();
    // The group still offered, or the scan moves to the focus or the first group.
    bool Sync();
    // The focus is on something the scan does not offer (an adult's button).
    bool FocusOutsideGroups() const;
    // A key or pointer press that is no switch came less than kAdultWaitMs ago.
    bool AdultAtWork() const;
    // Back on the group the scan was on, as it was offered.
    void TakeFocusBack();

    QPointer<QWidget> m_pWindow;
    CFocusRing& m_ring;
    const platform::CAccessSettings& m_settings;
    Hooks m_hooks;
    QTimer m_timer;
    bool m_bActive = false; // scanning was on at the last look
    Level m_level = Level::Groups;
    QPointer<QWidget> m_pGroup;
    int m_nItem = 0;
    int m_nRounds = 0;        // rounds of the items without a pick
    bool m_bOfferOut = false; // a pick in a group that keeps the scan: the way out comes next
    int m_nResumeAt = -1;     // and after it, this item
    std::int64_t m_nextStep = 0;
    int m_nRestarts = 0;
    bool m_bActing = false;                     // the scan hands Enter to a widget
    std::optional<std::int64_t> m_adultInputAt; // the last key or pointer press that is no switch
    bool m_bAway = false;                       // the focus was outside the groups at the last look
    QList<int> m_swallowedKeys;                 // switch keys down, whose release is kept from the widgets
    CTapFilter m_filter;
};
