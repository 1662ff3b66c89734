#include "users/SettingsLookup.h"

#include "mail/MailProviders.h"

#include <QMetaObject>

namespace users
{

CSettingsLookup::CSettingsLookup(const std::string& shippedFolder, QObject* parent) : QObject(parent)
{
    m_options.providers = LoadMailProviders(shippedFolder + kMailProvidersFile).providers;
    m_options.providerDomains = LoadMailDomains(shippedFolder + kMailDomainsFile);
    m_options.sharedDatabase = SharedDatabaseAddress();
}

CSettingsLookup::~CSettingsLookup()
{
    Stop();
}

void CSettingsLookup::Stop()
{
    if (m_current)
        *m_current = false;
    m_options.stop.RequestStop();
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
}

void CSettingsLookup::Start(const std::string& address, std::function<void(const DiscoveredSettings&)> found)
{
    Stop();
    m_options.stop = platform::StopToken::Create();
    auto wanted = std::make_shared<bool>(true);
    m_current = wanted;
    m_running = true;
    m_thread = std::thread(
        [this, address, options = m_options, wanted, found = std::move(found)]
        {
            DiscoveredSettings settings = DiscoverMailSettings(address, options);
            QMetaObject::invokeMethod(
                this,
                [this, wanted, found, settings = std::move(settings)]
                {
                    // Only the window thread reads and clears `wanted`.
                    if (!*wanted)
                        return;
                    m_running = false;
                    found(settings);
                },
                Qt::QueuedConnection);
        });
}

} // namespace users
