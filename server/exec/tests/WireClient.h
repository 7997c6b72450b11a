#pragma once
// A raw protocol client over loopback TCP for tests and benchmarks of the real server:
// handshake and requests built with the test's own Req, no driver involved.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "TestSupport.h"
#include "driver/wire/Items.h"
#include "driver/wire/MessageBuffer.h"

namespace qn::exec::test {

class WireClient {
 public:
  // `from` binds the client's own address first (any 127.x.y.z works on loopback).
  explicit WireClient(int port, const char* from = nullptr) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      inet_pton(AF_INET, from, &local.sin_addr);
      bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    msgInitialize(&buffer_);
  }
  ~WireClient() {
    msgDestroy(&buffer_);
    close();
  }
  WireClient(const WireClient&) = delete;
  WireClient& operator=(const WireClient&) = delete;
  bool connected() const { return connected_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  bool send(int32_t type, uint32_t extra, const Req& r) {
    msgClean(&buffer_);
    msgSetType(&buffer_, type);
    msgSetExtraData(&buffer_, extra);
    if (!r.bytes.empty()) {
      msgSetSize(&buffer_, uint32_t(r.bytes.size()));
      msgPutDataItem(&buffer_, 0, r.bytes.data(), uint32_t(r.bytes.size()));
    }
    return msgSend(fd_, &buffer_) == qn::MESSAGE_OK;
  }
  // The reply's extra value, or nullopt when none came within `seconds`.
  std::optional<uint32_t> receive(std::vector<uint8_t>* data = nullptr, long seconds = 10) {
    timeval wait{seconds, 0};
    if (msgReceive(fd_, &buffer_, &wait) != qn::MESSAGE_OK) return std::nullopt;
    if (data) data->assign(buffer_.data, buffer_.data + msgGetSize(&buffer_));
    return msgGetExtraData(&buffer_);
  }
  // Sends one message and returns the reply's extra value (0xDEAD without a reply).
  uint32_t exchange(int32_t type, uint32_t extra, const Req& r, std::vector<uint8_t>* data = nullptr) {
    if (!send(type, extra, r)) return 0xDEAD;
    return receive(data).value_or(0xDEAD);
  }
  int16_t request(int n, const Req& r, std::vector<uint8_t>* data = nullptr) {
    return int16_t(exchange(req(n), 0x4000, r, data) & 0xFFFF);
  }
  bool handshake(uint32_t options = 0xD) {
    return exchange(qn::kHandshakeType, qn::kHandshakeExtra, Req().l(int32_t(options))) == qn::kHandshakeExtra;
  }
  int16_t connectTo(const std::string& dsn, std::vector<uint8_t>* data = nullptr) {
    return request(7, Req().x(dsn).s(-3).x("").s(0).x("").s(0), data);
  }
  int16_t execDirect(uint32_t stmt, const std::string& sql) {
    return request(11, Req().hstmt(stmt).t(sql).l(int32_t(sql.size())));
  }
  // The connection's first error record ("STATE message"), through request 10.
  std::string firstError() {
    Req r;
    r.h(0x9, 1).h(0x7, 1).hstmt(0).out(0x1204, 6).out(0x1206, 4).out(0x1204, 512).s(512).out(0x1205, 2);
    std::vector<uint8_t> data;
    if (request(10, r, &data) != 0) return "";
    Reply rep(data);
    std::string state = rep.t();
    rep.l();
    return state + " " + rep.t();
  }
  uint32_t allocStatement() {
    std::vector<uint8_t> data;
    if (request(3, Req().out(0x1208, 4), &data) != 0) return 0;
    return Reply::get(Reply(data).expect(0x8).payload.data());
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  qn::MessageBuffer buffer_{};
};

}  // namespace qn::exec::test
