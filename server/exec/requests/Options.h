#pragma once
// Which connection and statement options a client may set or read on the server.
// Options that name files, libraries, windows or addresses of the server never pass.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace qn::exec {

enum class OptionKind { Refused, Number, String };

OptionKind connectionOptionKind(int16_t option, bool forSet);
OptionKind statementOptionKind(int16_t option, bool forSet);

// Integer attributes of ODBC 3 that a client reads with an area of 8 bytes; the reply
// carries as many bytes as the back end wrote.
bool readableIntegerAttribute(int16_t option, bool statement);
constexpr uint32_t kAttributeReadCapacity = 8;

// Reads an integer attribute through `call(area, capacity, &length)` and returns how
// many bytes of the area the back end wrote (4 or 8); the area holds the value.
template <typename Call>
size_t readWrittenWidth(Call call, uint8_t (&area)[8], int16_t& code) {
  // Two fill patterns, so a value byte equal to one of them cannot hide a write.
  size_t written = 0;
  for (uint8_t fill : {uint8_t(0x5A), uint8_t(0xA5)}) {
    for (uint8_t& b : area) b = fill;
    code = call(area);
    if (code != 0 && code != 1) return 0;
    for (size_t i = 0; i < 8; ++i)
      if (area[i] != fill && i + 1 > written) written = i + 1;
  }
  return written > 4 ? 8 : 4;
}

constexpr int16_t kRowsetSizeOption = 9;
constexpr int16_t kBindTypeOption = 5;
constexpr int16_t kBulkReadOption = int16_t(4287);
constexpr int16_t kDeferredBindOption = int16_t(4286);
constexpr size_t kMaxRowsetSize = 65535;

}  // namespace qn::exec
