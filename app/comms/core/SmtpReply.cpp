/*
 * Parses SMTP reply lines into a code, a continuation flag and the text. The reader gathers bytes
 * that arrive in any split into LF-ended lines and keeps only the final line of each reply.
 */
#include "SmtpReply.h"

namespace gw {

std::optional<SmtpReplyLine> parseSmtpReplyLine(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    if (line.size() < 3)
        return std::nullopt;
    const char a = line[0], b = line[1], c = line[2];
    if (a < '2' || a > '5' || b < '0' || b > '9' || c < '0' || c > '9')
        return std::nullopt;
    SmtpReplyLine r;
    // Digits are weighed by place: "550-..." gives 5*100 + 5*10 + 0 = 550.
    r.code = (a - '0') * 100 + (b - '0') * 10 + (c - '0');
    if (line.size() > 3) {
        if (line[3] == '-')
            r.more = true;
        else if (line[3] != ' ')
            return std::nullopt;
        r.text = line.sliced(4).toByteArray();
    }
    return r;
}

void SmtpReplyReader::feed(QByteArrayView bytes)
{
    for (char ch : bytes) {
        if (ch != '\n') {
            // Bytes past MaxLine are dropped, but the LF still ends the line and the cut prefix is
            // parsed.
            if (partial_.size() < MaxLine)
                partial_.append(ch);
            continue;
        }
        const auto line = parseSmtpReplyLine(partial_);
        if (!line) {
            malformed_ = true;
        } else if (!line->more) {
            ++count_;
            lastCode_ = line->code;
            lastLine_ = partial_;
            while (lastLine_.endsWith('\r'))
                lastLine_.chop(1);
        }
        partial_.clear();
    }
}

} // namespace gw
