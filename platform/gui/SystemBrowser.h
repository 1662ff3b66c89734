#pragma once
// The adult's own web browser, opened at an address (xdg-open): where a mail
// provider's sign-in page is shown. Tests put their own opener in its place
// and play the browser's part themselves.

#include <QString>

#include <functional>

namespace platform
{

using BrowserOpener = std::function<bool(const QString& url)>;

// Opens `url` in the system's browser; false when it could not be started.
bool OpenInBrowser(const QString& url);

// While it lives, OpenInBrowser calls `opener` instead. For tests.
class BrowserOpenerOverride
{
  public:
    explicit BrowserOpenerOverride(BrowserOpener opener);
    ~BrowserOpenerOverride();
    BrowserOpenerOverride(const BrowserOpenerOverride&) = delete;
    BrowserOpenerOverride& operator=(const BrowserOpenerOverride&) = delete;

  private:
    BrowserOpener m_before;
};

} // namespace platform
