/*
 * Underlines each word the checker does not know with a red wave, one text block at a time. For
 * markup text, the state splitWords reaches at a block's end is stored as that block's state and
 * used as the next block's start, so markup that spans lines carries over. The checker's
 * wordsChanged signal redraws the whole document.
 */
#include "SpellHighlighter.h"

#include "SpellChecker.h"
#include "core/SettingKeys.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace gw {

SpellHighlighter::SpellHighlighter(QTextDocument* document, SpellChecker& checker, bool markup)
    : QSyntaxHighlighter(document)
    , checker_(checker)
    , markup_(markup)
{
    format_.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format_.setUnderlineColor(Qt::red);
    connect(&checker, &SpellChecker::wordsChanged, this, &QSyntaxHighlighter::rehighlight);
}

void SpellHighlighter::highlightBlock(const QString& text)
{
    MarkupState end = 0;
    // previousBlockState() is -1 for the first block or when no state has been set yet, so it is
    // clamped to 0. Non-markup text always starts at 0.
    const MarkupState start = markup_ ? qMax(0, previousBlockState()) : 0;
    for (const WordSpan& w : splitWords(text, markup_, start, &end)) {
        if (!checker_.isKnown(text.mid(w.start, w.length)))
            setFormat(w.start, w.length, format_);
    }
    setCurrentBlockState(end);
}

// Reads the wave-underlined ranges back from the block's layout, so the result is only what
// highlightBlock last drew. A line with no block or no layout gives an empty list.
QList<QTextLayout::FormatRange> SpellHighlighter::underlined(const QTextDocument* document, int line)
{
    QList<QTextLayout::FormatRange> out;
    const QTextBlock block = document->findBlockByNumber(line);
    if (!block.isValid() || !block.layout())
        return out;
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            out.append(r);
    }
    return out;
}

SpellHighlighter* underlineMisspelt(QTextDocument* document, SpellChecker& checker, bool markup)
{
    // A missing UnderlineMisspelt setting counts as on.
    if (!document || !checker.ready() || !readFlag(keys::UnderlineMisspelt).value_or(true))
        return nullptr;
    return new SpellHighlighter(document, checker, markup);
}

} // namespace gw
