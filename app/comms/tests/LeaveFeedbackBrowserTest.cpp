// Leave feedback end to end: the form fetched from a web server on 127.0.0.1 (Python's
// http.server, started here), filled, written to "temp.htm", and loaded by headless Chromium,
// which reads back through the DOM what the browser would submit.

#include "ChromiumReadBack.h"
#include "EndFeedback.h"
#include "WebServer.h"

#include "ScriptedPrompt.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gw::test {
namespace {

// The fixture adds nothing to PromptTest, whose prompts record the browser openings checked below.
class LeaveFeedbackBrowser : public PromptTest {};

TEST_F(LeaveFeedbackBrowser, FetchedFormFilledAndReadBackInChromium)
{
    // The test is skipped instead of failed when chromium is not on the PATH.
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    QTemporaryDir web, program;
    ASSERT_TRUE(QFile::copy(QString(GW_END_FIXTURES) + "/leave_form.htm", web.filePath("leave.htm")));
    WebServer server(web.path());
    // A port of 0 means the server did not start.
    ASSERT_GT(server.port, 0);

    values() = ProgramValues();
    values().ProgramDir = program.path();
    writeSetting(keys::RetrieveEveryTime, "True");
    FeedbackValues v;
    v.userEmail = "seller 7 & co";                 // a blank must not cut the value short
    // Quotes, angle brackets and an entity-like "&amp;" must reach the form as literal text; the
    // read-back compares them exactly.
    v.password = "pa\"ss'<w>&amp;";
    v.buyerId = "o'brien@example.net";
    v.ebayId = "1234567";
    // The non-ASCII character must survive both writing the file and the browser's read-back.
    v.feedback = "Fast payment, great buyer's manner & M\u00fcller-approved";

    const LeaveFeedbackResult r = leaveFeedback(v, server.url("leave.htm"), program.path());
    ASSERT_TRUE(r.written) << r.error.toStdString();
    EXPECT_EQ(r.path, program.filePath("temp.htm"));
    // A written form is opened in the browser exactly once.
    EXPECT_EQ(prompts.browserOpenings(), QStringList{program.filePath("temp.htm")});

    QJsonObject got;
    // The helper can record fatal failures of its own; this stops the test before the field checks
    // run.
    ASSERT_NO_FATAL_FAILURE(readBackSubmittedForm(chromium, program.path(), got));
    EXPECT_EQ(got["userid"].toString(), v.userEmail);
    EXPECT_EQ(got["pass"].toString(), v.password);
    EXPECT_EQ(got["otheruserid"].toString(), v.buyerId);
    EXPECT_EQ(got["itemno"].toString(), v.ebayId);
    EXPECT_EQ(got["which"].toString(), "positive");
    EXPECT_EQ(got["comment"].toString(), v.feedback);
    EXPECT_EQ(got["MfcISAPICommand"].toString(), "LeaveFeedback");
}

TEST_F(LeaveFeedbackBrowser, AMissingPageWritesNoFile)
{
    QTemporaryDir web, program;
    WebServer server(web.path());
    ASSERT_GT(server.port, 0);
    values() = ProgramValues();
    values().ProgramDir = program.path();
    writeSetting(keys::RetrieveEveryTime, "True");
    // Empty FeedbackValues are enough here, because the fetch fails before any value is used.
    const LeaveFeedbackResult r = leaveFeedback({}, server.url("nothing.htm"), program.path());
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(QFile::exists(program.filePath("temp.htm")));
    EXPECT_TRUE(prompts.browserOpenings().isEmpty());
}

} // namespace
} // namespace gw::test

int main(int argc, char** argv)
{
    // The application object is created before the tests run so that the Qt classes used in this
    // file, such as QProcess, can run.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
