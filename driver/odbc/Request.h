// One request and its reply on a connection, with each failed step recorded
// under the native code of that step.
#pragma once

#include "Errors.h"

namespace qn::odbc {

class Request {
public:
    // `argumentsOnWire08S01`: option-like calls report argument failures as "08S01".
    Request(Connection &conn, ErrorRecord &rec, bool argumentsOnWire08S01 = false)
        : conn_(conn), rec_(rec), args08_(argumentsOnWire08S01) {}

    bool begin(int api);
    Request &handle(ItemTag tag, std::uint32_t value);
    Request &i16(std::int16_t v);
    Request &i32(std::int32_t v);
    Request &text(const char *s, long length);
    Request &scrambled(const char *s, long length);
    Request &output(ItemTag tag, std::uint32_t capacity, const void *area);
    Request &outputToken(ItemTag tag, std::uint32_t capacity, std::uint32_t presence);
    // Bound data: failures count as native 20004.
    bool binary(std::uint32_t index, const void *data, std::uint32_t length);

    // Sends, receives and returns the reply code; SQL_ERROR after any failed step.
    SQLRETURN run();
    // The reply to the block request sent ahead for `stmt` (see askAhead), received now
    // or put back from where it was held; its reply code.
    SQLRETURN resume(Statement &stmt);

    bool ok() const { return ok_; }
    // Reply reading; a failure records native 20013 (or 20014 for bound data).
    bool get16(std::int16_t &v);
    bool get32(std::int32_t &v);
    bool getHandle(ItemTag tag, std::uint32_t &v);
    bool getString(char *dest, std::uint32_t capacity, std::uint32_t &length, bool scrambled = false);
    bool getBound(std::uint32_t index, void *dest, std::uint32_t capacity, std::uint32_t &length);
    bool getBlock(void *dest, std::uint32_t capacity, std::uint32_t &length, std::uint32_t index = 1);
    std::uint32_t peekIndex() { return conn_.link->peekIndex(); }
    // Reads the next bound-data item of `index` and drops it.
    bool skipItem(std::uint32_t index);

    void fail(SQLINTEGER native, const char *state);

private:
    Connection &conn_;
    ErrorRecord &rec_;
    bool args08_;
    bool ok_ = true;
    bool first_ = true;
};

// Sends a request ahead of need without waiting for its reply; false when it did not go.
bool askAhead(Statement &stmt, int api, std::int32_t argument, std::int32_t second);
// Takes the reply to a request sent ahead aside into its statement, so that the
// connection is free for the next request.
void settleAskedAhead(Connection &conn);
// Forgets a reply held or still due for the statement (its result is gone).
void dropAskedAhead(Statement &stmt);

// Presence value for an output area: any non-zero 32-bit value.
std::uint32_t presenceOf(const void *p);

} // namespace qn::odbc
