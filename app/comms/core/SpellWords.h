#pragma once
// Splits a text into the words a spelling checker looks at. Digits, web and mail addresses
// are never words; in a text that may hold HTML, tags (with their attribute values),
// comments, script and style bodies and character entities are skipped as well.

#include <QStringView>

#include <vector>

namespace gw {

struct WordSpan {
    int start = 0; // in UTF-16 units, counted from 0
    int length = 0;
};

// Where a markup scan stands at the end of a piece of text, so that the next piece (the next
// line of an editor) goes on from there. 0 is plain text.
using MarkupState = int;

std::vector<WordSpan> splitWords(QStringView text, bool markup, MarkupState start = 0,
                                 MarkupState* end = nullptr);

} // namespace gw
