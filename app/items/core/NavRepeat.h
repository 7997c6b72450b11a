#pragma once
// Auto-repeat of the held Prev and Next buttons, without a timer: the window feeds it the
// timer's ticks, the button presses and the clicks, and does what it answers.

#include <QtGlobal>

namespace gw {

enum class NavDirection { None, Previous, Next };

class NavRepeat {
public:
    static constexpr int SlowMs = 500;
    static constexpr int FastMs = 100;

    struct Tick {
        int intervalMs = SlowMs;
        bool step = false;    // run Previous/Next (the held direction)
        bool release = false; // the held button is let go: the end is reached
    };

    // A button is pressed down (held) or let go by the user.
    void press(NavDirection d) { held_ = d; }
    void releaseButton() { held_ = NavDirection::None; }
    NavDirection held() const { return held_; }

    // One timer tick with the counters as they are now.
    Tick tick(int position, int total);

    // The click that ends a press; true when the command must run (a short click). A click
    // after repeating only clears the flag, so a held button makes no extra step.
    bool click();

    bool repeating() const { return flag_; }
    qint16 counter() const { return counter_; }

private:
    NavDirection held_ = NavDirection::None;
    bool flag_ = false;
    qint16 counter_ = 0;
};

} // namespace gw
