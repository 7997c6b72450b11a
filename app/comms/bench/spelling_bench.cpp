// How long checking a 10,000-character description takes: the word splitter alone, the
// checker's first look (every word new to its cache), later looks (as while typing), and the
// editor's underlining of the whole text and of one line after a keystroke. Target: under
// 20 ms for the whole description.

#include "SpellChecker.h"
#include "SpellHighlighter.h"
#include "SpellWords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <vector>

namespace {

// A listing-like text: sentences of common and trade words, some misspelt, with markup.
QString description(int size)
{
    static const char* words[] = {
        "the", "antique", "brass", "lamp", "with", "original", "shade", "in", "excellent", "condition",
        "shipping", "insurance", "buyer", "pays", "payment", "within", "days", "auction", "ends", "reserve",
        "mahogany", "drawer", "hand", "painted", "porcelain", "vase", "signed", "by", "artist", "circa",
        "wonderful", "patina", "minor", "scratches", "see", "photos", "for", "details", "please", "ask",
        "questions", "before", "bidding", "international", "bidders", "welcome", "guaranteed", "authentic",
        "Victorian", "sterling", "silver", "teapot", "hallmarked", "weighs", "approximately", "ounces",
        "recieve", "verry", "beautifull", "conditon", "shiping", "guarenteed", "collectable", "vintage",
        "carefully", "packed", "double", "boxed", "tracking", "number", "provided", "thank", "you", "looking",
    };
    const int count = int(sizeof words / sizeof *words);
    QRandomGenerator rng(20);
    QString t;
    int sentence = 0;
    while (t.size() < size) {
        if (sentence % 5 == 0)
            t += QStringLiteral("<p><font face=\"Georgia\" color=\"#801818\">");
        const int n = 6 + int(rng.bounded(10));
        for (int i = 0; i < n; ++i) {
            QString w = QString::fromLatin1(words[rng.bounded(count)]);
            if (i == 0)
                w[0] = w[0].toUpper();
            t += (i ? QStringLiteral(" ") : QString()) + w;
        }
        t += sentence % 3 == 0 ? QStringLiteral(" &amp; more.") : QStringLiteral(".");
        if (sentence % 5 == 4)
            t += QStringLiteral("</font></p>\n");
        else
            t += QLatin1Char(' ');
        ++sentence;
    }
    return t.left(size);
}

template <typename F>
double medianMs(int rounds, F&& f)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString text = description(10000);
    const QString dict = dir.filePath(QStringLiteral("GW2CDict.vtc"));

    int words = 0;
    const double split = medianMs(50, [&] { words = int(gw::splitWords(text, true).size()); });
    std::size_t unknown = 0;
    // Opening the word list happens once per program run (at the first check or underline).
    QElapsedTimer opening;
    opening.start();
    std::vector<std::unique_ptr<gw::SpellChecker>> fresh;
    for (int i = 0; i < 5; ++i)
        fresh.push_back(std::make_unique<gw::SpellChecker>(dict));
    const double load = double(opening.nsecsElapsed()) / 1e6 / 5;
    int next = 0;
    const double cold = medianMs(5, [&] { unknown = fresh[next++]->misspellings(text, true).size(); });
    // The worst case: every word different and unknown (random letters).
    QString noise;
    QRandomGenerator rng(7);
    while (noise.size() < 10000) {
        const int len = 3 + int(rng.bounded(7));
        for (int i = 0; i < len; ++i)
            noise += QChar(u'a' + int(rng.bounded(26)));
        noise += QLatin1Char(' ');
    }
    noise.truncate(10000);
    for (int i = 0; i < 3; ++i)
        fresh.push_back(std::make_unique<gw::SpellChecker>(dict));
    std::size_t noiseUnknown = 0;
    const double worst = medianMs(3, [&] { noiseUnknown = fresh[next++]->misspellings(noise, false).size(); });
    gw::SpellChecker checker(dict);
    checker.misspellings(text, true);
    const double warm = medianMs(50, [&] { unknown = checker.misspellings(text, true).size(); });

    QPlainTextEdit editor;
    editor.setPlainText(text);
    auto* h = gw::underlineMisspelt(editor.document(), checker, true);
    if (!h) {
        std::fprintf(stderr, "underlining is off or the word list is missing\n");
        return 1;
    }
    const double whole = medianMs(20, [&] { h->rehighlight(); });
    const double keystroke = medianMs(50, [&] {
        QTextCursor c(editor.document()->findBlockByNumber(editor.document()->blockCount() / 2));
        c.movePosition(QTextCursor::EndOfBlock);
        c.insertText(QStringLiteral("x"));
        c.deletePreviousChar();
    });

    std::printf("description: %d characters, %d words, %zu unknown\n", int(text.size()), words, unknown);
    std::printf("word splitter alone:                  %8.3f ms\n", split);
    std::printf("opening the word list (once a run):    %8.3f ms\n", load);
    std::printf("first check (every word new):          %8.3f ms\n", cold);
    std::printf("worst case, %zu distinct unknown words: %8.3f ms\n", noiseUnknown, worst);
    std::printf("later check (as while typing):         %8.3f ms (%.1fx faster than the first)\n", warm,
                cold / std::max(warm, 1e-6));
    std::printf("underlining the whole description:     %8.3f ms\n", whole);
    std::printf("a keystroke (two edits of one line):   %8.3f ms\n", keystroke);
    std::printf("target under 20 ms for the description (first, later, underlined): %s\n",
                cold < 20 && warm < 20 && whole < 20 ? "met" : "NOT met");
    std::printf("worst case of random letters under 20 ms: %s\n", worst < 20 ? "yes" : "no");
    return 0;
}
