// Server replies from outside: the reader must never crash, must keep only whole replies
// with codes 200..599, and must read the same bytes alike however they are split.

#include "SmtpCodes.h"
#include "SmtpReply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    gw::SmtpReplyReader whole;
    whole.feed(bytes);
    gw::SmtpReplyReader split;
    const qsizetype cut = size > 0 ? static_cast<qsizetype>(data[0]) % (bytes.size() + 1) : 0;
    split.feed(bytes.first(cut));
    split.feed(bytes.sliced(cut));
    if (whole.lastCode() != split.lastCode() || whole.lastLine() != split.lastLine()
        || whole.count() != split.count() || whole.malformed() != split.malformed())
        std::abort();
    if (whole.lastCode() != 0) {
        if (whole.lastCode() < 200 || whole.lastCode() > 599)
            std::abort();
        const auto line = gw::parseSmtpReplyLine(whole.lastLine());
        if (!line || line->code != whole.lastCode() || line->more)
            std::abort();
        if (gw::smtpCodeText(gw::codeForReply(line->code, gw::SmtpCommand::RcptTo)).isEmpty())
            std::abort();
    }
    return 0;
}
