// Test Mail Connection against a real SMTP server on 127.0.0.1 (aiosmtpd, or a scripted one
// for the failures), started by the test: the messages of success and of each failure.

#include "OptionRules.h"
#include "OptionsMailTest.h"
#include "OptionsState.h"

#include "MailSettings.h"
#include "SmtpCodes.h"

#include "core/ProgramValues.h"
#include "core/SettingKeys.h"
#include "OptionsPeer.h"
#include "ScriptedPrompt.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace gw::test {
namespace {

// Fixture for the mail test. SetUp replaces the program values with fresh ones, so a
// RemoteSMTPHost left by an earlier test cannot satisfy the check in PlainServerAnswers.
class MailTestTest : public PromptTest {
protected:
    void SetUp() override { values() = ProgramValues(); }
    // What the panel does: store the panel's values (Apply), then test with the stored settings.
    options::MailTestReport run(const QString& port, int security = 0, const QString& user = QString(),
                                const QString& password = QString(), const QString& timeout = QString())
    {
        // Loading first means every field this helper does not set keeps its stored or default
        // value. applyOptions then writes the whole panel, not only the SMTP fields.
        options::OptionsState s;
        options::loadOptions(s);
        s.smtpHost = QStringLiteral(" 127.0.0.1 ");
        s.smtpPort = port;
        s.smtpSecurityIndex = security;
        s.smtpUserid = user;
        s.smtpPassword = password;
        // An empty timeout keeps the loaded one. The failure cases pass "5" or "1" so that a
        // server that never answers ends the test within seconds.
        if (!timeout.isEmpty())
            s.smtpTimeout = timeout;
        // The order matters. testMailConnection is given currentMailSettings(), the settings Apply
        // has just stored, not the OptionsState. Without this call the previous settings would be
        // tested.
        options::applyOptions(s);
        SmtpClient client;
        return options::testMailConnection(client, currentMailSettings());
    }
};

TEST_F(MailTestTest, PlainServerAnswers)
{
    // No arguments: the peer script runs its default mode, a plain server that accepts the
    // connection.
    Peer peer({});
    // An empty port means the script did not start or printed no "PORT " line within the wait.
    // ASSERT stops the test instead of dialling an empty port.
    ASSERT_FALSE(peer.port().isEmpty());
    const auto r = run(peer.port());
    EXPECT_TRUE(r.ok) << r.text.toStdString();
    EXPECT_EQ(r.text, QStringLiteral("The attempt to connect to 127.0.0.1 was successful."));
    EXPECT_TRUE(r.caption.isEmpty()); // the program's caption
    EXPECT_EQ(values().RemoteSMTPHost, QStringLiteral("127.0.0.1")); // Apply ran first
}

TEST_F(MailTestTest, StartTlsWithLogin)
{
    // The temporary directory and both PEM files are removed when the test ends.
    QTemporaryDir certs;
    ASSERT_TRUE(makeCertificate(certs.path()));
    // SMTPCAFile is written straight into the store before run() loads the options, so the stored
    // settings point at the self-signed certificate.
    settingsFile.store().write("Gavelwise", "Options", "SMTPCAFile", certs.filePath("cert.pem"));
    for (const char* mechanism : {"login", "plain"}) {
        // Each mechanism gets its own peer, started with STARTTLS and one account. Both runs below
        // use that same peer.
        Peer peer({"--tls", "starttls", "--cert", certs.filePath("cert.pem"), "--key", certs.filePath("key.pem"),
                   "--auth", mechanism, "--user", "seller", "--password", "s3cret"});
        ASSERT_FALSE(peer.port().isEmpty());
        // Security index 1 is the choice stored as "STARTTLS", which the checks after the loop
        // confirm.
        auto r = run(peer.port(), 1, QStringLiteral("seller"), QStringLiteral("s3cret"));
        EXPECT_TRUE(r.ok) << mechanism << ": " << r.text.toStdString();
        // A wrong password is refused by the server.
        r = run(peer.port(), 1, QStringLiteral("seller"), QStringLiteral("wrong"), QStringLiteral("5"));
        EXPECT_FALSE(r.ok) << mechanism;
        EXPECT_EQ(r.caption, QStringLiteral("Connection failed"));
        EXPECT_EQ(r.icon, PromptIcon::Warning);
        // The text begins with the general advice, and the code's own text follows it.
        EXPECT_TRUE(r.text.startsWith(smtpAdviceText()));
    }
    // These values come from the last run, which stored them through Apply before testing.
    EXPECT_EQ(settingsFile.store().read("Gavelwise", "Options", "SMTPSecurity", ""), QStringLiteral("STARTTLS"));
    EXPECT_EQ(settingsFile.store().read("Gavelwise", "Options", "SMTPUserid", ""), QStringLiteral("seller"));
}

TEST_F(MailTestTest, RefusalsGiveTheAdviceAndTheCodeText)
{
    // A code of -1 means any failure code is accepted. Only the range and the matching text are
    // then checked.
    struct Case {
        QStringList args;
        int code;
    };
    const Case cases[] = {
        {{"--mode", "fail", "--stage", "greeting", "--code", "421"}, smtpcode::ServerNotAvailable},
        {{"--mode", "close"}, -1}, // closed before any greeting: some failure code
    };
    for (const auto& c : cases) {
        Peer peer(c.args);
        ASSERT_FALSE(peer.port().isEmpty());
        const auto r = run(peer.port(), 0, {}, {}, QStringLiteral("5"));
        EXPECT_FALSE(r.ok) << c.args.join(' ').toStdString();
        // Only cases with a known code are compared exactly.
        if (c.code > 0) {
            EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        }
        EXPECT_GE(r.code, 27101);
        EXPECT_LE(r.code, 27137);
        // The text must be exactly the failure message of whatever code came back, so the
        // closed-connection case still checks its text.
        EXPECT_EQ(r.text, smtpFailureMessage(r.code));
        EXPECT_EQ(r.caption, QStringLiteral("Connection failed"));
    }
}

TEST_F(MailTestTest, SilentServerTimesOut)
{
    // In silent mode the peer takes the connection but never sends a greeting.
    Peer peer({"--mode", "silent"});
    ASSERT_FALSE(peer.port().isEmpty());
    // With a timeout of "1" the test waits about a second before the client gives up with
    // TimedOut.
    const auto r = run(peer.port(), 0, {}, {}, QStringLiteral("1"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, smtpcode::TimedOut);
    EXPECT_EQ(r.text, smtpFailureMessage(smtpcode::TimedOut));
}

TEST_F(MailTestTest, NoServerAndBadPort)
{
    // A port nobody listens on: bind one and let it go again.
    QString freePort;
    {
        // The inner block destroys the peer before run(). Its destructor closes the script's input
        // and waits up to 10 s, then kills it, so the port is released again.
        Peer peer({"--mode", "close"});
        freePort = peer.port();
    }
    ASSERT_FALSE(freePort.isEmpty());
    auto r = run(freePort);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, smtpcode::ConnectFailed);
    // The port is stored as text. Here the rejection is InvalidParameter, not ConnectFailed.
    r = run(QStringLiteral("not a port"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, smtpcode::InvalidParameter);
}

} // namespace
} // namespace gw::test
