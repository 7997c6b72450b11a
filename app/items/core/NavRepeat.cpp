#include "NavRepeat.h"

namespace gw {

NavRepeat::Tick NavRepeat::tick(int position, int total)
{
    Tick t;
    if (!flag_)
        counter_ = 0;
    t.intervalMs = counter_ > 3 ? FastMs : SlowMs;
    const bool can = held_ == NavDirection::Previous ? position > 1
                     : held_ == NavDirection::Next   ? total > position
                                                     : false;
    if (held_ == NavDirection::None) {
        // Let go away from the button: no click came to clear the flag.
        flag_ = false;
        return t;
    }
    if (can) {
        t.step = true;
        flag_ = true;
        if (counter_ < 32767)
            ++counter_;
    } else {
        // A button let go by the program gets no click from the user's release, so the
        // flag that click would clear is cleared here; otherwise the next click is lost.
        t.release = true;
        held_ = NavDirection::None;
        flag_ = false;
    }
    return t;
}

bool NavRepeat::click()
{
    held_ = NavDirection::None;
    if (flag_) {
        flag_ = false;
        return false;
    }
    return true;
}

} // namespace gw
