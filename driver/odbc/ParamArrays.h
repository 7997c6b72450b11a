// Arrays of parameters as the wire carries them: one array per parameter (column-wise).
// Parameters an application binds row-wise, or with a bind offset, are copied into such
// arrays for the request, and output values are put back into its rows afterwards.
#pragma once

#include "Records.h"

#include <vector>

namespace qn::odbc {

class Request;

struct ColumnWiseParams {
    std::vector<Binding> table; // bindings over the arrays below
    std::vector<std::vector<unsigned char>> data;
    std::vector<std::vector<SQLLEN>> indicators;
};

// True when the statement's parameters are bound row-wise or with an offset; `out` then
// holds column-wise copies of the first `last` parameters.
bool gatherParams(const Statement &stmt, std::size_t last, ColumnWiseParams &out);
// How many rows of the array go in one request when all of them would not fit a message
// of `maxSize` bytes beside `fixed` bytes of the rest; 0 when they fit (or cannot be split).
SQLULEN rowsPerMessage(const Statement &stmt, std::size_t last, std::size_t fixed, std::uint32_t maxSize);
// Output values of the copies back into the application's rows.
void scatterParams(Statement &stmt, const ColumnWiseParams &copies);
// The per-row statuses the server sends after an execution, when they were asked for.
bool readParamStatus(Statement &stmt, Request &req);

} // namespace qn::odbc
