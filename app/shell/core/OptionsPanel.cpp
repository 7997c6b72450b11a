/*
 * Keeps one process-wide Options panel opener that a window library installs, so that code without
 * a window dependency can ask for the panel. When no opener is set, a request is silently ignored.
 */
#include "OptionsPanel.h"

#include <utility>

namespace gw {

namespace {
std::function<void(OptionsTab, bool)>& opener()
{
    // The function-local static is constructed on first use. It stays empty until
    // setOptionsPanelOpener() assigns to it.
    static std::function<void(OptionsTab, bool)> f;
    return f;
}
} // namespace

void openOptionsPanel(OptionsTab tab, bool modal)
{
    if (opener())
        opener()(tab, modal);
}

void setOptionsPanelOpener(std::function<void(OptionsTab, bool)> f)
{
    opener() = std::move(f);
}

bool hasOptionsPanelOpener()
{
    return static_cast<bool>(opener());
}

} // namespace gw
