// UTF-8 and the 16-bit units of ODBC's wide characters (UTF-16, as unixODBC's SQLWCHAR).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qn {

using Utf16 = std::u16string;

// Units up to the terminator, or `length` units when it is not negative (SQL_NTS is -3).
inline std::size_t utf16Length(const std::uint16_t *text, long length) {
    if (!text)
        return 0;
    // An explicit non-negative length wins over scanning, so embedded zero units are kept; any
    // negative value, not only SQL_NTS, falls through to the scan.
    if (length >= 0)
        return static_cast<std::size_t>(length);
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Unpaired surrogates become U+FFFD.
inline std::string toUtf8(const std::uint16_t *text, std::size_t units) {
    std::string out;
    // The unit count is a lower bound on the bytes needed, since each unit yields at least one
    // byte.
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = text[i];
        // A high surrogate followed by a low one combines, e.g. D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600, and the low unit is skipped.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // The byte count follows the code point's size, e.g. 0xE9 becomes C3 A9.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Bytes that are not UTF-8 are taken as Latin-1, so no text is lost.
inline Utf16 toUtf16(const std::string &text) {
    Utf16 out;
    out.reserve(text.size());
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        std::uint32_t c = b;
        std::size_t extra = 0;
        // C0, C1 and F5 upward start no sequence here, so extra stays 0 and the byte takes the
        // Latin-1 path.
        if (b >= 0xF0 && b < 0xF5) {
            extra = 3;
            c = b & 0x07;
        } else if (b >= 0xE0 && b < 0xF0) {
            extra = 2;
            c = b & 0x0F;
        } else if (b >= 0xC2 && b < 0xE0) {
            extra = 1;
            c = b & 0x1F;
        }
        // The continuation bytes must all lie inside the string.
        bool valid = extra > 0 && i + extra < n;
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, points past U+10FFFF and encoded
        // surrogates; two-byte overlongs are already excluded by the C2 lower bound.
        if (valid && ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
                      (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        // The lead byte alone becomes the unit of the same value, and decoding resumes at the next
        // byte, e.g. a lone 0xE9 gives U+00E9.
        if (!valid) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Points above the BMP split into a surrogate pair, the reverse of the combination in
        // toUtf8.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += extra + 1;
    }
    return out;
}

}  // namespace qn
