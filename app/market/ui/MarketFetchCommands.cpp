/*
 * Sends every page fetch through the loading window, owned by this main window while it exists,
 * and hooks the counters command.
 */
#include "MarketFetchCommands.h"

#include "Counters.h"
#include "ItemsWindow.h"
#include "LoadWebPageWindow.h"

#include <QPointer>

namespace gw {

void connectMarketFetchCommands(ItemsWindow& w)
{
    // QPointer turns null once the window is destroyed, so a later fetch opens an unowned window.
    QPointer<ItemsWindow> owner(&w);
    installLoadWebPageWindow([owner]() -> QWidget* { return owner.data(); });
    w.hooks().viewCounters = [] { ViewCounters(); };
}

} // namespace gw
