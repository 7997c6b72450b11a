/*
 * Builds one request on a connection's Link, sends it and reads the reply, recording only the
 * first failing step in the given ErrorRecord. Once ok_ is false every later add or read is a
 * no-op, so a chain of calls can be checked once at run() or ok(). askAhead sends a block request
 * without waiting and records the statement in blockAskedFor. settleAskedAhead, run before any
 * other request begins, then takes that reply aside into the statement, and resume hands it back
 * later.
 */
#include "Request.h"

#include "Connect.h"

#include <vector>

#include <cstdint>

namespace qn::odbc {

std::uint32_t presenceOf(const void *p) {
    // Only the low 32 bits of the address are kept; when they are all zero the value becomes 1, so
    // a present area never reads as absent.
    const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
    return low != 0 ? low : 1u;
}

void Request::fail(SQLINTEGER native, const char *state) {
    // Only the first failure reaches rec_; a later failure of the same request leaves the recorded
    // error as it is.
    if (ok_)
        recordCommError(conn_, rec_, native, state);
    ok_ = false;
}

bool askAhead(Statement &stmt, int api, std::int32_t argument, std::int32_t second) {
    Connection &conn = *stmt.connection;
    // Any earlier reply still due on this connection is taken aside first, because the link
    // carries one reply at a time.
    settleAskedAhead(conn);
    Link &link = *conn.link;
    if (!link.begin(requestType(api)) || !link.putHandle(ITEM_HSTMT, stmt.serverHandle) ||
        !link.putLong(argument) || !link.putLong(second) || !link.send())
        return false; // the next request meets the broken connection itself
    // Set only after a successful send, so blockAskedFor never names a statement whose request did
    // not go out.
    conn.blockAskedFor = &stmt;
    return true;
}

void settleAskedAhead(Connection &conn) {
    Statement *stmt = conn.blockAskedFor;
    if (!stmt)
        return;
    conn.blockAskedFor = nullptr;
    stmt->replyHeld = true;
    // heldFailed is true when the reply never arrived or could not be copied out of the link.
    stmt->heldFailed = !conn.link->receive() || !conn.link->holdReply(stmt->heldReply);
    // The request about to go may name the statement, and the server then forgets the
    // failure's diagnostics: they are read now.
    if (!stmt->heldFailed && conn.link->replyCode() == SQL_ERROR)
        fetchServerError(conn, stmt->heldError, stmt->serverHandle);
}

void loseAskedAhead(Connection &conn) {
    // Nothing is read from the link here: a reply still due is simply marked as failed for its
    // statement.
    if (Statement *stmt = conn.blockAskedFor) {
        stmt->replyHeld = true;
        stmt->heldFailed = true;
        conn.blockAskedFor = nullptr;
    }
}

void dropAskedAhead(Statement &stmt) {
    // A reply still due is first read off the link, which keeps the connection's replies in step,
    // and is then thrown away.
    if (stmt.connection && stmt.connection->blockAskedFor == &stmt)
        settleAskedAhead(*stmt.connection);
    stmt.replyHeld = false;
    stmt.heldFailed = false;
    stmt.heldError.clear();
    std::vector<unsigned char>().swap(stmt.heldReply);
}

SQLRETURN Request::resume(Statement &stmt) {
    Connection &conn = *stmt.connection;
    // The reply is either still on the wire for this statement and received now, or it was held
    // and is put back into the link; a held diagnostic becomes the statement's error.
    if (conn.blockAskedFor == &stmt) {
        conn.blockAskedFor = nullptr;
        if (!conn.link->receive()) {
            fail(kReceiving, "08S01");
            return SQL_ERROR;
        }
    } else {
        const bool usable = !stmt.heldFailed && conn.link->restoreReply(stmt.heldReply);
        stmt.replyHeld = false;
        stmt.heldFailed = false;
        std::vector<unsigned char>().swap(stmt.heldReply);
        if (stmt.heldError.set) {
            stmt.error = stmt.heldError;
            stmt.heldError.clear();
        }
        if (!usable) {
            fail(kReceiving, "08S01");
            return SQL_ERROR;
        }
    }
    return conn.link->replyCode();
}

bool Request::begin(int api) {
    if (conn_.link)
        settleAskedAhead(conn_);
    if (!conn_.link || !conn_.link->begin(requestType(api)))
        fail(kBeginRequest, "08S01");
    return ok_;
}

Request &Request::handle(ItemTag tag, std::uint32_t value) {
    if (ok_ && !conn_.link->putHandle(tag, value))
        fail(kAddArgument, (first_ || args08_) ? "08S01" : "S1001");
    first_ = false;
    return *this;
}

Request &Request::i16(std::int16_t v) {
    if (ok_ && !conn_.link->putShort(v))
        fail(kAddArgument, (first_ || args08_) ? "08S01" : "S1001");
    first_ = false;
    return *this;
}

Request &Request::i32(std::int32_t v) {
    if (ok_ && !conn_.link->putLong(v))
        fail(kAddArgument, (first_ || args08_) ? "08S01" : "S1001");
    first_ = false;
    return *this;
}

Request &Request::text(const char *s, long length) {
    if (ok_ && !conn_.link->putString(s, length))
        fail(kAddString, args08_ ? "08S01" : "S1001");
    first_ = false;
    return *this;
}

Request &Request::scrambled(const char *s, long length) {
    if (ok_ && !conn_.link->putScrambled(s, length))
        fail(kAddString, args08_ ? "08S01" : "S1001");
    first_ = false;
    return *this;
}

Request &Request::output(ItemTag tag, std::uint32_t capacity, const void *area) {
    if (ok_ && !conn_.link->putOutput(tag, capacity, area != nullptr, presenceOf(area)))
        fail(kAddOutputArea, "S1001");
    first_ = false;
    return *this;
}

Request &Request::outputToken(ItemTag tag, std::uint32_t capacity, std::uint32_t presence) {
    if (ok_ && !conn_.link->putOutput(tag, capacity, true, presence))
        fail(kAddOutputArea, "S1001");
    first_ = false;
    return *this;
}

bool Request::binary(std::uint32_t index, const void *data, std::uint32_t length) {
    // Bound data leaves first_ as it is and returns ok_ instead of the request, so it cannot be
    // chained.
    if (ok_ && !conn_.link->putBinary(index, data, length))
        fail(kAddBoundData, "08S01");
    return ok_;
}

SQLRETURN Request::run() {
    if (!ok_)
        return SQL_ERROR;
    if (!conn_.link->send()) {
        fail(kSending, "08S01");
        return SQL_ERROR;
    }
    if (!conn_.link->receive()) {
        fail(kReceiving, "08S01");
        return SQL_ERROR;
    }
    return conn_.link->replyCode();
}

bool Request::get16(std::int16_t &v) {
    if (ok_ && !conn_.link->getShort(v))
        fail(kReadReplyItem, "08S01");
    return ok_;
}

bool Request::get32(std::int32_t &v) {
    if (ok_ && !conn_.link->getLong(v))
        fail(kReadReplyItem, "08S01");
    return ok_;
}

bool Request::getHandle(ItemTag tag, std::uint32_t &v) {
    if (ok_ && !conn_.link->getHandle(tag, v))
        fail(kReadReplyItem, "08S01");
    return ok_;
}

bool Request::getString(char *dest, std::uint32_t capacity, std::uint32_t &length, bool scrambled) {
    if (ok_ && !conn_.link->getString(dest, capacity, length, scrambled))
        fail(kReadReplyItem, "08S01");
    return ok_;
}

bool Request::getBound(std::uint32_t index, void *dest, std::uint32_t capacity, std::uint32_t &length) {
    if (ok_ && !conn_.link->getBinary(index, dest, capacity, length))
        fail(kReadBoundData, "S1001");
    return ok_;
}

bool Request::skipItem(std::uint32_t index) {
    // The scratch buffer is as large as the link's maximum message size, and what is read into it
    // is discarded.
    std::vector<unsigned char> scratch(conn_.link->maximumSize());
    std::uint32_t got = 0;
    return getBound(index, scratch.data(), static_cast<std::uint32_t>(scratch.size()), got);
}

bool Request::getBlock(void *dest, std::uint32_t capacity, std::uint32_t &length, std::uint32_t index) {
    // Unlike getBound, a failed block read records native 20013 with 08S01.
    if (ok_ && !conn_.link->getBinary(index, dest, capacity, length))
        fail(kReadReplyItem, "08S01");
    return ok_;
}

} // namespace qn::odbc
