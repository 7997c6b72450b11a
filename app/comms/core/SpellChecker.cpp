/*
 * Wraps a Hunspell instance loaded from an .aff/.dic pair plus the user dictionary's words, and
 * answers word tests through a cache. A text check is a resumable scan. checkText resets the
 * per-text state. scan walks word spans from position_ and stops at an unknown word or after
 * budget_ words. The decision methods move position_ and set the state, and continueCheck resumes.
 */
#include "SpellChecker.h"

#include "core/ProgramValues.h"

#include <QFile>

#include <hunspell.hxx>

#include <algorithm>

namespace gw {

namespace {

QString defaultDictionaryBase()
{
    const QByteArray env = qgetenv("GW_HUNSPELL_DICT");
    return env.isEmpty() ? QStringLiteral("/usr/share/hunspell/en_US") : QString::fromLocal8Bit(env);
}

// Typographic apostrophes are looked up as the word list writes them.
QString normalized(const QString& word)
{
    QString w = word;
    w.replace(QChar(0x2019), u'\'');
    return w;
}

// Longer words are not in any list, and asking for suggestions on them takes long.
constexpr int LongestSuggested = 64;

} // namespace

SpellChecker::SpellChecker(const QString& userDictionary, const QString& dictionaryBase, QObject* parent)
    : QObject(parent)
    , user_(userDictionary)
{
    const QString base = dictionaryBase.isEmpty() ? defaultDictionaryBase() : dictionaryBase;
    const QString aff = base + QStringLiteral(".aff");
    const QString dic = base + QStringLiteral(".dic");
    // Both files are checked first. When one is missing, hunspell_ stays null, so every later
    // check throws this error 53.
    for (const QString& f : {aff, dic}) {
        if (!QFile::exists(f)) {
            loadError_ = SpellError(53, QStringLiteral("File not found: ") + f);
            return;
        }
    }
    hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    UserDictionaryError error;
    if (!user_.load(&error)) {
        // The word list still works; the seller's own words are missing until it is readable.
        loadError_ = SpellError(error.number, error.description);
    }
    // The words go into the loaded Hunspell for the life of this object.
    for (const QString& w : user_.words())
        hunspell_->add(w.toStdString());
}

SpellChecker::~SpellChecker() = default;

void SpellChecker::requireReady() const
{
    if (!hunspell_)
        throw loadError_;
}

bool SpellChecker::isKnown(const QString& word)
{
    requireReady();
    // The cache is keyed by the word as given, before the apostrophe is normalized.
    const auto hit = known_.constFind(word);
    if (hit != known_.cend())
        return *hit;
    const QString w = normalized(word);
    // Words over 100 characters count as unknown without asking Hunspell.
    const bool known = w.size() > 100 ? false : hunspell_->spell(w.toStdString());
    // The cache is emptied whole once it passes 200000 entries, which bounds its size.
    if (known_.size() > 200000)
        known_.clear();
    known_.insert(word, known);
    return known;
}

QStringList SpellChecker::suggestions(const QString& word, int max)
{
    requireReady();
    QStringList out;
    if (word.size() > LongestSuggested)
        return out;
    for (const std::string& s : hunspell_->suggest(normalized(word).toStdString())) {
        if (out.size() >= max)
            break;
        out.append(QString::fromStdString(s));
    }
    return out;
}

std::vector<Misspelling> SpellChecker::misspellings(const QString& text, bool markup, int suggestionCount)
{
    std::vector<Misspelling> out;
    for (const WordSpan& s : splitWords(text, markup)) {
        const QString w = text.mid(s.start, s.length);
        if (!isKnown(w))
            out.push_back({s.start, w, suggestionCount > 0 ? suggestions(w, suggestionCount) : QStringList()});
    }
    return out;
}

void SpellChecker::beginRun()
{
    ignoreAll_.clear();
    changeAll_.clear();
}

void SpellChecker::endRun()
{
    ignoreAll_.clear();
    changeAll_.clear();
}

int SpellChecker::checkText(const QString& text, bool markup)
{
    text_ = text;
    markup_ = markup;
    changed_ = false;
    position_ = 0;
    wordStart_ = 0;
    word_.clear();
    state_ = 0;
    // The state is reset before requireReady, so when it throws, state_ is 0.
    requireReady();
    return scan();
}

int SpellChecker::continueCheck()
{
    // A finished or cancelled text is returned unchanged. Decided and Working resume at the
    // position_ already set.
    if (state_ >= 0 || state_ == spellstate::Cancelled)
        return state_;
    if (state_ == spellstate::NeedsUser) // no decision: go past the word
        position_ = wordStart_ + int(word_.size());
    return scan();
}

int SpellChecker::scan()
{
    // Spans are recomputed on each call because replacements change the text. With spans at 0, 6
    // and 12 and position_ 7, lower_bound resumes at 12.
    const std::vector<WordSpan> spans = splitWords(text_, markup_);
    auto it = std::lower_bound(spans.begin(), spans.end(), position_,
                               [](const WordSpan& s, int pos) { return s.start < pos; });
    int looked = 0;
    for (; it != spans.end(); ++it) {
        // Known words count toward the budget too. On reaching it, the scan records where to go
        // on.
        if (looked++ >= budget_) {
            position_ = it->start;
            return state_ = spellstate::Working;
        }
        const QString w = text_.mid(it->start, it->length);
        const auto change = changeAll_.constFind(w);
        if (change != changeAll_.cend()) {
            wordStart_ = it->start;
            word_ = w;
            replaceCurrent(*change);
            return scan(); // the spans after the change moved
        }
        if (ignoreAll_.contains(w) || isKnown(w))
            continue;
        wordStart_ = it->start;
        word_ = w;
        position_ = it->start;
        return state_ = spellstate::NeedsUser;
    }
    position_ = int(text_.size());
    // The span count is 0 or more, so a text without words reports done as 0.
    return state_ = int(spans.size());
}

void SpellChecker::replaceCurrent(const QString& replacement)
{
    // A word replaced by itself leaves changed_ false. "teh" at 10 replaced by "the" resumes at
    // 13, so it is not rechecked.
    if (replacement != word_) {
        text_.replace(wordStart_, word_.size(), replacement);
        changed_ = true;
    }
    position_ = wordStart_ + int(replacement.size());
}

void SpellChecker::change(const QString& replacement)
{
    if (state_ != spellstate::NeedsUser)
        return;
    replaceCurrent(replacement);
    state_ = spellstate::Decided;
}

void SpellChecker::changeAll(const QString& replacement)
{
    if (state_ != spellstate::NeedsUser)
        return;
    // Only a real change is recorded. scan replaces later exact matches in this run.
    if (replacement != word_)
        changeAll_.insert(word_, replacement);
    change(replacement);
}

void SpellChecker::ignore()
{
    if (state_ != spellstate::NeedsUser)
        return;
    position_ = wordStart_ + int(word_.size());
    state_ = spellstate::Decided;
}

void SpellChecker::ignoreAll()
{
    if (state_ != spellstate::NeedsUser)
        return;
    ignoreAll_.insert(word_);
    ignore();
}

void SpellChecker::addToDictionary()
{
    if (state_ != spellstate::NeedsUser)
        return;
    requireReady();
    UserDictionaryError error;
    // The user dictionary is written first. On failure the state stays NeedsUser, and Hunspell and
    // the cache are untouched.
    if (!user_.add(word_, &error))
        throw SpellError(error.number, error.description);
    hunspell_->add(normalized(word_).toStdString());
    known_.insert(word_, true);
    ignore();
    emit wordsChanged();
}

void SpellChecker::cancel()
{
    state_ = spellstate::Cancelled;
}

SpellChecker& programSpellChecker()
{
    // Created on the first call and kept for the rest of the program. C++ initializes the local
    // static once.
    static SpellChecker* checker = new SpellChecker(values().programFile(QLatin1String(UserDictionaryFile)));
    return *checker;
}

} // namespace gw
