/*
 * Reads the keyboard's lock indicators from the X display through XKB and keeps the low three
 * bits. It sets *known only when a display answers; otherwise it returns 0.
 */
#include "LockKeys.h"

#ifdef GW_HAVE_X11
#include <QGuiApplication>
#include <X11/XKBlib.h>
#endif

namespace gw {

int lockKeyIndicators(bool* known)
{
    *known = false;
#ifdef GW_HAVE_X11
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        unsigned int state = 0;
        if (Display* d = x11->display(); d && XkbGetIndicatorState(d, XkbUseCoreKbd, &state) == Success) {
            *known = true;
            return static_cast<int>(state & 7u);
        }
    }
#endif
    return 0;
}

} // namespace gw
