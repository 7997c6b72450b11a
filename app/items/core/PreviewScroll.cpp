#include "PreviewScroll.h"

#include <algorithm>
#include <cmath>

namespace gw {

PreviewScroll PreviewScroll::compute(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight)
{
    PreviewScroll s;
    auto axis = [&s](int picture, int frame, int& range, int& value, bool& visible) {
        range = picture - frame;
        if (range > MaxRange) {
            range = MaxRange;
            s.tooLarge = true;
        }
        visible = picture > frame;
        // A smaller picture has nothing to scroll; the bar is hidden and its range empty.
        range = std::max(0, range);
        value = static_cast<int>(std::nearbyint(range / 2.0)); // half to even
    };
    axis(pictureWidth, frameWidth, s.hRange, s.hValue, s.hVisible);
    axis(pictureHeight, frameHeight, s.vRange, s.vValue, s.vVisible);
    return s;
}

} // namespace gw
