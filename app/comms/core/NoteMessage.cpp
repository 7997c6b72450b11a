/*
 * Turns a note into the byte pieces of a plain-text mail. The body is normalised to UTF-8 with CR
 * LF line ends; the header values are freed of control characters, and the subject is put into
 * encoded words when it is not ASCII. `notePieces` picks 7bit, 8bit or quoted-printable from the
 * body, and `noteMessage` adds the envelope recipients.
 */
#include "NoteMessage.h"

namespace gw {

namespace {

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

qsizetype longestLine(const QByteArray& bytes)
{
    qsizetype longest = 0, start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        // The end of the data counts as a line end, so a last line without LF is measured too.
        if (i == bytes.size() || bytes[i] == '\n') {
            qsizetype len = i - start;
            // A CR just before the LF is not counted in the length.
            if (len > 0 && i > 0 && bytes[i - 1] == '\r')
                --len;
            longest = std::max(longest, len);
            start = i + 1;
        }
    }
    return longest;
}

} // namespace

QByteArray quotedPrintable(const QByteArray& body)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Splitting on LF yields a trailing empty element when the body ends with CR LF, so that final
    // line end is re-emitted.
    const QList<QByteArray> lines = body.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);
        qsizetype width = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            const bool last = i + 1 == line.size();
            QByteArray piece;
            // A blank or tab at the end of a line is hex-encoded, as is "=": for example, "a b "
            // becomes "a b=20".
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece = QByteArray(1, static_cast<char>(c));
            else
                piece = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            // Lines are broken at 75 characters, plus the soft-break "=", to give 76; a three-byte
            // escape is never split.
            if (width + piece.size() > 75) {
                out += "=\r\n";
                width = 0;
            }
            out += piece;
            width += piece.size();
        }
        if (n + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

QString headerSafe(const QString& value)
{
    QString out = value;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar(0x2028) || c == QChar(0x2029)
            || c == QChar(0x85))
            c = QLatin1Char(' ');
    return out;
}

QByteArray encodeHeaderText(const QString& value)
{
    const QByteArray utf8 = headerSafe(value).toUtf8();
    if (isAscii(utf8))
        return utf8;
    // Encoded words of at most 45 input bytes (60 after base64), split between characters.
    QByteArray out;
    qsizetype i = 0;
    while (i < utf8.size()) {
        qsizetype end = std::min(i + 45, utf8.size());
        // This backs off from UTF-8 continuation bytes (10xxxxxx) so that no character is cut
        // between two encoded words.
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        // Encoded words after the first are folded onto a new line that begins with a blank.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(i, end - i).toBase64() + "?=";
        i = end;
    }
    return out;
}

QByteArray noteBodyBytes(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 32);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // A lone CR, a lone LF and CR LF each become one CR LF.
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

QList<QByteArray> notePieces(const NoteMail& mail, const QString& dateText, const QString& messageId)
{
    QByteArray body = noteBodyBytes(mail.text);
    const QByteArray subject = encodeHeaderText(mail.subject.trimmed());
    // Mail lines end at 998 bytes: a longer paragraph travels quoted-printable.
    QByteArray encoding = isAscii(body) ? QByteArray("7bit") : QByteArray("8bit");
    if (longestLine(body) > 998) {
        body = quotedPrintable(body);
        encoding = "quoted-printable";
    }
    QList<QByteArray> pieces;
    // The sender goes out untrimmed but with its control characters blanked.
    pieces << "From: " + headerSafe(mail.sender).toUtf8() + "\r\n";
    pieces << "To: " + headerSafe(mail.to.trimmed()).toUtf8() + "\r\n";
    pieces << "Date: " + headerSafe(dateText).toUtf8() + "\r\nMessage-ID: " + headerSafe(messageId).toUtf8()
            + "\r\n";
    pieces << "Subject: " + subject
            + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: "
            + encoding + "\r\n";
    pieces << "\r\n";
    pieces << body;
    return pieces;
}

SmtpMessage noteMessage(const NoteMail& mail, const QString& dateText, const QString& messageId)
{
    SmtpMessage m;
    m.sender = mail.sender;
    m.recipients << mail.to.trimmed();
    // The cc is added only when it is not blank after trimming.
    if (!mail.cc.trimmed().isEmpty())
        m.recipients << mail.cc.trimmed();
    m.pieces = notePieces(mail, dateText, messageId);
    return m;
}

} // namespace gw
