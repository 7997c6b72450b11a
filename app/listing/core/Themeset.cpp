#include "Themeset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw {

namespace {

const QString DateForm = QStringLiteral("yyyy-MM-dd hh:mm:ss");

std::optional<double> numberIn(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString numberText(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

std::function<bool()>& writeFaultHook()
{
    static std::function<bool()> hook;
    return hook;
}

} // namespace

AdtValue AdtValue::string(const QString& s)
{
    AdtValue v;
    v.text = s;
    return v;
}

AdtValue AdtValue::num(double n)
{
    AdtValue v;
    v.kind = Kind::Number;
    v.number = n;
    return v;
}

AdtValue AdtValue::flag(bool b)
{
    AdtValue v;
    v.kind = Kind::Boolean;
    v.boolean = b;
    return v;
}

AdtValue AdtValue::dateTime(const QDateTime& t)
{
    AdtValue v;
    v.kind = Kind::DateTime;
    v.text = t.toString(DateForm);
    return v;
}

QString AdtValue::toText() const
{
    switch (kind) {
    case Kind::String: return text;
    case Kind::Number: return numberText(number);
    case Kind::Boolean: return boolean ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::DateTime: return text;
    }
    return text;
}

std::optional<double> AdtValue::toNumber() const
{
    switch (kind) {
    case Kind::Number: return number;
    case Kind::Boolean: return boolean ? -1.0 : 0.0;
    case Kind::String: return numberIn(text);
    case Kind::DateTime: return std::nullopt;
    }
    return std::nullopt;
}

bool AdtValue::isSet() const
{
    if (kind == Kind::String) {
        const QString t = text.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    const auto n = toNumber();
    return n && *n != 0.0;
}

QString AdtValue::written() const
{
    switch (kind) {
    // The format has no escape for a double quotation mark; one written as it is would end
    // the string early and leave the file unreadable, so it becomes an apostrophe.
    case Kind::String: return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1Char('\'')) + QLatin1Char('"');
    case Kind::Number: return numberText(number);
    case Kind::Boolean: return boolean ? QStringLiteral("#TRUE#") : QStringLiteral("#FALSE#");
    case Kind::DateTime: return QLatin1Char('#') + text + QLatin1Char('#');
    }
    return QString();
}

bool AdtValue::operator==(const AdtValue& o) const
{
    return kind == o.kind && written() == o.written();
}

std::optional<std::vector<AdtValue>> parseAdtLine(const QString& line)
{
    std::vector<AdtValue> values;
    const qsizetype n = line.size();
    qsizetype pos = 0;
    while (pos < n && isBlank(line[pos]))
        ++pos;
    if (pos == n)
        return values; // a blank line holds no values
    for (;;) {
        while (pos < n && isBlank(line[pos]))
            ++pos;
        AdtValue v;
        const QChar c = pos < n ? line[pos] : QChar();
        if (c == QLatin1Char('"') || c == QLatin1Char('#')) {
            const qsizetype close = line.indexOf(c, pos + 1);
            if (close < 0)
                return std::nullopt;
            const QString inner = line.mid(pos + 1, close - pos - 1);
            pos = close + 1;
            if (c == QLatin1Char('"')) {
                v = AdtValue::string(inner);
            } else if (inner.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
                v = AdtValue::flag(true);
            } else if (inner.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                v = AdtValue::flag(false);
            } else {
                const QString t = inner.trimmed();
                if (!QDateTime::fromString(t, DateForm).isValid() &&
                    !QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid())
                    return std::nullopt;
                v.kind = AdtValue::Kind::DateTime;
                v.text = t;
            }
        } else {
            qsizetype end = line.indexOf(QLatin1Char(','), pos);
            if (end < 0)
                end = n;
            const QString raw = line.mid(pos, end - pos).trimmed();
            pos = end;
            if (const auto num = numberIn(raw); num && !raw.isEmpty())
                v = AdtValue::num(*num);
            else
                v = AdtValue::string(raw);
        }
        values.push_back(v);
        while (pos < n && isBlank(line[pos]))
            ++pos;
        if (pos == n)
            return values;
        if (line[pos] != QLatin1Char(','))
            return std::nullopt;
        ++pos;
        // Nothing after a comma means the line was cut there.
        if (QStringView(line).mid(pos).trimmed().isEmpty())
            return std::nullopt;
    }
}

QString writeAdtLine(const std::vector<AdtValue>& values)
{
    QString out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += values[i].written();
    }
    return out;
}

quint32 ThemeRecord::tableColor() const
{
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
    return static_cast<int>(std::clamp(std::nearbyint(*n), 0.0, 10.0));
}

bool ThemeRecord::loopIsTrue() const
{
    if (head[6].kind == AdtValue::Kind::Boolean)
        return head[6].boolean;
    if (head[6].kind == AdtValue::Kind::Number)
        return head[6].number == -1.0;
    return head[6].kind == AdtValue::Kind::String &&
           head[6].text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

std::vector<AdtValue> ThemeRecord::values() const
{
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
    for (const QString& h : header)
        out += h + crlf;
    for (const ThemeRecord& r : records)
        out += writeAdtLine(r.values()) + crlf;
    return out;
}

namespace {

std::optional<ThemeRecord> recordOf(const std::vector<AdtValue>& v)
{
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
        if (c < 0 || c > 4294967295.0 || z < -32768 || z > 32767)
            return std::nullopt;
        r.styles[i] = TextStyle{s[0].toText(), static_cast<quint32>(c), z, s[3].isSet(), s[4].isSet()};
    }
    return r;
}

} // namespace

ThemesetRead parseThemeset(const QByteArray& bytes)
{
    ThemesetRead out;
    out.status = ThemesetStatus::Invalid;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);

    const QStringList lines = text.split(QLatin1Char('\n'));
    // Every line ends with its line end, so a file cut anywhere, even right after a value,
    // leaves a last piece that is not blank.
    if (!lines.last().trimmed().isEmpty())
        return out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const auto values = parseAdtLine(line);
        if (!values)
            return out;
        if (values->empty())
            continue;
        if (out.data.header.size() < 4) {
            if (values->size() != 2)
                return out;
            out.data.header << line;
            continue;
        }
        const auto record = recordOf(*values);
        if (!record)
            return out;
        out.data.records.push_back(*record);
    }
    if (out.data.header.size() < 4)
        return out;
    out.status = ThemesetStatus::Ok;
    return out;
}

ThemesetRead readThemeset(const QString& path)
{
    ThemesetRead out;
    QFileInfo info(path);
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

void setThemesetWriteFaultHook(std::function<bool()> hook)
{
    writeFaultHook() = std::move(hook);
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         const std::function<bool()>& beforeRename, bool durable)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // The temporary file lies beside the target, so the rename never crosses file systems.
    QByteArray tmpl = QFile::encodeName(folder + QStringLiteral("/.") + target.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    const QString tmpPath = QFile::decodeName(tmpl);
    bool ok = true;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            ok = false;
        else
            done += w;
    }
    if (ok && durable && ::fsync(fd) != 0)
        ok = false;
    // The old file's permissions, or the usual ones for a new file (mkstemp gives 0600).
    struct stat old {};
    if (ok && ::fchmod(fd, ::stat(QFile::encodeName(path).constData(), &old) == 0
                               ? (old.st_mode & 07777) : 0644) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && beforeRename && !beforeRename())
        ok = false;
    if (ok && writeFaultHook() && !writeFaultHook()())
        ok = false;
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0)
        ok = false;
    if (!ok) {
        QFile::remove(tmpPath);
        return false;
    }
    const int dirFd = durable ? ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY) : -1;
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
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
    const QString name = path.mid(std::max(path.lastIndexOf(QLatin1Char('/')),
                                           path.lastIndexOf(QLatin1Char('\\'))) + 1);
    return writeFileAtomically(path, newThemeset(name, now).serialize().toUtf8());
}

namespace {

template <typename Change>
ThemesetStatus rewrite(const QString& path, Change change)
{
    ThemesetRead r = readThemeset(path);
    if (r.status != ThemesetStatus::Ok)
        return r.status;
    change(r.data);
    return writeFileAtomically(path, r.data.serialize().toUtf8()) ? ThemesetStatus::Ok
                                                                  : ThemesetStatus::WriteFailed;
}

} // namespace

ThemesetStatus replaceThemes(const QString& path, const QString& name, const ThemeRecord& replacement)
{
    return rewrite(path, [&](ThemesetData& d) {
        for (ThemeRecord& r : d.records)
            if (r.name() == name)
                r = replacement;
    });
}

ThemesetStatus deleteThemes(const QString& path, const QString& name)
{
    return rewrite(path, [&](ThemesetData& d) {
        std::vector<ThemeRecord> kept;
        for (const ThemeRecord& r : d.records)
            if (r.name() != name)
                kept.push_back(r);
        d.records = std::move(kept);
    });
}

ThemesetStatus appendTheme(const QString& path, const ThemeRecord& added)
{
    return rewrite(path, [&](ThemesetData& d) { d.records.push_back(added); });
}

} // namespace gw
