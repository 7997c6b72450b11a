#pragma once
// What the program's libcurl clients (pages, mail, FTP) share: one global set-up, and the
// checks of settings that reach a protocol line. Header only: libcurl is linked by the
// clients, not by the shell.

#include <QString>

#include <curl/curl.h>

#include <mutex>
#include <optional>

namespace gw::curlclient {

inline void initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A CR, LF or other control character would end or forge a protocol line.
inline bool hasControl(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// A TCP port typed by the user: 1 to 65535, blanks around allowed.
inline std::optional<int> portOf(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace gw::curlclient
