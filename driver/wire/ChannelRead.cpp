// The reading half of the channel: receiving and taking items apart.
#include <cstring>
#include <string>

#include "Channel.h"

namespace qn {

// Starts reading the new message from its first item. A timeout of 0 passes no timeval, so the
// receive waits without limit.
bool Channel::receive() {
    if (!requireOpen()) {
        return false;
    }
    cursor_ = 0;
    timeval tv{};
    tv.tv_sec = time_t(timeoutSeconds_);
    if (msgReceive(socket_, &buf_, timeoutSeconds_ != 0 ? &tv : nullptr) != MESSAGE_OK) {
        return false;
    }
    const int32_t t = type();
    // A request (negative type) carries the peer's maximum size in extra, and it is adopted so
    // later messages stay within it. Values of 32 or less are ignored.
    if (t < 0 && extra() > 32) {
        qn::setMaxSize(buf_, extra());
    }
    return true;
}

// Copies the header plus size() body bytes, or nothing when no valid message is held.
std::vector<unsigned char> Channel::copyMessage() const {
    if (!isValid(&buf_))
        return {};
    return std::vector<unsigned char>(buf_.block, buf_.block + kHeaderSize + size());
}

// The message must hold at least a header. The buffer is sized for the body before the copy,
// limited to maxSize plus kCipherSlack, and setSizeLimited must return 1.
bool Channel::loadMessage(const std::vector<unsigned char>& message) {
    if (!requireOpen() || message.size() < kHeaderSize) {
        return false;
    }
    const uint32_t body = uint32_t(message.size() - kHeaderSize);
    if (setSizeLimited(&buf_, body, uint64_t(buf_.maxSize) + kCipherSlack) != 1) {
        return false;
    }
    std::memcpy(buf_.block, message.data(), message.size());
    // The cursor is reset so reading starts at the loaded message's first item.
    cursor_ = 0;
    return true;
}

// With no valid buffer, type() reports kNoMessage and extra() and size() report 0.
int32_t Channel::type() const { return isValid(&buf_) ? int32_t(headerField(buf_, kOffType)) : kNoMessage; }
uint32_t Channel::extra() const { return isValid(&buf_) ? headerField(buf_, kOffExtra) : 0; }
uint32_t Channel::size() const { return isValid(&buf_) ? headerField(buf_, kOffSize) : 0; }

int16_t Channel::replyCode() {
    // Example: an extra of 0x0001FFFE keeps 0xFFFE, which reads as -2.
    lastReplyCode_ = int16_t(uint16_t(extra() & 0xFFFF));
    return lastReplyCode_;
}

bool Channel::peekItem(ItemHeader& h) {
    if (!requireOpen()) {
        return false;
    }
    const uint32_t total = size();
    // The cursor_ > total test comes first because total - cursor_ would wrap if the cursor lay
    // past the end. The header needs its three 32-bit fields to fit in what remains.
    if (cursor_ > total || total - cursor_ < kItemHeaderSize) {
        return fail(CMESSAGE_MISSING_ITEM);
    }
    const unsigned char* p = buf_.data + cursor_;
    h.index = readU32(p);
    h.tag = readU32(p + 4);
    h.length = readU32(p + 8);
    return true;
}

// Running out of items is not an error for a caller asking what comes next, so the error peekItem
// set is cleared.
uint32_t Channel::peekIndex() {
    ItemHeader h;
    if (!peekItem(h)) {
        error_ = 0;
        return 0;
    }
    return h.index;
}

// Copies count bytes of an item whose payload is payloadLength long and moves
// past it; the item must lie inside the message.
bool Channel::readPayload(uint32_t payloadLength, void* destination, uint32_t count) {
    // The sum is taken in 64 bits so that a huge length in the item header cannot wrap past the
    // bounds check. The cursor moves past the whole payload even when fewer bytes are copied.
    const uint64_t start = uint64_t(cursor_) + kItemHeaderSize;
    if (start + payloadLength > size()) {
        return fail(CMESSAGE_INVALID_ARGUMENT);
    }
    if (count != 0) {
        std::memcpy(destination, buf_.data + start, count);
    }
    cursor_ = uint32_t(start + payloadLength);
    return true;
}

namespace {

// Short and long items cannot be absent, and asking for ITEM_NULL itself is a plain tag match.
bool nullAllowedFor(uint32_t tag) { return tag != ITEM_SHORT && tag != ITEM_LONG && tag != ITEM_NULL; }

}  // namespace

bool Channel::getItem(uint32_t index, uint32_t tag, void* destination, uint32_t capacity, uint32_t* length,
                      bool* absent) {
    // absent is reset first, so it reads false on every failure path.
    if (absent != nullptr) {
        *absent = false;
    }
    ItemHeader h;
    if (!peekItem(h)) {
        return false;
    }
    if (destination == nullptr) {
        return fail(CMESSAGE_INVALID_ARGUMENT);
    }
    // A null item must still carry the expected index. It is consumed with an empty payload.
    if (h.tag == ITEM_NULL && nullAllowedFor(tag) && h.index == index) {
        if (!readPayload(0, nullptr, 0)) {
            return false;
        }
        if (absent != nullptr) {
            *absent = true;
        }
        if (length != nullptr) {
            *length = 0;
        }
        return true;
    }
    if (h.tag != tag || h.index != index) {
        return fail(CMESSAGE_WRONG_TYPE);
    }
    // For output tags the header length is the area's capacity, while the payload on the wire is
    // only the 4-byte presence value.
    if (isOutputTag(tag)) {
        // Only the presence travels; the length is the area's capacity.
        if (capacity < 4) {
            return fail(CMESSAGE_TOO_LARGE);
        }
        if (!readPayload(4, destination, 4)) {
            return false;
        }
        if (length != nullptr) {
            *length = h.length;
        }
        return true;
    }
    // A payload exactly as long as the capacity is accepted, but then it gets no terminator:
    // capacity 8 with length 8 leaves no zero byte.
    if (h.length > capacity) {
        return fail(CMESSAGE_TOO_LARGE);
    }
    if (!readPayload(h.length, destination, h.length)) {
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(destination);
    // scramble is applied to the copied bytes, which is how scrambled strings are unscrambled
    // here.
    if (tag == ITEM_SCRAMBLED) {
        scramble(bytes, h.length);
    }
    if ((tag == ITEM_STRING || tag == ITEM_SCRAMBLED || tag == ITEM_BINARY) && h.length < capacity) {
        bytes[h.length] = 0;
    }
    if (length != nullptr) {
        *length = h.length;
    }
    return true;
}

// The width is checked before getItem because getItem would accept a shorter integer item. An
// ITEM_NULL header passes through, and getItem then rejects it for shorts and longs but reports it
// as absent for handles.
bool Channel::getFixed(uint32_t tag, unsigned char* bytes, uint32_t width, bool* absent) {
    ItemHeader h;
    if (!peekItem(h)) {
        return false;
    }
    // An integer item of another width is as wrong as another tag.
    if (h.tag == tag && h.length != width) {
        return fail(CMESSAGE_WRONG_TYPE);
    }
    return getItem(1, tag, bytes, width, nullptr, absent);
}

bool Channel::getShort(int16_t* value) {
    unsigned char b[2];
    if (value == nullptr) {
        return fail(CMESSAGE_INVALID_ARGUMENT);
    }
    if (!getFixed(ITEM_SHORT, b, 2, nullptr)) {
        return false;
    }
    *value = int16_t(readU16(b));
    return true;
}

bool Channel::getLong(int32_t* value) {
    unsigned char b[4];
    if (value == nullptr) {
        return fail(CMESSAGE_INVALID_ARGUMENT);
    }
    if (!getFixed(ITEM_LONG, b, 4, nullptr)) {
        return false;
    }
    *value = int32_t(readU32(b));
    return true;
}

bool Channel::getHandle(uint32_t tag, uint32_t* handle, bool* absent) {
    unsigned char b[4] = {};
    bool isAbsent = false;
    if (handle == nullptr) {
        return fail(CMESSAGE_INVALID_ARGUMENT);
    }
    if (!getFixed(tag, b, 4, &isAbsent)) {
        return false;
    }
    *handle = isAbsent ? 0 : readU32(b);
    if (absent != nullptr) {
        *absent = isAbsent;
    }
    return true;
}

bool Channel::getString(uint32_t tag, char* destination, uint32_t capacity, uint32_t* length, bool* absent) {
    if (tag != ITEM_STRING && tag != ITEM_SCRAMBLED) {
        return fail(CMESSAGE_INVALID_ARGUMENT);
    }
    return getItem(1, tag, destination, capacity, length, absent);
}

bool Channel::getText(uint32_t tag, std::string* text, bool* absent) {
    if (text == nullptr || (tag != ITEM_STRING && tag != ITEM_SCRAMBLED)) {
        return fail(CMESSAGE_INVALID_ARGUMENT);
    }
    ItemHeader h;
    if (!peekItem(h)) {
        return false;
    }
    // peekItem has already ensured the header fits, so this cannot go negative. Checking the
    // length against what remains keeps a bogus length from causing a huge allocation.
    const uint64_t avail = size() - cursor_ - kItemHeaderSize;
    if (h.tag == tag && h.length > avail) {
        return fail(CMESSAGE_INVALID_ARGUMENT);
    }
    // When the tag differs (for instance ITEM_NULL), one byte is enough, because getItem either
    // fails or reports the value absent with length 0.
    std::string out(h.tag == tag ? h.length + 1 : 1, '\0');
    uint32_t n = 0;
    if (!getItem(1, tag, out.data(), uint32_t(out.size()), &n, absent)) {
        return false;
    }
    // Drops the terminator that getItem wrote.
    out.resize(n);
    *text = std::move(out);
    return true;
}

bool Channel::getBinary(void* destination, uint32_t capacity, uint32_t* length, bool* absent, uint32_t index) {
    return getItem(index, ITEM_BINARY, destination, capacity, length, absent);
}

// The capacity comes from the item header. The presence comes from the 4-byte payload and stays 0
// when the item is absent, since b starts zeroed.
bool Channel::getOutput(uint32_t tag, uint32_t* capacity, uint32_t* presence, bool* absent) {
    if (capacity == nullptr || !isOutputTag(tag)) {
        return fail(CMESSAGE_INVALID_ARGUMENT);
    }
    unsigned char b[4] = {};
    bool isAbsent = false;
    uint32_t n = 0;
    if (!getItem(1, tag, b, 4, &n, &isAbsent)) {
        return false;
    }
    *capacity = n;
    if (presence != nullptr) {
        *presence = readU32(b);
    }
    if (absent != nullptr) {
        *absent = isAbsent;
    }
    return true;
}

}  // namespace qn
