// The server core's request handler: one execution session per client connection.
#include <cstring>

#include "ExecSession.h"
#include "core/RequestHandler.h"
#include "core/ServerConfig.h"
#include "driver/wire/MessageBuffer.h"

namespace qn::server {

namespace {

// Function numbers of the two execute requests; each one received bumps the connection's statement
// count, whatever its outcome.
constexpr int kExecDirect = 11;
constexpr int kExecute = 12;

class ExecRequestHandler : public RequestHandler {
 public:
  // limitsOf also keeps the limits in limits_, so a session rebuilt after disconnected() gets the
  // same ones.
  explicit ExecRequestHandler(const ConnectionContext& context)
      : session_(std::make_unique<exec::ExecSession>(limitsOf(context))) {
    session_->setAccess(context.config, context.peerAddress);
  }

  void handle(ConnectionContext& context, const qn::MessageBuffer& request, qn::MessageBuffer& reply) override {
    // disconnected() drops the session; a later request builds a fresh one with the saved limits
    // and access settings.
    if (!session_) {
      session_ = std::make_unique<exec::ExecSession>(limits_);
      session_->setAccess(context.config, context.peerAddress);
    }
    auto type = int32_t(headerField(request, kOffType));
    uint32_t size = headerField(request, kOffSize);
    uint32_t extra = headerField(request, kOffExtra);
    std::vector<uint8_t>& items = items_;  // its capacity serves the next replies too
    int16_t code = session_->handle(type, extra, request.data, size, items);
    // Items go into the reply only when msgSetSize reports 1.
    if (!items.empty() && msgSetSize(&reply, uint32_t(items.size())) == 1) {
      std::memcpy(reply.data, items.data(), items.size());
    } else if (!items.empty()) {
      code = SQL_ERROR;  // the session checked the size; the buffer disagreed
    }
    // A buffer grown past 4 MiB (4 << 20 bytes) is freed so one large reply does not hold that
    // memory for the rest of the connection.
    if (items.capacity() > (size_t(4) << 20)) std::vector<uint8_t>().swap(items);
    // The return code travels sign-extended in the extra field: SQL_ERROR (-1) goes as 0xFFFFFFFF.
    msgSetExtraData(&reply, uint32_t(int32_t(code)));
    // The top bit marks a request type and is masked off to get the function number.
    int function = int(uint32_t(type) & 0x7FFFFFFFu);
    if (function == kExecDirect || function == kExecute) ++context.statements;
    context.dataSource = session_->dataSourceName();
  }

  void afterReply(ConnectionContext&) override {
    if (session_) session_->afterReply();
  }

  void disconnected(ConnectionContext&) override { session_.reset(); }

  void cancel(ConnectionContext&) override {
    if (session_) session_->cancelRunning();
  }

 private:
  exec::Limits limitsOf(const ConnectionContext& context) {
    limits_.grantedOptions = context.grantedOptions;
    limits_.maxStatements = context.maxStatements;
    limits_.wideConnect = (context.requestedOptions & exec::kOptionWideConnect) != 0;
    // Wide types need both requested bits; without wide connect they stay off.
    limits_.wideTypes = limits_.wideConnect && (context.requestedOptions & exec::kOptionWideTypes) != 0;
    // A message size of 32 or less keeps the default in limits_.
    if (context.maxMessageSize > 32) limits_.maxMessage = context.maxMessageSize;
    return limits_;
  }

  exec::Limits limits_;
  std::unique_ptr<exec::ExecSession> session_;
  std::vector<uint8_t> items_;
};

class ExecFactory : public RequestHandlerFactory {
 public:
  std::unique_ptr<RequestHandler> create(ConnectionContext& context) override {
    return std::make_unique<ExecRequestHandler>(context);
  }
};

}  // namespace

std::unique_ptr<RequestHandlerFactory> makeRequestHandlerFactory(const ServerConfig&) {
  exec::backend::prepareProcess();  // before the server starts its threads
  return std::make_unique<ExecFactory>();
}

}  // namespace qn::server
