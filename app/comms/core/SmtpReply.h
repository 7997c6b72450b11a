#pragma once
// Reads the server's reply lines ("250-first", "250 last") as the exchange receives them.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace gw {

struct SmtpReplyLine {
    int code = 0;       // 200..599
    bool more = false;  // "-" after the code: more lines of the same reply follow
    QByteArray text;    // after the separator, without the line end
};

// One line without its line end (a trailing CR LF or LF is ignored). nullopt for a line that
// does not start with a reply code in 200..599 followed by " ", "-" or the line's end.
std::optional<SmtpReplyLine> parseSmtpReplyLine(QByteArrayView line);

// Takes received bytes in any split and keeps the last complete reply.
class SmtpReplyReader {
public:
    void feed(QByteArrayView bytes);
    int lastCode() const { return lastCode_; }          // 0 before the first complete reply
    QByteArray lastLine() const { return lastLine_; }   // "550 no such user"
    bool malformed() const { return malformed_; }       // a line that was no reply was seen
    int count() const { return count_; }                 // complete replies so far
    void reset() { *this = SmtpReplyReader(); }

private:
    static constexpr qsizetype MaxLine = 4096; // longer lines are cut, never buffered whole
    QByteArray partial_;
    int lastCode_ = 0;
    QByteArray lastLine_;
    bool malformed_ = false;
    int count_ = 0;
};

} // namespace gw
