#pragma once
// An address's mail settings looked up for a dialog (mail/SettingsDiscovery.h)
// on a thread of its own, so that the dialog stays responsive; the result is
// handed to the window thread. A new lookup, or the owner going, stops the
// one under way, and nothing of it is shown.

#include "mail/SettingsDiscovery.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace users
{

class CSettingsLookup : public QObject
{
    Q_OBJECT

  public:
    // The provider list and its domains from the shipped folder.
    CSettingsLookup(const std::string& shippedFolder, QObject* parent);
    ~CSettingsLookup() override;
    CSettingsLookup(const CSettingsLookup&) = delete;
    CSettingsLookup& operator=(const CSettingsLookup&) = delete;

    // Looks `address` up; `found` is called on the window thread when done.
    void Start(const std::string& address, std::function<void(const DiscoveredSettings&)> found);
    void Stop();
    bool IsRunning() const { return m_running; }

  private:
    DiscoveryOptions m_options;
    std::thread m_thread;
    std::shared_ptr<bool> m_current; // the lookup whose result is still wanted
    bool m_running = false;
};

// The line a dialog shows while a lookup runs.
inline constexpr char kLookingUpText[] = "Leter etter innstillingene for adressen ...";

} // namespace users
