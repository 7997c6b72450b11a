/*
 * Reads, builds, edits and writes themeset files: four two-value header lines followed by one line
 * per theme record, in the line format of parseAdtLine and writeAdtLine. parseThemeset decodes the
 * bytes and checks the header and record shapes, keeping what it read before any failure. Every
 * edit goes through rewrite, which reads the whole file, changes the in-memory ThemesetData, then
 * serializes it with CRLF line ends and writes it back with writeFileAtomically. A damaged file is
 * edited only when the caller asks to salvage it and salvageable accepts it.
 */
#include "Themeset.h"

#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>

namespace gw {

quint32 ThemeRecord::tableColor() const
{
    // A non-number or a rounded value outside the quint32 range gives 0.
    const auto n = head[1].toNumber();
    if (!n)
        return 0;
    const double r = std::nearbyint(*n);
    if (r < 0 || r > 4294967295.0)
        return 0;
    return static_cast<quint32>(r);
}

int ThemeRecord::borderWidth() const
{
    const auto n = head[4].toNumber();
    if (!n)
        return 0;
    // The value is rounded, then clamped to 0..10: 12.6 gives 10, and -3 gives 0.
    return static_cast<int>(std::clamp(std::nearbyint(*n), 0.0, 10.0));
}

bool ThemeRecord::loopIsTrue() const
{
    // Three stored kinds are read: a boolean as is, a number only when it is -1, and a string only
    // when its trimmed text is "True" in any case; anything else is false.
    if (head[6].kind == AdtValue::Kind::Boolean)
        return head[6].boolean;
    if (head[6].kind == AdtValue::Kind::Number)
        return head[6].number == -1.0;
    return head[6].kind == AdtValue::Kind::String &&
           head[6].text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

std::vector<AdtValue> ThemeRecord::values() const
{
    // The head values come first, then five values per style (font, colour, size, bold, italic),
    // which is the order recordOf reads back.
    std::vector<AdtValue> v(head.begin(), head.end());
    for (const TextStyle& s : styles) {
        v.push_back(AdtValue::string(s.font));
        v.push_back(AdtValue::num(s.color));
        v.push_back(AdtValue::num(s.size));
        v.push_back(AdtValue::flag(s.bold));
        v.push_back(AdtValue::flag(s.italic));
    }
    return v;
}

ThemeRecord newThemeRecord(const QString& name)
{
    // One size per style slot; every slot starts with the same font, colour 0, and neither bold
    // nor italic.
    static const int sizes[ThemeSlots] = {16, 10, 12, 8, 8, 10, 10};
    ThemeRecord r;
    r.head = {AdtValue::string(name), AdtValue::num(16777215), AdtValue::string(QString()),
              AdtValue::string(QString()), AdtValue::num(4), AdtValue::string(QStringLiteral("Left")),
              AdtValue::num(1), AdtValue::string(QString()), AdtValue::flag(true),
              AdtValue::flag(true), AdtValue::string(QString()), AdtValue::flag(true),
              AdtValue::flag(true), AdtValue::string(QString()), AdtValue::flag(true)};
    for (int i = 0; i < ThemeSlots; ++i)
        r.styles[i] = TextStyle{QStringLiteral("MS Sans Serif"), 0, double(sizes[i]), false, false};
    return r;
}

ThemeRecord ThemeValues::toRecord() const
{
    ThemeRecord r;
    // The same 15 positions the accessors index: 0 name, 1 table colour, 2 background, 3 sound, 4
    // border width, 5 alignment, 6 loop, 7 to 9 border, 10 to 12 title, 13 and 14 inline.
    r.head = {AdtValue::string(name), AdtValue::num(tableColor), AdtValue::string(backgroundImage),
              AdtValue::string(soundFile), AdtValue::num(borderWidth),
              AdtValue::string(cellAlignment), AdtValue::flag(loop), AdtValue::string(borderImage),
              AdtValue::flag(borderTop), AdtValue::flag(borderBottom), AdtValue::string(titleImage),
              AdtValue::flag(titleLeft), AdtValue::flag(titleRight), AdtValue::string(inlineImage),
              AdtValue::flag(inlineOn)};
    r.styles = styles;
    return r;
}

QString expandMediaPlaceholder(const QString& path, MediaKind kind, const QString& programDir)
{
    QString prefix, folder;
    switch (kind) {
    case MediaKind::Background: prefix = QStringLiteral("AppBackgrPath"); folder = QStringLiteral("Backgr"); break;
    case MediaKind::Image: prefix = QStringLiteral("AppImagePath"); folder = QStringLiteral("Images"); break;
    case MediaKind::Sound: prefix = QStringLiteral("AppSoundPath"); folder = QStringLiteral("Sounds"); break;
    }
    // The prefix match is case-sensitive. With programDir "/opt/gw", "AppImagePath\logo.gif"
    // becomes "/opt/gw/Images/logo.gif".
    if (!path.startsWith(prefix))
        return path;
    QString rest = path.mid(prefix.size());
    // A stored "\" after the prefix is the Windows folder separator.
    if (rest.startsWith(QLatin1Char('\\')))
        rest[0] = QLatin1Char('/');
    return programDir + QLatin1Char('/') + folder + rest;
}

const ThemeRecord* ThemesetData::find(const QString& name) const
{
    // Names can repeat; only the first record whose name matches exactly is returned.
    for (const ThemeRecord& r : records)
        if (r.name() == name)
            return &r;
    return nullptr;
}

QStringList ThemesetData::names() const
{
    QStringList out;
    for (const ThemeRecord& r : records)
        out << r.name();
    return out;
}

QString ThemesetData::serialize() const
{
    static const QString crlf = QStringLiteral("\r\n");
    QString out;
    // Header lines are kept as raw text and written back verbatim.
    for (const QString& h : header)
        out += h + crlf;
    for (const ThemeRecord& r : records)
        out += writeAdtLine(r.values()) + crlf;
    return out;
}

namespace {

std::optional<ThemeRecord> recordOf(const std::vector<AdtValue>& v)
{
    // A line with any other number of values is not a record, which makes the whole read Invalid.
    if (v.size() != ThemeRecordValues)
        return std::nullopt;
    ThemeRecord r;
    std::copy(v.begin(), v.begin() + 15, r.head.begin());
    for (int i = 0; i < ThemeSlots; ++i) {
        const AdtValue* s = &v[15 + i * 5];
        const auto color = s[1].toNumber();
        const auto size = s[2].toNumber();
        if (!color || !size)
            return std::nullopt;
        const double c = std::nearbyint(*color);
        const double z = std::nearbyint(*size);
        // The colour must fit quint32 and the size qint16 after rounding; an out-of-range value
        // rejects the record instead of being clamped.
        if (c < 0 || c > 4294967295.0 || z < -32768 || z > 32767)
            return std::nullopt;
        // toText and isSet accept any stored kind for the font and the two flags.
        r.styles[i] = TextStyle{s[0].toText(), static_cast<quint32>(c), z, s[3].isSet(), s[4].isSet()};
    }
    return r;
}

} // namespace

ThemesetRead parseThemeset(const QByteArray& bytes)
{
    ThemesetRead out;
    out.status = ThemesetStatus::Invalid;
    // A single invalid UTF-8 sequence makes the whole file decode as Latin-1, so no file is ever
    // decoded half one way and half the other.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);

    const QStringList lines = text.split(QLatin1Char('\n'));
    // Every line ends with its line end, so a file cut anywhere, even right after a value,
    // leaves a last piece that is not blank. Its records up to there are still read.
    const bool unterminated = !lines.last().trimmed().isEmpty();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const auto values = parseAdtLine(line);
        // An unparseable line stops the read as Invalid but keeps the header and records read so
        // far, which salvageable relies on.
        if (!values)
            return out;
        if (values->empty())
            continue;
        // The first four non-blank lines are the header, and each must have exactly two values.
        if (out.data.header.size() < 4) {
            if (values->size() != 2)
                return out;
            out.data.header << line;
            out.headerWhole = out.data.header.size() == 4;
            continue;
        }
        const auto record = recordOf(*values);
        if (!record)
            return out;
        out.data.records.push_back(*record);
    }
    // Ok needs the whole header and a terminated last line; a file with no records can still be
    // Ok.
    if (out.headerWhole && !unterminated)
        out.status = ThemesetStatus::Ok;
    return out;
}

ThemesetRead readThemeset(const QString& path)
{
    ThemesetRead out;
    QFileInfo info(path);
    // An empty path, a missing path or a folder gives Missing, while a failed open or read gives
    // Unreadable.
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        out.status = ThemesetStatus::Missing;
        return out;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.status = ThemesetStatus::Unreadable;
        return out;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        out.status = ThemesetStatus::Unreadable;
        return out;
    }
    return parseThemeset(bytes);
}

ThemesetData newThemeset(const QString& fileName, const QDateTime& now)
{
    ThemesetData d;
    auto headerLine = [](const QString& key, const AdtValue& v) {
        return writeAdtLine({AdtValue::string(key), v});
    };
    d.header << headerLine(QStringLiteral("Subject"), AdtValue::string(QStringLiteral("Gavelwise Ad Themes")))
             << headerLine(QStringLiteral("Name"), AdtValue::string(fileName))
             << headerLine(QStringLiteral("Created by"), AdtValue::string(QStringLiteral("Ravenmoor Software")))
             << headerLine(QStringLiteral("Time"), AdtValue::dateTime(now));
    d.records.push_back(newThemeRecord(QStringLiteral("Default")));
    return d;
}

bool CreateThemeSet(const QString& path, const QDateTime& now)
{
    // With no "/" or "\", both searches return -1, so the name starts at 0 and is the whole path.
    const QString name = path.mid(std::max(path.lastIndexOf(QLatin1Char('/')),
                                           path.lastIndexOf(QLatin1Char('\\'))) + 1);
    return writeFileAtomically(path, newThemeset(name, now).serialize().toUtf8());
}

namespace {

template <typename Change>
ThemesetStatus rewrite(const QString& path, bool salvage, Change change)
{
    ThemesetRead r = readThemeset(path);
    // Only an Invalid read can be salvaged; Missing and Unreadable are returned as they are.
    if (r.status != ThemesetStatus::Ok && !(salvage && salvageable(r)))
        return r.status;
    change(r.data);
    return writeFileAtomically(path, r.data.serialize().toUtf8()) ? ThemesetStatus::Ok
                                                                  : ThemesetStatus::WriteFailed;
}

} // namespace

bool salvageable(const ThemesetRead& read)
{
    // A salvaged file is rewritten with only the header and the records read before the failure,
    // so any later lines are dropped.
    return read.status == ThemesetStatus::Invalid && read.headerWhole && !read.data.records.empty();
}

ThemesetStatus replaceThemes(const QString& path, const QString& name, const ThemeRecord& replacement,
                             bool salvage)
{
    return rewrite(path, salvage, [&](ThemesetData& d) {
        // Every record with that name is replaced, not just the first one.
        for (ThemeRecord& r : d.records)
            if (r.name() == name)
                r = replacement;
    });
}

ThemesetStatus deleteThemes(const QString& path, const QString& name, bool salvage)
{
    return rewrite(path, salvage, [&](ThemesetData& d) {
        // All records with that name are removed; if none match, the file is still rewritten with
        // its contents unchanged.
        std::vector<ThemeRecord> kept;
        for (const ThemeRecord& r : d.records)
            if (r.name() != name)
                kept.push_back(r);
        d.records = std::move(kept);
    });
}

ThemesetStatus appendTheme(const QString& path, const ThemeRecord& added, bool salvage)
{
    // Nothing checks for duplicate names, so a name already present ends up twice.
    return rewrite(path, salvage, [&](ThemesetData& d) { d.records.push_back(added); });
}

} // namespace gw
