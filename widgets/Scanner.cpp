#include "widgets/Scanner.h"

#include "platform/Clock.h"
#include "platform/gui/Speech.h"
#include "platform/settings/AccessSettings.h"
#include "widgets/FocusRing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace
{

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

CScanner::CScanner(QWidget* window, CFocusRing& ring, const platform::CAccessSettings& settings, Hooks hooks)
    : QObject(window), m_pWindow(window), m_ring(ring), m_settings(settings), m_hooks(std::move(hooks))
{
    qApp->installEventFilter(this);
    connect(&m_timer, &QTimer::timeout, this, &CScanner::Poll);
    m_timer.start(kPollInterval);
}

CScanner::~CScanner()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

bool CScanner::IsOn() const
{
    return m_settings.scanning;
}

void CScanner::Activate(bool on)
{
    if (on == m_bActive)
        return;
    m_bActive = on;
    m_ring.SetScanning(on);
    if (on)
        Restart();
}

QList<QWidget*> CScanner::Groups() const
{
    QList<QWidget*> groups;
    if (!m_hooks.groups)
        return groups;
    for (QWidget* widget : m_hooks.groups())
    {
        // A list with nothing in it has nothing to pick.
        const std::optional<int> count = ItemCount(widget);
        if (!count || *count > 0)
            groups << widget;
    }
    return groups;
}

std::optional<int> CScanner::ItemCount(QWidget* widget)
{
    if (const auto* group = dynamic_cast<const CScanGroup*>(widget))
        return group->ScanItemCount();
    if (const auto* view = qobject_cast<QAbstractItemView*>(widget))
        return view->model() != nullptr ? view->model()->rowCount(view->rootIndex()) : 0;
    return std::nullopt;
}

void CScanner::Restart()
{
    ++m_nRestarts;
    if (!m_bActive)
        return;
    m_level = Level::Groups;
    m_pGroup = nullptr;
    Sync();
    NextStepFromNow();
}

bool CScanner::Sync()
{
    const QList<QWidget*> groups = Groups();
    QWidget* focus = m_pWindow != nullptr ? m_pWindow->focusWidget() : nullptr;
    // The keys, or the screen, may have moved the focus to another group.
    if (focus != nullptr && focus != m_pGroup && groups.contains(focus))
    {
        m_level = Level::Groups;
        m_pGroup = focus;
    }
    if (m_pGroup == nullptr || !groups.contains(m_pGroup.data()))
    {
        m_level = Level::Groups;
        m_pGroup = groups.isEmpty() ? nullptr : groups.front();
    }
    if (m_pGroup == nullptr)
        return false;
    if (m_level == Level::Items)
    {
        const int count = ItemCount(m_pGroup).value_or(0);
        m_nItem = std::clamp(m_nItem, 0, count);
    }
    m_ring.SetWhole(m_level == Level::Groups || m_nItem == ItemCount(m_pGroup).value_or(0));
    if (m_pWindow->focusWidget() != m_pGroup)
        m_pGroup->setFocus(Qt::OtherFocusReason);
    m_ring.Follow();
    return true;
}

void CScanner::NextStepFromNow()
{
    m_nextStep = platform::SteadyMillis() + m_settings.paceMs;
}

void CScanner::Poll()
{
    Activate(IsOn());
    if (!m_bActive || m_pWindow == nullptr)
        return;
    // Nothing moves under a message box or the adult's dialogs, nor while the window is away.
    QWidget* modal = QApplication::activeModalWidget();
    if ((modal != nullptr && modal != m_pWindow) || !m_pWindow->isVisible() || m_bActing)
    {
        NextStepFromNow();
        return;
    }
    m_bAway = FocusOutsideGroups();
    if (m_bAway)
    {
        if (AdultAtWork())
            NextStepFromNow();
        else
            TakeFocusBack();
        return;
    }
    if (m_settings.switches == 1 && platform::SteadyMillis() >= m_nextStep)
        Step();
}

bool CScanner::FocusOutsideGroups() const
{
    QWidget* focus = m_pWindow != nullptr ? m_pWindow->focusWidget() : nullptr;
    return focus != nullptr && !Groups().contains(focus);
}

bool CScanner::AdultAtWork() const
{
    return m_adultInputAt && platform::SteadyMillis() - *m_adultInputAt < kAdultWaitMs;
}

void CScanner::TakeFocusBack()
{
    m_adultInputAt.reset();
    m_bAway = false;
    // On where the scan was, shown a whole pace before it steps on.
    Sync();
    NextStepFromNow();
}

void CScanner::ToGroup(QWidget* group)
{
    m_level = Level::Groups;
    m_bOfferOut = false;
    m_nResumeAt = -1;
    m_pGroup = group;
    m_ring.SetWhole(true);
    group->setFocus(Qt::OtherFocusReason);
    m_ring.Follow();
}

void CScanner::Step()
{
    NextStepFromNow();
    if (!Sync())
        return;
    if (m_level == Level::Groups)
    {
        const QList<QWidget*> groups = Groups();
        const qsizetype at = groups.indexOf(m_pGroup.data());
        ToGroup(groups[(at + 1) % groups.size()]);
        Announce(m_pGroup, -1);
        return;
    }
    const int count = ItemCount(m_pGroup).value_or(0);
    if (m_bOfferOut)
    {
        m_bOfferOut = false;
        m_nItem = count;
        ShowItem();
        return;
    }
    if (m_nItem >= count && m_nResumeAt > 0 && m_nResumeAt < count)
        m_nItem = m_nResumeAt; // the way out was offered after a pick: on from the item after it
    else
        m_nItem = (m_nItem + 1) % (count + 1);
    m_nResumeAt = -1;
    if (m_nItem == 0 && ++m_nRounds >= kRoundsInGroup)
    {
        ToGroup(m_pGroup);
        Announce(m_pGroup, -1);
        return;
    }
    ShowItem();
}

void CScanner::ShowItem()
{
    const int count = ItemCount(m_pGroup).value_or(0);
    // The step after the last item: the ring around the group, the way back out.
    m_ring.SetWhole(m_nItem >= count);
    if (m_nItem < count)
    {
        if (auto* group = dynamic_cast<CScanGroup*>(m_pGroup.data()))
            group->ShowScanItem(m_nItem);
        else if (auto* view = qobject_cast<QAbstractItemView*>(m_pGroup.data()))
        {
            const QModelIndex index = view->model()->index(m_nItem, 0, view->rootIndex());
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            view->scrollTo(index);
        }
    }
    m_ring.Follow();
    Announce(m_pGroup, m_nItem < count ? m_nItem : -1);
}

void CScanner::Announce(QWidget* group, int item)
{
    if (item >= 0 && platform::GetSpeechSettings().enabled && m_hooks.say && m_hooks.say(group, item))
        return;
    platform::StopSpeaking();
    if (m_hooks.tick)
        m_hooks.tick();
}

void CScanner::ActOn(QWidget* widget)
{
    // Enter is a click on every control of the child's screens.
    m_bActing = true;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    m_bActing = false;
}

void CScanner::Pick()
{
    NextStepFromNow();
    if (!Sync())
        return;
    QWidget* group = m_pGroup;
    const int restarts = m_nRestarts;
    const std::optional<int> count = ItemCount(group);
    if (m_level == Level::Groups)
    {
        if (!count)
        {
            ActOn(group); // a button: Next leads to another screen, which starts the scan again
            if (restarts == m_nRestarts)
                Sync();
            return;
        }
        m_level = Level::Items;
        m_nItem = 0;
        m_nRounds = 0;
        m_nResumeAt = -1;
        m_bOfferOut = false;
        ShowItem();
        return;
    }
    if (m_nItem >= *count)
    {
        ToGroup(group);
        Announce(group, -1);
        return;
    }
    ActOn(group);
    if (restarts != m_nRestarts || m_pGroup != group)
        return;
    const auto* stays = dynamic_cast<const CScanGroup*>(group);
    if (stays != nullptr && stays->ScanStaysAfterPick())
    {
        // The next step offers the way out, the one after goes on from the next item.
        m_nRounds = 0;
        m_nResumeAt = m_nItem + 1;
        m_bOfferOut = true;
        m_ring.Follow();
        return;
    }
    // A choice is made: on to the next group (Next, once the choice has turned it on).
    const QList<QWidget*> groups = Groups();
    const qsizetype at = groups.indexOf(group);
    if (at >= 0)
        ToGroup(groups[(at + 1) % groups.size()]);
    else
        Sync();
}

CScanner::Press CScanner::KeyPress(int key) const
{
    const platform::CAccessSettings& settings = m_settings;
    const bool space = key == Qt::Key_Space;
    if (!space && !IsEnter(key))
        return Press::None;
    switch (settings.pick)
    {
    case platform::ScanSwitch::Space:
        return space ? Press::Pick : settings.switches == 2 ? Press::Step : Press::None;
    case platform::ScanSwitch::Enter:
        return !space ? Press::Pick : settings.switches == 2 ? Press::Step : Press::None;
    case platform::ScanSwitch::Mouse:
        break;
    }
    return Press::None;
}

CScanner::Press CScanner::MousePress(Qt::MouseButton button) const
{
    const platform::CAccessSettings& settings = m_settings;
    if (settings.pick != platform::ScanSwitch::Mouse)
        return Press::None;
    // With two switches the right button steps; any other button picks.
    if (settings.switches == 2 && button == Qt::RightButton)
        return Press::Step;
    return Press::Pick;
}

bool CScanner::TakePress(Press press, bool away)
{
    if (press == Press::None)
        return false;
    // A shaking hand presses twice where it meant once.
    if (!m_filter.Take(m_settings.tremorMs))
        return true;
    // The ring is on something the scan does not offer: the switch only brings it back.
    if (away)
    {
        TakeFocusBack();
        return true;
    }
    if (press == Press::Pick)
        Pick();
    else
        Step();
    return true;
}

bool CScanner::eventFilter(QObject* watched, QEvent* event)
{
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (m_bActing || widget == nullptr || m_pWindow == nullptr || widget->window() != m_pWindow)
        return false;
    switch (event->type())
    {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyRelease)
        {
            if (key->isAutoRepeat())
                return m_swallowedKeys.contains(key->key());
            return m_swallowedKeys.removeOne(key->key());
        }
        Activate(IsOn());
        if (!m_bActive)
            return false;
        const Press press = KeyPress(key->key());
        if (press == Press::None)
        {
            // The adult's keys: the scan follows them, or waits where they lead.
            m_adultInputAt = platform::SteadyMillis();
            return false;
        }
        if (!key->isAutoRepeat())
        {
            m_swallowedKeys << key->key();
            TakePress(press, FocusOutsideGroups());
        }
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    {
        Activate(IsOn());
        if (!m_bActive)
            return false;
        const Press press = MousePress(static_cast<QMouseEvent*>(event)->button());
        if (press == Press::None)
        {
            if (event->type() != QEvent::MouseButtonRelease)
                m_adultInputAt = platform::SteadyMillis();
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            return true;
        // The press has already given the focus to what is under the pointer:
        // the switch acts where the ring is, wherever the pointer happens to be.
        // Where the ring was is known from the last look of the timer.
        const bool away = m_bAway;
        if (m_pGroup != nullptr && m_pGroup->isVisible() && m_pGroup->isEnabled())
            m_pGroup->setFocus(Qt::OtherFocusReason);
        TakePress(press, away);
        return true;
    }
    default:
        return false;
    }
}
