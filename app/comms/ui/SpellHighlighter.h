#pragma once
// Underlines misspelt words with a red wavy line as the seller types, line by line, with
// the program's checker and user dictionary. Markup of a description is not underlined.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace gw {

class SpellChecker;

class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SpellHighlighter(QTextDocument* document, SpellChecker& checker, bool markup);
    // The misspelt ranges of one line as last drawn (tests, pictures).
    static QList<QTextLayout::FormatRange> underlined(const QTextDocument* document, int line);

protected:
    void highlightBlock(const QString& text) override;

private:
    SpellChecker& checker_;
    bool markup_;
    QTextCharFormat format_;
};

// Underlines the document's mistakes unless the UnderlineMisspelt setting is off or the
// word list cannot be read; the highlighter belongs to the document. nullptr when off.
SpellHighlighter* underlineMisspelt(QTextDocument* document, SpellChecker& checker, bool markup);

} // namespace gw
