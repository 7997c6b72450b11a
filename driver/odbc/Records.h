// Environment, connection and statement records, and the error record each keeps.
#pragma once

#include "Browse.h"
#include "Link.h"

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qn::odbc {

constexpr SQLUSMALLINT SQL_DEFERRED_BIND = 4286;
constexpr SQLUSMALLINT SQL_ENABLE_BULK_READ = 4287;
constexpr SQLINTEGER kNotCapableNative = 21000;

// Set by the Unicode build: its applications get wide SQL types (SQL_WVARCHAR) as the
// data source gives them to a wide connection.
extern bool gWideTypes;

// Native codes of communication failures, by the step that failed.
enum CommStep : SQLINTEGER {
    kBeginRequest = 20000,
    kAddOutputArea = 20001,
    kAddString = 20002,
    kAddArgument = 20003,
    kAddBoundData = 20004,
    kReadReplyItem = 20013,
    kReadBoundData = 20014,
    kSending = 20020,
    kReceiving = 20021,
    kReachServer = 20030,
};

struct ErrorRecord {
    bool set = false;
    std::string state;
    std::string message;
    SQLINTEGER native = 0;

    void clear() {
        set = false;
        state.clear();
        message.clear();
        native = 0;
    }
};

struct Environment {
    std::uint32_t block = 0;
    SQLINTEGER odbcVersion = static_cast<SQLINTEGER>(SQL_OV_ODBC2); // as the application declared it (Unicode build)
};

struct ColumnDescriptor {
    char name[64] = {};
    std::uint32_t precision = 0;
    std::int16_t returnCode = -1;
    std::int16_t nameLength = 0;
    std::int16_t sqlType = 0;
    std::int16_t scale = 0;
    std::int16_t nullable = 0;
};

struct Binding {
    void *data = nullptr;
    SQLLEN length = 0;
    SQLLEN *indicator = nullptr;
    bool usable = false;
    SQLSMALLINT cType = 0;
    SQLSMALLINT ioType = SQL_PARAM_INPUT;
    bool parameter = false;
    // Parameters: the rest of the binding, and the buffer as the server has it bound
    // (arrays are sent with each text as long as its longest value).
    SQLSMALLINT sqlType = 0;
    SQLULEN precision = 0;
    SQLSMALLINT scale = 0;
    SQLLEN serverLength = 0;
    bool serverUsable = false;
    std::unique_ptr<ColumnDescriptor> descriptor; // columns only
    // What SQLGetData calls taught the GetData cache (columns only).
    std::int32_t getDataLength = 0;
    std::uint32_t offset = 0;
    bool cached = false;
    SQLSMALLINT learnedCType = 0;
    // How much of the current row's cached value SQLGetData has handed out.
    SQLLEN served = 0;
    bool servedWhole = false;
    // The current row's value whole, when the block held only its first piece: its
    // index in the statement's whole values, or -1.
    int whole = -1;

    // An input parameter's value is only read, and its indicator alone gives its length.
    bool inputOnly() const { return parameter && ioType == SQL_PARAM_INPUT; }

    bool bound() const { return data != nullptr || indicator != nullptr; }
    void clearBinding() {
        data = nullptr;
        length = 0;
        indicator = nullptr;
        usable = false;
        cType = 0;
        ioType = SQL_PARAM_INPUT;
        parameter = false;
    }
};

struct PendingOption {
    SQLUSMALLINT option = 0;
    bool isString = false;
    SQLULEN number = 0;
    std::string text;
};

struct Statement;

struct Connection {
    Environment *environment = nullptr;
    std::mutex lock;
    std::unique_ptr<Link> link;
    ErrorRecord error;
    SQLULEN rowsetSize = 1;
    SQLULEN cursorType = 0;
    std::vector<Statement *> statements;
    bool handshakeDone = false;
    bool optionsApplied = false;
    std::uint32_t requestedOptions = 0;
    bool wideConnect = false;  // the last connect came through a wide entry point
    std::vector<PendingOption> pending;
    std::uint32_t maxStatements = 0;
    std::uint32_t statementCount = 0;
    std::uint32_t grantedOptions = 0xFFFFFFFFu;
    bool infoReceived = false;
    bool bitmapReceived = false;
    std::array<std::uint8_t, 100> functionBitmap{};
    std::array<std::uint8_t, 76> infoBlock{};

    // Keyword values of the data source or connection string.
    std::string driver, dsn, serverDsn, serverName, storedIp, networkAddr, port, encryption, timeout = "0";
    bool tryIp = false;

    bool connected = false;
    bool connectedAtServer = false;
    bool browseComplete = false;
    BrowseState browse;
    SQLULEN deferredBind = 0;
    SQLULEN bulkRead = 0;
    bool bulkFromKey = false;
    // The statement whose next block was asked for ahead and whose reply is still on its
    // way; whatever is sent next on this connection first takes that reply aside.
    Statement *blockAskedFor = nullptr;
};

struct Statement {
    Connection *connection = nullptr;
    std::uint32_t serverHandle = 0;
    ErrorRecord error;
    std::vector<Binding> columns;
    SQLULEN rowsetSize = 1;
    std::vector<Binding> params;
    SQLULEN paramSetSize = 1;
    // Markers of the statement prepared or executed last: bindings beyond them are not
    // the statement's, and their buffers may be long gone.
    std::size_t markers = SIZE_MAX;
    bool searchedChange = false; // the statement is a searched UPDATE or DELETE
    // Parameter arrays of an ODBC 3 application: row-wise binding (the row's size; 0 for
    // column-wise), the bind offset and the per-row status array.
    SQLULEN paramBindType = 0;
    SQLULEN *paramBindOffset = nullptr;
    SQLUSMALLINT *paramStatus = nullptr;
    // An array too large for one message goes in parts: the part's first row, and whether
    // the server still holds a part's size rather than the application's.
    SQLULEN paramFirstRow = 0;
    bool paramSetSplit = false;
    SQLULEN *rowCounter = nullptr;
    bool rowCounterSet = false;
    int needDataKind = 0;
    int needDataNumber = 0;
    std::uint32_t grantedOptions = 0;
    bool catalogResult = false;
    bool localBindings = false;
    SQLSMALLINT columnCount = -1;
    bool describeValid = false;
    int bulkState = 0;
    SQLULEN bulkRowsetSize = 0;
    std::uint32_t bulkBudget = 0;
    SQLULEN deferredBind = 0;
    bool bindingsChanged = false;
    bool bulkFromKey = false; // bulk reading came from the data source's key and may step aside
    // GetData cache: -1 off, 0 armed, 1 learning, 2 active, 3 exhausted.
    int cacheState = -1;
    std::vector<unsigned char> cacheBuffer;
    std::uint32_t cacheSize = 256;
    // Bulk reading: the block and where serving stands in it.
    bool bulkLaidOut = false;
    bool bulkWithBindings = false;
    std::uint32_t stride = 0;
    std::uint32_t rowsPerBlock = 0;
    std::uint32_t rowsInBlock = 0;
    std::uint32_t nextRow = 0;
    bool bulkOnRow = false; // the last fetch served a row of the block
    std::vector<unsigned char> block;
    // Each laid-out column as it was bound (or learned) when the layout was made.
    struct BulkColumn {
        std::size_t column;
        std::uint32_t offset;
        SQLLEN length;
        SQLSMALLINT cType;
    };
    std::vector<BulkColumn> bulkColumns;
    std::vector<unsigned char> packedBlock; // a compact block as it arrived
    // Values of the block longer than their column's area, sent whole after it.
    struct WholeValue {
        std::uint32_t row;
        std::uint32_t column;
        std::vector<unsigned char> bytes;
    };
    std::vector<WholeValue> wholeValues;
    // The reply to a block request sent ahead, taken aside when another request went
    // first; `heldFailed` when it never arrived.
    bool replyHeld = false;
    bool heldFailed = false;
    std::vector<unsigned char> heldReply;
    ErrorRecord heldError; // a failed held reply's diagnostic, read before it could go

    Link &link() { return *connection->link; }
};

} // namespace qn::odbc
