/*
 * Encodes and decodes the item format: each item is a 12-byte header of three little-endian 32-bit
 * words (index, tag, length) followed by its payload. ItemReader walks a borrowed buffer with one
 * cursor, and its getters must be called in the order the request lays out its items. Each getter
 * reads one item and checks its tag and length, throwing MalformedRequest on any mismatch.
 * ItemWriter appends to a vector it does not own, giving index 1 to every item except binary ones.
 * Output tags carry only a 4-byte presence value, and their length word holds the caller's
 * capacity.
 */
#include "protocol/Items.h"

#include <algorithm>
#include <cstring>

namespace qn::exec {

// Little-endian whatever the host order; p needs four readable bytes.
uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void writeU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Example: "ab" reverses to "ba", then each byte is XORed with 0x08, giving "ji".
std::string scramble(std::string_view text) {
  std::string out(text.rbegin(), text.rend());
  for (char& c : out) c = char(uint8_t(c) ^ 0x08);
  return out;
}

uint32_t ItemReader::peekIndex() const {
  // pos_ > size_ is tested first so that size_ - pos_ cannot wrap around as an unsigned value.
  if (pos_ > size_ || size_ - pos_ < kItemHeaderSize) return 0;
  return readU32(data_ + pos_);
}

uint32_t ItemReader::peekTag() const {
  if (pos_ > size_ || size_ - pos_ < kItemHeaderSize) return 0;
  return readU32(data_ + pos_ + 4);
}

Item ItemReader::next() {
  if (pos_ > size_ || size_ - pos_ < kItemHeaderSize) throw MalformedRequest("missing item");
  Item it;
  it.index = readU32(data_ + pos_);
  it.tag = readU32(data_ + pos_ + 4);
  it.length = readU32(data_ + pos_ + 8);
  // For an output tag the length is a capacity, not a payload. OutString (0x1204) has bit 0x200
  // set, so only 4 bytes are consumed even when length is 1000.
  it.payloadSize = (it.tag & tag::OutputFlag) ? 4 : it.length;
  size_t start = pos_ + kItemHeaderSize;
  // Compared against size_ - start rather than start + payloadSize, so a huge length cannot
  // overflow. The header check keeps start within size_.
  if (it.payloadSize > size_ - start) throw MalformedRequest("item runs past the message");
  it.payload = data_ + start;
  // The cursor moves only after every check has passed; a throw leaves pos_ where it was.
  pos_ = start + it.payloadSize;
  return it;
}

Item ItemReader::expect(uint32_t expectedTag, bool nullAllowed) {
  Item it = next();
  if (it.tag == tag::Null && nullAllowed) {
    // A null item is accepted only where the caller allows it, and only with a zero length.
    if (it.length != 0) throw MalformedRequest("null item with a payload");
    return it;
  }
  if (it.tag != expectedTag) throw MalformedRequest("unexpected item tag");
  return it;
}

int16_t ItemReader::getShort() {
  Item it = expect(tag::Short, false);
  if (it.length != 2) throw MalformedRequest("short item of wrong length");
  // The two bytes are joined and then reinterpreted as signed: FF FF reads as -1.
  return int16_t(uint16_t(it.payload[0] | it.payload[1] << 8));
}

int32_t ItemReader::getLong() {
  Item it = expect(tag::Long, false);
  if (it.length != 4) throw MalformedRequest("long item of wrong length");
  return int32_t(readU32(it.payload));
}

uint32_t ItemReader::getHandle(uint32_t expectedTag) {
  Item it = expect(expectedTag, true);
  // A null item reads as handle 0, the same as no handle.
  if (it.tag == tag::Null) return 0;
  if (it.length != 4) throw MalformedRequest("handle item of wrong length");
  return readU32(it.payload);
}

std::optional<std::string> ItemReader::getString() {
  Item it = expect(tag::String, true);
  if (it.tag == tag::Null) return std::nullopt;
  // The payload is copied byte for byte, embedded NULs included.
  return std::string(reinterpret_cast<const char*>(it.payload), it.payloadSize);
}

std::optional<std::string> ItemReader::getScrambled() {
  Item it = expect(tag::Scrambled, true);
  if (it.tag == tag::Null) return std::nullopt;
  return scramble(std::string_view(reinterpret_cast<const char*>(it.payload), it.payloadSize));
}

std::optional<std::vector<uint8_t>> ItemReader::getBinary() {
  Item it = expect(tag::Binary, true);
  if (it.tag == tag::Null) return std::nullopt;
  return std::vector<uint8_t>(it.payload, it.payload + it.payloadSize);
}

OutArea ItemReader::getOut(uint32_t expectedTag) {
  Item it = expect(expectedTag, true);
  if (it.tag == tag::Null) return {};
  // The 4-byte payload must be non-zero. A null item gives present = false and capacity 0, so an
  // absent area and a zero-capacity area differ only by `present`.
  if (readU32(it.payload) == 0) throw MalformedRequest("output area without presence value");
  return {true, it.length};
}

ItemReader::OptionValue ItemReader::getOptionValue() {
  OptionValue v;
  // Peeks without consuming. A null item counts as a string and yields empty text with isString
  // set; any other tag goes to getLong, which throws unless it is a long.
  if (peekTag() == tag::String || peekTag() == tag::Null) {
    v.isString = true;
    v.text = getString().value_or(std::string());
  } else {
    v.number = getLong();
  }
  return v;
}

Item ItemReader::getBoundData(uint32_t index, size_t maxSize) {
  Item it = expect(tag::Binary, false);
  // Binding number 0 must arrive as index 1; the index is checked before the size.
  if (it.index != index) throw MalformedRequest("bound data for another binding");
  if (it.payloadSize > maxSize) throw MalformedRequest("bound data larger than its buffer");
  return it;
}

void ItemWriter::header(uint32_t index, uint32_t tagValue, uint32_t length) {
  size_t at = out_.size();
  // The length is stored truncated to 32 bits.
  out_.resize(at + kItemHeaderSize);
  writeU32(&out_[at], index);
  writeU32(&out_[at + 4], tagValue);
  writeU32(&out_[at + 8], length);
}

void ItemWriter::putShort(int16_t v) {
  header(1, tag::Short, 2);
  out_.push_back(uint8_t(uint16_t(v)));
  out_.push_back(uint8_t(uint16_t(v) >> 8));
}

void ItemWriter::putLong(int32_t v) {
  header(1, tag::Long, 4);
  size_t at = out_.size();
  out_.resize(at + 4);
  writeU32(&out_[at], uint32_t(v));
}

void ItemWriter::putHandle(uint32_t tagValue, uint32_t handle) {
  header(1, tagValue, 4);
  size_t at = out_.size();
  out_.resize(at + 4);
  writeU32(&out_[at], handle);
}

void ItemWriter::putString(std::string_view text) {
  header(1, tag::String, uint32_t(text.size()));
  out_.insert(out_.end(), text.begin(), text.end());
}

void ItemWriter::putStringFitting(std::string_view text, int64_t capacity) {
  // The capacity includes the terminator: capacity 5 with "hello world" sends "hell". A capacity
  // of 0 or below sends an empty string.
  size_t room = capacity > 0 ? size_t(capacity - 1) : 0;
  putString(text.substr(0, std::min(room, text.size())));
}

void ItemWriter::putScrambled(std::string_view text) {
  std::string s = scramble(text);
  header(1, tag::Scrambled, uint32_t(s.size()));
  out_.insert(out_.end(), s.begin(), s.end());
}

void ItemWriter::putBinary(const void* bytes, size_t n, uint32_t index) {
  header(index, tag::Binary, uint32_t(n));
  const auto* p = static_cast<const uint8_t*>(bytes);
  // Skipped for n = 0, so a null pointer with no bytes is never used as a range.
  if (n) out_.insert(out_.end(), p, p + n);
}

uint8_t* ItemWriter::reserveBinary(size_t n, uint32_t index) {
  header(index, tag::Binary, uint32_t(n));
  const size_t at = out_.size();
  out_.resize(at + n);
  // The pointer is valid only until the next append, since any resize of out_ may move the buffer.
  return out_.data() + at;
}

void ItemWriter::putNull() { header(1, tag::Null, 0); }

}  // namespace qn::exec
