// A Qt application that gives its window to SQLDriverConnect through the driver manager:
// the driver loads its setup library and shows the connect prompt on that window.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Reads the first whitespace-separated token of the "port" file in the ODBCSYSINI folder. Both the
// server definition written in SetUp and the expected output in the first test use it, so they
// agree. A missing file yields an empty string.
std::string port() {
    std::ifstream in(std::string(std::getenv("ODBCSYSINI")) + "/port");
    std::string p;
    in >> p;
    return p;
}

// What happens to the prompt, if one is shown.
struct Script {
    // Set when the poll sees any modal widget at all.
    bool shown = false;
    // True only when the dialog's parent is this fixture's host window.
    bool parented = false;
    // The object name of the last modal dialog seen, which tells the connect prompt from the setup
    // dialog.
    QString name;
    // Fills in and closes the dialog. When empty, the poll clicks Cancel instead.
    std::function<void(QWidget *)> answer;
};

// SQLDriverConnect and SQLConfigDataSource block while their dialog runs its own event loop. The
// poll timer fires inside that loop, so it can inspect and answer the dialog from the same thread.
class PromptHost : public ::testing::Test {
protected:
    QWidget host;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    Script script;
    QTimer poll;

    void SetUp() override {
        host.setWindowTitle("Prompt host");
        host.show();
        // A server definition the user can choose in the prompt.
        const std::string ini = std::string(std::getenv("ODBCSYSINI")) + "/QUILLNET.INI";
        SQLWritePrivateProfileString("QNET Servers", "Count", "1", ini.c_str());
        SQLWritePrivateProfileString("QNET Servers", "Server1", "Local", ini.c_str());
        SQLWritePrivateProfileString("Local", "IP", "127.0.0.1", ini.c_str());
        SQLWritePrivateProfileString("Local", "Port", port().c_str(), ini.c_str());
        SQLWritePrivateProfileString("Local", "TryIP", "No", ini.c_str());
        // The ODBC 2 allocation calls, so the driver manager reports the ODBC 2 state S1000 on
        // cancel.
        ASSERT_EQ(SQLAllocEnv(&env), SQL_SUCCESS);
        ASSERT_EQ(SQLAllocConnect(env, &dbc), SQL_SUCCESS);
        // Answers every time a modal is present. A dialog that stays open after its answer is
        // answered again on the next tick.
        QObject::connect(&poll, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            script.shown = true;
            script.parented = modal->parentWidget() == &host;
            script.name = modal->objectName();
            EXPECT_EQ(modal->windowTitle(), "Quill Net Internet Driver");
            if (script.answer)
                script.answer(modal);
            else
                modal->findChild<QPushButton *>("cmdCancel")->click();
        });
        poll.start(20);
    }
    // Disconnects even when no connection was made. The result is ignored.
    void TearDown() override {
        SQLDisconnect(dbc);
        SQLFreeConnect(dbc);
        SQLFreeEnv(env);
    }
    // A null window is passed when withWindow is false. `output` keeps the completed connection
    // string for later checks.
    SQLRETURN connect(const std::string &in, SQLUSMALLINT mode, bool withWindow = true) {
        SQLCHAR out[512] = {};
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLDriverConnect(
            dbc, withWindow ? reinterpret_cast<SQLHWND>(host.winId()) : nullptr,
            reinterpret_cast<SQLCHAR *>(const_cast<char *>(in.c_str())), SQL_NTS, out, sizeof out, &len, mode);
        output = reinterpret_cast<char *>(out);
        return rc;
    }
    std::string error() {
        SQLCHAR state[6] = {}, message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        // Reads one connection-level record. Any result but SQL_SUCCESS, such as no data or a
        // truncated message, gives "(none)".
        if (SQLError(env, dbc, nullptr, state, &native, message, sizeof message, &len) != SQL_SUCCESS)
            return "(none)";
        return std::string(reinterpret_cast<char *>(state)) + " " + reinterpret_cast<char *>(message);
    }
    // Both the connect prompt and the setup dialog have these named children, so both answers can
    // use this.
    static void chooseLocal(QWidget *prompt) {
        prompt->findChild<QComboBox *>("cmbServer")->setCurrentText("Local");
        prompt->findChild<QLineEdit *>("txtServerDsn")->setText("srvdb");
        prompt->findChild<QPushButton *>("cmdOk")->click();
    }
    std::string output;
};

TEST_F(PromptHost, PromptShowsTheDialogOnTheApplicationsWindow) {
    script.answer = chooseLocal;
    ASSERT_EQ(connect("DSN=quill", SQL_DRIVER_PROMPT), SQL_SUCCESS) << error();
    EXPECT_TRUE(script.shown);
    EXPECT_TRUE(script.parented);
    EXPECT_EQ(script.name, "dlgConnectPrompt");
    EXPECT_NE(output.find("QNETSRV=127.0.0.1;QNETPORT=" + port() + ";QNETDSN=srvdb;"), std::string::npos) << output;
}

// No answer is set, so the poll clicks Cancel.
TEST_F(PromptHost, CancelIsAnErrorWithMessage51) {
    EXPECT_EQ(connect("DSN=quill", SQL_DRIVER_PROMPT), SQL_ERROR);
    EXPECT_TRUE(script.shown);
    EXPECT_EQ(error(), "S1000 [Harrow Bay][Quill Net]User canceled the connection in the Quill Net dialog box.");
}

TEST_F(PromptHost, CompleteModesAskOnlyWhenSomethingIsMissing) {
    struct Case {
        const char *in;
        SQLUSMALLINT mode;
        bool window, asks;
    } cases[] = {
        {"DSN=quill", SQL_DRIVER_COMPLETE, true, false},
        {"DSN=quill", SQL_DRIVER_COMPLETE_REQUIRED, true, false},
        {"DRIVER={QuillNet};QNETDSN=srvdb", SQL_DRIVER_COMPLETE, true, true},
        {"DSN=quill_noaddr", SQL_DRIVER_COMPLETE_REQUIRED, true, true},
        // The driver manager itself refuses the prompting modes without a window.
    };
    for (const Case &c : cases) {
        // Reset for each case so that `shown` from an earlier case cannot carry over.
        script = Script{false, false, QString(), chooseLocal};
        EXPECT_EQ(connect(c.in, c.mode, c.window), SQL_SUCCESS) << c.in << ": " << error();
        EXPECT_EQ(script.shown, c.asks) << c.in;
        // Frees the connection for the next case.
        SQLDisconnect(dbc);
    }
}

// The installer reaches the setup library through Setup= and shows the setup dialog on
// the application's window; the data source it writes then connects without a prompt.
TEST_F(PromptHost, ADataSourceMadeInTheSetupDialogConnects) {
    // The setup dialog's name field is prefilled from the DSN attribute.
    script.answer = [](QWidget *setup) {
        EXPECT_EQ(setup->findChild<QLineEdit *>("txtDataSourceName")->text(), "made_in_dialog");
        setup->findChild<QLineEdit *>("txtDescription")->setText("from the dialog");
        chooseLocal(setup);
    };
    // The attribute list ends with two NULs: the explicit \0 and the literal's own.
    ASSERT_TRUE(SQLConfigDataSource(reinterpret_cast<HWND>(host.winId()), ODBC_ADD_DSN, "QuillNet",
                                    "DSN=made_in_dialog\0"));
    EXPECT_EQ(script.name, "dlgSetup");
    EXPECT_TRUE(script.parented);
    // Clears `answer` as well, so the second setup dialog below is cancelled by the poll.
    script = Script{};
    ASSERT_EQ(connect("DSN=made_in_dialog", SQL_DRIVER_NOPROMPT), SQL_SUCCESS) << error();
    EXPECT_FALSE(script.shown);
    // Cancel in the dialog: nothing is written and the installer reports failure.
    EXPECT_FALSE(SQLConfigDataSource(reinterpret_cast<HWND>(host.winId()), ODBC_ADD_DSN, "QuillNet",
                                     "DSN=cancelled_in_dialog\0"));
    char value[64] = {};
    // The default "(none)" is returned only if no Driver key was written for that name.
    SQLGetPrivateProfileString("cancelled_in_dialog", "Driver", "(none)", value, sizeof value, "odbc.ini");
    EXPECT_STREQ(value, "(none)");
}

TEST_F(PromptHost, NoPromptNeverAsks) {
    script.answer = chooseLocal;
    // The data source has no server address, and NOPROMPT fails with 08001 without showing a
    // dialog.
    EXPECT_EQ(connect("DSN=quill_noaddr", SQL_DRIVER_NOPROMPT), SQL_ERROR);
    EXPECT_FALSE(script.shown);
    EXPECT_EQ(error(), "08001 [Harrow Bay][Quill Net]Unable to locate server, no IP address provided by data source.");
}

} // namespace

int main(int argc, char **argv) {
    // The last argument 0 keeps a platform the caller already chose. Offscreen needs no display.
    // The QApplication must exist before any fixture constructs its QWidget.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
