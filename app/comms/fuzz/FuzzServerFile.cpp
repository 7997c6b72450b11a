// The maker's server file from outside: the reader must never crash, values must stop at
// their closing character, and numbers and addresses must be judged consistently.

#include "ServerFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace gw::upgrade;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Whatever parseWholeNumber accepts, parseVersionNumber must accept too, within 0.5 of it. Every
// accepted version must be finite, even for very long digit runs.
void checkNumbers(const QString& text)
{
    const auto whole = parseWholeNumber(text);
    const auto version = parseVersionNumber(text);
    if (whole) // a whole number is always a number, within half a unit
        check(version && std::fabs(*version - *whole) <= 0.5);
    if (version)
        check(std::isfinite(*version));
}

// Only a value accepted as a web address is checked: it must have no blank and no "<", and the
// text before its first colon must be http or https in any case.
void checkAddress(const QString& value)
{
    if (isWebAddress(value)) {
        check(!value.contains(QChar(' ')) && !value.contains(QChar('<')));
        const QString scheme = value.section(QChar(':'), 0, 0).toLower();
        check(scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The first byte picks a minor version from 0 to 19; empty input uses 1. The major version is
    // always 2.
    const int minor = size > 0 ? data[0] % 20 : 1;
    const auto h = parseServerHeader(text, 2, minor);
    // A refused header must name the marker where reading failed.
    if (!h.value) {
        check(!h.error.marker.isEmpty());
        return 0;
    }
    // next is where the header ended, and it must lie within the text, because the address section
    // is read from there.
    check(h.value->next >= 0 && h.value->next <= text.size());
    // Quoted values must stop before their closing quote; the values below must stop before a "<".
    for (const QString* v : {&h.value->exeVersion, &h.value->chargesVersion, &h.value->msgNum, &h.value->locationVersion})
        check(!v->contains(QChar('"')));
    for (const QString* v : {&h.value->message, &h.value->newFeatures, &h.value->upgradeUrl})
        check(!v->contains(QChar('<')));
    checkNumbers(h.value->exeVersion);
    checkNumbers(h.value->msgNum);
    checkNumbers(h.value->locationVersion);
    checkAddress(h.value->upgradeUrl);
    const auto a = parseServerAddresses(text, h.value->next);
    if (a.value) {
        for (const QString* v : {&a.value->homePage, &a.value->startPage, &a.value->relistPage, &a.value->leaveFeedback,
                                 &a.value->viewFeedback, &a.value->sellerReport, &a.value->listing,
                                 &a.value->dutchBidHistory}) {
            check(!v->contains(QChar('<')));
            checkAddress(*v);
            // The trimmed value is judged too, so a value that only becomes an address once
            // trimmed must also satisfy the address rules.
            checkAddress(v->trimmed());
        }
    } else {
        check(!a.error.marker.isEmpty());
    }
    return 0;
}
