#pragma once
// The picture preview's scroll arithmetic, in twips: ranges capped at 32000, which bars
// show, and where they start.

namespace gw {

struct PreviewScroll {
    static constexpr int MaxRange = 32000;

    int hRange = 0, vRange = 0; // scroll bar maxima (minimum 0)
    int hValue = 0, vValue = 0; // both bars start in the middle
    bool hVisible = false, vVisible = false;
    bool tooLarge = false;      // at least one direction was capped: one message

    static PreviewScroll compute(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight);
};

// The picture's left (or top) edge for a scroll value: minus the value.
inline int previewOffset(int scrollValue) { return -scrollValue; }

} // namespace gw
