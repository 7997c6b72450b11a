// A fetched page as the program reads it back (ReadTextFile): any bytes a server sends must
// come back as text whose only line ends are CR LF, ending in CR LF, with every other
// character kept in order.

#include "core/Helpers.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString withoutLineEnds(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("page.htm"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes);
    }
    const QString text = gw::ReadTextFile(path);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        decoded = QString::fromLatin1(bytes);

    if (bytes.isEmpty() != text.isEmpty())
        std::abort();
    if (!text.isEmpty() && !text.endsWith(QLatin1String("\r\n")))
        std::abort();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n')))
            std::abort(); // a CR alone
        if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r')))
            std::abort(); // an LF alone
    }
    if (withoutLineEnds(text) != withoutLineEnds(decoded))
        std::abort(); // a character lost, added or moved
    return 0;
}
