#pragma once
// The keyboard's lock indicators as the display reports them. Kept apart: the X headers
// define names that clash with Qt's.

namespace gw {

// Bit 0 Caps Lock, bit 1 Num Lock, bit 2 Scroll Lock; *known is false without an X display.
int lockKeyIndicators(bool* known);

} // namespace gw
