#pragma once
// Opening the Options panel from anywhere: a command that stops with "Missing Information"
// calls openOptionsPanel() with the tab that holds the missing setting. The panel's window
// library installs the opener; until then the call does nothing.

#include <functional>

namespace gw {

// The ten tabs of the panel, numbered as the panel counts them.
enum class OptionsTab {
    Connections = 1,
    Email,
    WebPageLocations,
    CustomLinks,
    AutomatedEntry,
    Proxies,
    ShippingPayment,
    InputDefaults,
    Counters,
    Misc,
};

// Shows the one panel on `tab` (bringing an open panel to the front); `modal` waits until
// the panel is closed.
void openOptionsPanel(OptionsTab tab, bool modal = false);
void setOptionsPanelOpener(std::function<void(OptionsTab tab, bool modal)> opener);
bool hasOptionsPanelOpener();

} // namespace gw
