/*
 * Adapts a qn::Channel to the Link interface that the rest of the driver talks through. Each
 * override passes straight to one channel call, sometimes reordering arguments, picking an item
 * tag or adding a fixed argument. The channel is owned by the adapter and lives as long as it
 * does. makeChannelLink is the only way to build one, and it hands the caller sole ownership.
 */
#include "Link.h"

namespace qn::odbc {

namespace {

// Kept in an unnamed namespace, so other files see it only through Link.
class ChannelLink final : public Link {
public:
    bool isOpen() const override { return ch_.isOpen(); }
    unsigned error() const override { return ch_.errorCode(); }
    std::uint32_t maximumSize() const override { return ch_.maxSize(); }
    std::int16_t lastReplyCode() const override { return ch_.lastReplyCode(); }
    void setLastReplyCode(std::int16_t code) override { ch_.setLastReplyCode(code); }

    bool begin(std::int32_t type) override { return ch_.beginRequest(type); }
    bool putShort(std::int16_t value) override { return ch_.putShort(value); }
    bool putLong(std::int32_t value) override { return ch_.putLong(value); }
    bool putHandle(ItemTag tag, std::uint32_t value) override { return ch_.putHandle(tag, value); }
    // The length is narrowed to the channel's 32-bit argument.
    bool putString(const char *text, long length) override {
        return ch_.putString(text, static_cast<std::int32_t>(length));
    }
    bool putScrambled(const char *text, long length) override {
        return ch_.putScrambled(text, static_cast<std::int32_t>(length));
    }
    // Link takes the item index first; the channel wants it after the data and length.
    bool putBinary(std::uint32_t index, const void *data, std::uint32_t length) override {
        return ch_.putBinary(data, length, index);
    }
    // A missing output area still takes its slot in the request: it is sent as a null item instead
    // of an output token.
    bool putOutput(ItemTag tag, std::uint32_t capacity, bool present, std::uint32_t presence) override {
        return present ? ch_.putOutputToken(tag, presence, capacity) : ch_.putNull();
    }
    bool send() override { return ch_.send(); }
    bool receive() override { return ch_.receive(); }
    std::int16_t replyCode() override { return ch_.replyCode(); }

    bool getShort(std::int16_t &value) override { return ch_.getShort(&value); }
    bool getLong(std::int32_t &value) override { return ch_.getLong(&value); }
    bool getHandle(ItemTag tag, std::uint32_t &value) override { return ch_.getHandle(tag, &value); }
    // The scrambled flag only picks which item tag the channel reads the string under.
    bool getString(char *dest, std::uint32_t capacity, std::uint32_t &length, bool scrambled) override {
        return ch_.getString(scrambled ? ITEM_SCRAMBLED : ITEM_STRING, dest, capacity, &length);
    }
    bool getBinary(std::uint32_t index, void *dest, std::uint32_t capacity, std::uint32_t &length) override {
        // The fifth argument is passed as nullptr; only the byte count comes back through
        // `length`.
        return ch_.getBinary(dest, capacity, &length, nullptr, index);
    }
    std::uint32_t peekIndex() override { return ch_.peekIndex(); }
    // An empty copy counts as failure, so a caller never holds a reply it cannot restore.
    bool holdReply(std::vector<unsigned char> &into) override {
        into = ch_.copyMessage();
        return !into.empty();
    }
    bool restoreReply(const std::vector<unsigned char> &held) override { return ch_.loadMessage(held); }
    // Detaching is skipped on a channel that is not open, so a second detach does nothing.
    void detach() override {
        if (ch_.isOpen())
            ch_.detach();
    }
    qn::Channel &channel() override { return ch_; }

private:
    qn::Channel ch_;
};

} // namespace

// Each call builds a fresh channel with its own state.
std::unique_ptr<Link> makeChannelLink() { return std::make_unique<ChannelLink>(); }

} // namespace qn::odbc
