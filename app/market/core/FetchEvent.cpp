/*
 * Maps each fetch event to its status line for the loading window. Progress shows the total and
 * percent only when the length is known, for example "Retrieving page.... ( bytes read 2500 of
 * 10000 (25%)", and otherwise shows the byte count alone.
 */
#include "FetchEvent.h"

namespace gw {

QString fetchStatusLine(const FetchEvent& e)
{
    switch (e.type) {
    case FetchEventType::Proxy:
        return QStringLiteral("Using Proxy ") + e.text + QStringLiteral("...");
    case FetchEventType::Attempting:
        return QStringLiteral("Attempting to make connection, please wait...");
    case FetchEventType::Connected:
        return QStringLiteral("Connecting to page...");
    case FetchEventType::Progress:
        if (e.total > 0)
            return QStringLiteral("Retrieving page.... ( bytes read %1 of %2 (%3%)")
                .arg(e.bytes)
                .arg(e.total)
                .arg(e.percent);
        return QStringLiteral("Retrieving page.... ( bytes read %1)").arg(e.bytes);
    case FetchEventType::Done:
        return QStringLiteral("Done.");
    case FetchEventType::Disconnected:
        return QStringLiteral("Disconnected.");
    case FetchEventType::Cancelled:
        return QStringLiteral("Connection cancelled...");
    case FetchEventType::Aborting:
        return QStringLiteral("Aborting connection...");
    }
    // Reached only for a value outside the enum; the empty line is not recorded by
    // FetchSession::report.
    return QString();
}

} // namespace gw
