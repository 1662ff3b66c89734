#pragma once
// Whether a click places and moves symbols on the compose screen, as the adult
// has set it, and the one filter against a shaking hand that the symbol list
// and the canvas share: a tap on either counts against the other.

#include "platform/settings/AccessSettings.h"
#include "widgets/TapFilter.h"

class CTapPlacing
{
  public:
    // `settings` are read at every tap: the adult may change them meanwhile.
    explicit CTapPlacing(const platform::CAccessSettings& settings) : m_settings(settings) {}

    bool IsOn() const { return m_settings.tapToPlace; }
    // A click, when tapping is on: false when it follows the last one too closely.
    bool Take() { return m_filter.Take(m_settings.tremorMs); }

  private:
    const platform::CAccessSettings& m_settings;
    CTapFilter m_filter;
};
