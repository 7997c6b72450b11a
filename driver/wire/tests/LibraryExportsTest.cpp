// The built driver library as the driver manager sees it: what it exports,
// what it does not, what it links, and the message functions through dlsym.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "driver/wire/MessageBuffer.h"

namespace {

// RTLD_NOW makes dlopen fail if any symbol cannot be resolved, and RTLD_LOCAL keeps the library's
// symbols out of the global scope; the handle is closed only if it opened.
struct Library {
    void* handle = ::dlopen(QN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ~Library() {
        if (handle != nullptr) ::dlclose(handle);
    }
    template <typename F>
    F get(const char* name) const {
        // Yields null for a missing symbol, which callers check before use.
        return reinterpret_cast<F>(::dlsym(handle, name));
    }
};

// Collects the command's whole standard output; an empty string when popen fails, and pclose
// closes the pipe on return.
std::string run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    std::array<char, 4096> chunk{};
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) out.append(chunk.data(), n);
    return out;
}

TEST(DriverLibrary, LoadsWithEverySymbolResolved) {
    Library lib;
    // Because of RTLD_NOW, a non-null handle already proves every symbol resolved.
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
}

TEST(DriverLibrary, ExportsTheMessageFunctionsByName) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    for (const char* name : {"msgInitialize", "msgDestroy", "msgClean", "msgSend", "msgReceive", "msgPutDataItem",
                             "msgGetDataItem", "msgSetType", "msgGetType", "msgSetSize", "msgGetSize",
                             "msgSetExtraData", "msgGetExtraData", "onFindErrorASCII"}) {
        EXPECT_NE(::dlsym(lib.handle, name), nullptr) << name;
    }
}

TEST(DriverLibrary, ExportsNothingOfTheOdbc3Api) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    for (const char* name : {"SQLAllocHandle", "SQLFreeHandle", "SQLGetDiagRec", "SQLSetEnvAttr", "SQLFetchScroll",
                             "SQLEndTran", "SQLGetConnectAttr", "SQLColAttribute", "SQLAllocHandleStd"}) {
        // Each of these names must be absent from the library.
        EXPECT_EQ(::dlsym(lib.handle, name), nullptr) << name;
    }
}

// The wide entry points of ODBC 2.x functions stand beside the 8-bit ones.
TEST(DriverLibrary, ExportsWideFormsOfTheOdbc2Calls) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    for (const char* name : {"SQLConnectW", "SQLDriverConnectW", "SQLErrorW", "SQLExecDirectW", "SQLPrepareW",
                             "SQLDescribeColW", "SQLColAttributesW", "SQLGetInfoW", "SQLTablesW", "SQLColumnsW",
                             "SQLSetConnectOptionW", "SQLGetConnectOptionW", "SQLNativeSqlW"}) {
        EXPECT_NE(::dlsym(lib.handle, name), nullptr) << name;
    }
    // The wide forms of these calls must be absent as well.
    for (const char* name : {"SQLGetDiagRecW", "SQLColAttributeW", "SQLSetConnectAttrW", "SQLGetConnectAttrW"}) {
        EXPECT_EQ(::dlsym(lib.handle, name), nullptr) << name;
    }
}

TEST(DriverLibrary, LinksNeitherQtNorTheDriverManager) {
    // Redirecting stderr puts readelf's errors into the failure messages.
    const std::string needed = run(std::string("readelf -d --wide '") + QN_LIBRARY + "' 2>&1");
    // A NEEDED entry proves a real dynamic section was printed, so the absence checks below cannot
    // pass on an error message.
    ASSERT_NE(needed.find("(NEEDED)"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("libQt"), std::string::npos) << needed;
    // The bracket matches a NEEDED library name rather than other text in the output.
    EXPECT_EQ(needed.find("[libodbc.so"), std::string::npos) << needed;
    EXPECT_NE(needed.find("SYMBOLIC"), std::string::npos) << "linked without -Bsymbolic:\n" << needed;
}

TEST(DriverLibrary, ExportedFunctionsCarryAMessage) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    // These pointer types must match the exported signatures exactly; the cast hides any mismatch
    // from the compiler.
    auto init = lib.get<int (*)(qn::MessageBuffer*)>("msgInitialize");
    auto destroy = lib.get<void (*)(qn::MessageBuffer*)>("msgDestroy");
    auto setType = lib.get<int (*)(qn::MessageBuffer*, int32_t)>("msgSetType");
    auto setSize = lib.get<int (*)(qn::MessageBuffer*, uint32_t)>("msgSetSize");
    auto put = lib.get<uint32_t (*)(qn::MessageBuffer*, uint32_t, const void*, uint32_t)>("msgPutDataItem");
    auto get = lib.get<uint32_t (*)(qn::MessageBuffer*, uint32_t, void*, uint32_t)>("msgGetDataItem");
    auto send = lib.get<uint32_t (*)(int, qn::MessageBuffer*)>("msgSend");
    auto receive = lib.get<uint32_t (*)(int, qn::MessageBuffer*, const timeval*)>("msgReceive");
    auto getType = lib.get<int32_t (*)(qn::MessageBuffer*)>("msgGetType");
    auto name = lib.get<char* (*)(uint32_t, char*)>("onFindErrorASCII");
    ASSERT_TRUE(init && destroy && setType && setSize && put && get && send && receive && getType && name);

    int fds[2];
    // A socket pair gives two connected ends inside one process, so send and receive are tested
    // without a network.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    qn::MessageBuffer out, in;
    ASSERT_EQ(init(&out), 1);
    ASSERT_EQ(init(&in), 1);
    ASSERT_EQ(setType(&out, 42), 1);
    // The body size is set to the three bytes put at offset 0 next.
    ASSERT_EQ(setSize(&out, 3), 1);
    ASSERT_EQ(put(&out, 0, "xyz", 3), 3u);
    EXPECT_EQ(send(fds[0], &out), 100u);
    // A two-second limit makes a receive that gets nothing fail the test instead of hanging it.
    timeval tv{2, 0};
    EXPECT_EQ(receive(fds[1], &in, &tv), 100u);
    EXPECT_EQ(getType(&in), 42);
    char body[3] = {};
    EXPECT_EQ(get(&in, 0, body, 3), 3u);
    EXPECT_EQ(std::string(body, 3), "xyz");
    char text[64];
    // The error name is written into the caller's buffer, which is also what the call returns.
    EXPECT_STREQ(name(10061, text), "WSAECONNREFUSED");
    destroy(&out);
    destroy(&in);
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
