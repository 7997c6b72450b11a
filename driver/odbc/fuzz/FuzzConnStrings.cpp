// The driver's connection-string handling on arbitrary text: the keyword reader, the
// filter that forwards a string to the server, the output strings and the rewrite of a
// server's browse answer. Input: application string, a zero byte, server data source.
#include "driver/odbc/Browse.h"
#include "driver/odbc/ConnString.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string all(reinterpret_cast<const char *>(data), size);
    const std::size_t cut = all.find('\0');
    const std::string input = all.substr(0, cut);
    const std::string serverDsn = cut == std::string::npos ? std::string() : all.substr(cut + 1);

    for (const char *keyword : {"DSN", "DRIVER", "QNETDSN", "QNETSRV", "QNETIP", "QNETPORT", "QNETENCR", "QNETTO",
                                "QNETGETD", "QNETDD", "UID", "PWD", "QNETDRV"}) {
        std::string value;
        if (qn::odbc::findKeyword(input, keyword, value) && value.size() > 255)
            std::abort();
    }
    for (bool dropCredentials : {false, true}) {
        const std::string forwarded = qn::odbc::forwardFilter(input, serverDsn, dropCredentials);
        if (!serverDsn.empty() && forwarded.rfind("DSN=" + serverDsn + ";", 0) != 0)
            std::abort();
    }
    // Every "DSN=" of a rewritten answer belongs to a "QNETDSN=".
    const std::string rewritten = qn::odbc::rewriteServerOutput(input);
    for (std::size_t at = rewritten.find("DSN="); at != std::string::npos; at = rewritten.find("DSN=", at + 1))
        if (at < 4 || rewritten.compare(at - 4, 4, "QNET") != 0)
            std::abort();
    long full = 0;
    bool truncated = false;
    const std::string out = qn::odbc::buildOutputString({{"DSN=", input}, {"QNETDSN=", serverDsn}},
                                                        static_cast<long>(size % 300), true, full, truncated);
    if (static_cast<long>(out.size()) > full || (!truncated && static_cast<long>(out.size()) != full))
        std::abort();
    return 0;
}
