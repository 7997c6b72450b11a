#pragma once
// One spell-check run of a window: its texts in order, each checked word by word with the
// correction dialog at every unknown word, the corrected text written back into its field
// and the word being checked selected; then the completion message. Errors of the checker
// or of a field are reported and the run goes on with its next step.

#include "SpellChecker.h"

#include <functional>
#include <vector>

namespace gw {

struct SpellTarget {
    std::function<QString()> read;
    std::function<void(const QString& text)> write;
    std::function<void(int start, int length)> select;
    bool markup = false; // the text may hold HTML
};

struct SpellRunHooks {
    std::function<void()> showDialog;    // modal; leaves the user's decision with the checker
    std::function<void()> processEvents; // while the checker is still working
    std::function<void(const SpellError& error)> reportError;
    std::function<void()> complete;      // "Spell check complete."
};

void runSpellCheck(SpellChecker& checker, const std::vector<SpellTarget>& targets, const SpellRunHooks& hooks);

// Where the main window puts the dialog: a stored position beyond the screen (or before its
// start) becomes 0, each coordinate on its own.
struct DialogPlace {
    int left = 0;
    int top = 0;
};
DialogPlace placeOnScreen(int storedLeft, int storedTop, int screenWidth, int screenHeight);

// The error forms: "<number><description>" (main window, note window), or the description
// alone (Ad Studio).
enum class SpellErrorForm { NumberAndText, TextOnly };
QString spellErrorText(const SpellError& error, SpellErrorForm form);

inline constexpr const char* SpellCompleteText = "Spell check complete.";
inline constexpr const char* SpellCompleteCaption = "Completed";

} // namespace gw
