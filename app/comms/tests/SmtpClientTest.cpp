// The mail client against a real SMTP server: exact bytes, recipients, TLS, login, every
// failure answer, a server that never answers, and abort.

#include "SmtpClient.h"
#include "SmtpCodes.h"
#include "NoteMessage.h"
#include "SmtpPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

using namespace gw;
using gw::test::SmtpPeer;

namespace {

// Points the client at the local peer. The port is given as text, as the settings hold it, and the
// 5000 ms timeout makes a stalled peer end the send with an error instead of hanging the test.
SmtpSettings settingsFor(const SmtpPeer& peer)
{
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = peer.portText();
    s.timeoutMs = 5000;
    return s;
}

// Builds the message that the delivery tests compare against SampleBytes. Spaces around the
// addresses and subject are trimmed, and the fixed date and message id make the bytes repeatable.
// When withCc is set, the cc address becomes an extra recipient only.
SmtpMessage sample(bool withCc = false)
{
    NoteMail m;
    m.sender = QStringLiteral("seller@example.com");
    m.to = QStringLiteral("  buyer@example.net ");
    if (withCc)
        m.cc = QStringLiteral(" copy@example.org ");
    m.subject = QStringLiteral("  eBay Item: 123 - Confirmation of winning bid. ");
    m.text = QStringLiteral("Line one\r\n.starts with a dot\r\nLast\r\n");
    return noteMessage(m, QStringLiteral("Sun, 13 Dec 2026 11:36:40 +0000"), QStringLiteral("<id1@example.com>"));
}

// These are the exact bytes the peer should record. The body is ASCII with short lines, so it goes
// as 7bit, and the line starting with a dot arrives as written.
const QByteArray SampleBytes =
    "From: seller@example.com\r\n"
    "To: buyer@example.net\r\n"
    "Date: Sun, 13 Dec 2026 11:36:40 +0000\r\n"
    "Message-ID: <id1@example.com>\r\n"
    "Subject: eBay Item: 123 - Confirmation of winning bid.\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: text/plain; charset=UTF-8\r\n"
    "Content-Transfer-Encoding: 7bit\r\n"
    "\r\n"
    "Line one\r\n"
    ".starts with a dot\r\n"
    "Last\r\n";

// Records progress signals as names. The names array is indexed by the stage's numeric value, so
// it must follow SmtpStage's order. Only Recipient and Data append their index; the other stages
// ignore it.
struct Recorder {
    QStringList stages;
    void attach(SmtpClient& c)
    {
        QObject::connect(&c, &SmtpClient::progress, [this](SmtpStage s, int i) {
            static const char* names[] = {"Connecting", "Connected", "Sender", "Recipient",
                                          "Data", "EndOfMessage", "Disconnecting", "Done"};
            QString n = QLatin1String(names[static_cast<int>(s)]);
            if (s == SmtpStage::Recipient || s == SmtpStage::Data)
                n += QString::number(i);
            stages << n;
        });
    }
};

} // namespace

// With one recipient and this message, the client reports exactly one Recipient step and six Data
// steps, between Sender and EndOfMessage.
TEST(SmtpClient, PlainSendDeliversExactBytesToOneRecipientAndReportsEachOperationInOrder)
{
    SmtpPeer peer({});
    // This check stops the test early if the peer has no port to connect to.
    ASSERT_GT(peer.port(), 0);
    SmtpClient client;
    Recorder rec;
    rec.attach(client);
    const SmtpResult r = client.sendAndWait(settingsFor(peer), sample());
    ASSERT_TRUE(r.ok()) << r.code << " " << r.serverReply.toStdString();
    const auto mails = peer.messages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mailFrom, QStringLiteral("seller@example.com"));
    EXPECT_EQ(mails[0].rcptTos, QStringList{QStringLiteral("buyer@example.net")});
    EXPECT_EQ(mails[0].data, SampleBytes);
    EXPECT_EQ(rec.stages, (QStringList{"Connecting", "Connected", "Sender", "Recipient0", "Data0", "Data1",
                                       "Data2", "Data3", "Data4", "Data5", "EndOfMessage", "Disconnecting",
                                       "Done"}));
}

TEST(SmtpClient, CcIsASecondRecipientOnlyAndNeverAHeader)
{
    SmtpPeer peer({});
    SmtpClient client;
    ASSERT_TRUE(client.sendAndWait(settingsFor(peer), sample(true)).ok());
    const auto mails = peer.messages(1);
    ASSERT_EQ(mails.size(), 1u);
    // RCPT commands go out in the order To, then Cc, and the data is byte for byte the same as
    // without Cc.
    EXPECT_EQ(mails[0].rcptTos, (QStringList{"buyer@example.net", "copy@example.org"}));
    EXPECT_EQ(mails[0].data, SampleBytes);
    // Lowering the data first catches a Cc header in any letter case.
    EXPECT_FALSE(mails[0].data.toLower().contains("cc:"));
}

// Each CR or LF in the sender and subject turns into a space, so "\r\n" becomes two spaces and no
// new header line can start. Non-ASCII text forces an encoded Subject and an 8bit body, and bare
// LF line ends become CRLF.
TEST(SmtpClient, UserTextCannotAddHeaderLinesAndNonAsciiTravelsAsUtf8)
{
    SmtpPeer peer({});
    NoteMail m;
    m.sender = QStringLiteral("seller@example.com\r\nBcc: evil@example.com");
    m.to = QStringLiteral("buyer@example.net");
    m.subject = QStringLiteral("Grüße\r\nBcc: evil@example.com");
    m.text = QStringLiteral("Preis: 12 €\nDanke\n");
    SmtpMessage msg = noteMessage(m, QStringLiteral("D"), QStringLiteral("<i@x>"));
    msg.sender = QStringLiteral("seller@example.com"); // the envelope itself refuses line breaks
    SmtpClient client;
    ASSERT_TRUE(client.sendAndWait(settingsFor(peer), msg).ok());
    const auto mails = peer.messages(1);
    ASSERT_EQ(mails.size(), 1u);
    const QByteArray& d = mails[0].data;
    // Cutting just after the first CRLF of the blank line leaves every header line ending in CRLF,
    // so the search finds an injected Bcc line anywhere after the first line.
    const QByteArray headers = d.left(d.indexOf("\r\n\r\n") + 2);
    EXPECT_FALSE(headers.contains("\r\nBcc:"));
    EXPECT_TRUE(headers.startsWith("From: seller@example.com  Bcc: evil@example.com\r\n"));
    EXPECT_TRUE(headers.contains("Subject: =?UTF-8?B?"
                                 + QStringLiteral("Grüße  Bcc: evil@example.com").toUtf8().toBase64() + "?=\r\n"));
    EXPECT_TRUE(headers.contains("Content-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_TRUE(headers.contains("Content-Transfer-Encoding: 8bit\r\n"));
    EXPECT_TRUE(d.endsWith("\r\n\r\n" + QStringLiteral("Preis: 12 €\r\nDanke\r\n").toUtf8()));
}

// A 1205-character paragraph is longer than a mail line may be, so the body switches to
// quoted-printable. Each line then holds at most 76 characters; the 77 counted here includes the
// CR that remains after splitting on LF.
TEST(SmtpClient, AParagraphLongerThanAMailLineTravelsQuotedPrintable)
{
    SmtpPeer peer({});
    NoteMail m;
    m.sender = QStringLiteral("seller@example.com");
    m.to = QStringLiteral("buyer@example.net");
    m.subject = QStringLiteral("Long");
    const QString paragraph = QString(600, QLatin1Char('a')) + QStringLiteral(" = é ") + QString(600, QLatin1Char('b'));
    m.text = QStringLiteral("Short line \r\n") + paragraph + QStringLiteral("\r\n");
    SmtpClient client;
    ASSERT_TRUE(client.sendAndWait(settingsFor(peer), noteMessage(m, QStringLiteral("D"), QStringLiteral("<i@x>"))).ok());
    const auto mails = peer.messages(1);
    ASSERT_EQ(mails.size(), 1u);
    const QByteArray& d = mails[0].data;
    EXPECT_TRUE(d.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
    const QByteArray body = d.mid(d.indexOf("\r\n\r\n") + 4);
    for (const QByteArray& line : body.split('\n'))
        EXPECT_LE(line.size(), 77);
    // A space at the end of a line must be encoded, so "Short line " becomes "Short line=20".
    EXPECT_TRUE(body.startsWith("Short line=20\r\n"));
    // Decoding gives the text back.
    QByteArray decoded = body;
    decoded.replace("=\r\n", "");
    QByteArray plain;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == '=' && i + 2 < decoded.size()) {
            plain += static_cast<char>(decoded.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            plain += decoded[i];
        }
    }
    EXPECT_EQ(plain, m.text.toUtf8());
}

// An address with a line break could carry a second SMTP command, so the client refuses it with
// InvalidAddress. The empty message list shows that nothing reached the peer.
TEST(SmtpClient, EnvelopeAddressWithLineBreakIsRefusedBeforeConnecting)
{
    SmtpPeer peer({});
    SmtpMessage msg = sample();
    msg.recipients = QStringList{QStringLiteral("a@b.c\r\nRCPT TO:<x@y.z>")};
    SmtpClient client;
    EXPECT_EQ(client.sendAndWait(settingsFor(peer), msg).code, smtpcode::InvalidAddress);
    msg = sample();
    msg.sender = QStringLiteral("a@b.c\nDATA");
    EXPECT_EQ(client.sendAndWait(settingsFor(peer), msg).code, smtpcode::InvalidAddress);
    EXPECT_TRUE(peer.messages(0, 0).empty());
}

struct RefusedCase {
    const char* name;
    QString host, port, sender;
    QStringList recipients;
    int code;
};

// These cases refuse the send before any connection is made. A host or sender that is blank after
// trimming is refused, the port must be a number from 1 to 65535, and recipients that are all
// blank give NoRecipients.
TEST(SmtpClient, SettingsAndEnvelopesThatCannotWorkAreRefusedWithTheirCode)
{
    const RefusedCase cases[] = {
        {"blank host", "  ", "25", "a@b.c", {"x@y.z"}, smtpcode::InvalidHost},
        {"port not a number", "127.0.0.1", "abc", "a@b.c", {"x@y.z"}, smtpcode::InvalidParameter},
        {"port zero", "127.0.0.1", "0", "a@b.c", {"x@y.z"}, smtpcode::InvalidParameter},
        {"port too big", "127.0.0.1", "70000", "a@b.c", {"x@y.z"}, smtpcode::InvalidParameter},
        {"blank sender", "127.0.0.1", "25", "  ", {"x@y.z"}, smtpcode::NoReturnAddress},
        {"no recipient", "127.0.0.1", "25", "a@b.c", {" "}, smtpcode::NoRecipients},
    };
    for (const auto& c : cases) {
        SmtpSettings s;
        s.host = c.host;
        s.port = c.port;
        SmtpMessage m = sample();
        m.sender = c.sender;
        m.recipients = c.recipients;
        SmtpClient client;
        EXPECT_EQ(client.sendAndWait(s, m).code, c.code) << c.name;
    }
}

// Writes a test certificate and key into a temporary folder, which is removed when the fixture is
// destroyed. Tests pass the certificate as caFile so that the client trusts the peer. tlsArgs
// builds the peer's options from the TLS mode and the login mechanism.
class TlsPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto [cert, key] = gw::test::makeTestCertificate(dir_.path());
        cert_ = cert;
        key_ = key;
        ASSERT_TRUE(QFile::exists(cert_));
    }
    QStringList tlsArgs(const char* tls, const char* auth)
    {
        return {"--tls", tls, "--cert", cert_, "--key", key_, "--auth", auth};
    }
    QTemporaryDir dir_;
    QString cert_, key_;
};

TEST_F(TlsPeers, StartTlsWithLoginDeliversTheMessage)
{
    // The same STARTTLS delivery is tried with both the LOGIN and PLAIN mechanisms, and the peer
    // records whether TLS was on and which user logged in.
    for (const char* mech : {"login", "plain"}) {
        SmtpPeer peer(tlsArgs("starttls", mech));
        SmtpSettings s = settingsFor(peer);
        s.security = SmtpSecurity::StartTls;
        s.caFile = cert_;
        s.userName = QStringLiteral("seller");
        s.password = QStringLiteral("s3cret");
        SmtpClient client;
        const SmtpResult r = client.sendAndWait(s, sample(true));
        ASSERT_TRUE(r.ok()) << mech << " " << r.code << " " << r.serverReply.toStdString();
        const auto mails = peer.messages(1);
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_TRUE(mails[0].tls);
        EXPECT_EQ(mails[0].login, QStringLiteral("seller")) << mech;
        EXPECT_EQ(mails[0].data, SampleBytes);
        EXPECT_EQ(mails[0].rcptTos.size(), 2);
    }
}

// A peer that offers login without TLS still gets credentials when security is left at its
// default.
TEST(SmtpClient, LoginWithoutTlsWhenTheServerAllowsIt)
{
    SmtpPeer peer({"--auth", "login"});
    SmtpSettings s = settingsFor(peer);
    s.userName = QStringLiteral("seller");
    s.password = QStringLiteral("s3cret");
    SmtpClient client;
    const SmtpResult r = client.sendAndWait(s, sample());
    ASSERT_TRUE(r.ok()) << r.code << " " << r.serverReply.toStdString();
    const auto mails = peer.messages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_FALSE(mails[0].tls);
    EXPECT_EQ(mails[0].login, QStringLiteral("seller"));
    EXPECT_EQ(mails[0].data, SampleBytes);
}

// With Smtps the connection is TLS from the start, with no STARTTLS upgrade.
TEST_F(TlsPeers, SmtpsWithPlainLoginDeliversTheMessage)
{
    SmtpPeer peer(tlsArgs("smtps", "plain"));
    SmtpSettings s = settingsFor(peer);
    s.security = SmtpSecurity::Smtps;
    s.caFile = cert_;
    s.userName = QStringLiteral("seller");
    s.password = QStringLiteral("s3cret");
    SmtpClient client;
    const SmtpResult r = client.sendAndWait(s, sample());
    ASSERT_TRUE(r.ok()) << r.code << " " << r.serverReply.toStdString();
    const auto mails = peer.messages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].data, SampleBytes);
}

TEST_F(TlsPeers, WrongPasswordUntrustedCertificateAndMissingStartTlsFail)
{
    {
        // The peer's 535 answer to a wrong password is mapped to TransactionFailed, and the raw
        // reply is kept.
        SmtpPeer peer(tlsArgs("starttls", "login"));
        SmtpSettings s = settingsFor(peer);
        s.security = SmtpSecurity::StartTls;
        s.caFile = cert_;
        s.userName = QStringLiteral("seller");
        s.password = QStringLiteral("wrong");
        SmtpClient client;
        const SmtpResult r = client.sendAndWait(s, sample());
        EXPECT_EQ(r.code, smtpcode::TransactionFailed) << r.serverReply.toStdString();
        EXPECT_TRUE(r.serverReply.startsWith(QStringLiteral("535"))) << r.serverReply.toStdString();
        EXPECT_TRUE(peer.messages(0, 0).empty());
    }
    {
        SmtpPeer peer(tlsArgs("starttls", "none"));
        SmtpSettings s = settingsFor(peer);
        s.security = SmtpSecurity::StartTls; // the system store does not know the test certificate
        SmtpClient client;
        EXPECT_EQ(client.sendAndWait(s, sample()).code, smtpcode::ConnectFailed);
        EXPECT_TRUE(peer.messages(0, 0).empty());
    }
    {
        // A plain peer that never offers STARTTLS ends a StartTls send with NoExtendedCommands,
        // before any mail is sent.
        SmtpPeer peer({});
        SmtpSettings s = settingsFor(peer);
        s.security = SmtpSecurity::StartTls;
        SmtpClient client;
        EXPECT_EQ(client.sendAndWait(s, sample()).code, smtpcode::NoExtendedCommands);
        EXPECT_TRUE(peer.messages(0, 0).empty());
    }
}

// testAndWait connects and logs in but sends no message. A wrong password gives the same code as
// in a send, and the 300 ms wait confirms that nothing arrived.
TEST_F(TlsPeers, ConnectionTestLogsInAndSendsNothing)
{
    SmtpPeer peer(tlsArgs("starttls", "login"));
    SmtpSettings s = settingsFor(peer);
    s.security = SmtpSecurity::StartTls;
    s.caFile = cert_;
    s.userName = QStringLiteral("seller");
    s.password = QStringLiteral("s3cret");
    SmtpClient client;
    EXPECT_TRUE(client.testAndWait(s).ok());
    s.password = QStringLiteral("wrong");
    EXPECT_EQ(client.testAndWait(s).code, smtpcode::TransactionFailed);
    EXPECT_TRUE(peer.messages(0, 300).empty());
}

struct FailureCase {
    const char* stage;
    const char* reply;
    int code;
};

// The scripted peer answers the given code at one stage and accepts every other stage. The same
// code can map differently by stage: 554 gives TransactionFailed, and 451 after the data gives
// AbortedByServer, while 450 at RCPT counts as MailboxUnavailable.
TEST(SmtpClient, EachRefusalOfTheServerGivesItsCode)
{
    const FailureCase cases[] = {
        {"greeting", "421", smtpcode::ServerNotAvailable},
        {"greeting", "554", smtpcode::TransactionFailed},
        {"ehlo", "500", smtpcode::UnknownCommand},
        {"mail", "421", smtpcode::ServerNotAvailable},
        {"mail", "452", smtpcode::NoStorage},
        {"mail", "501", smtpcode::InvalidAddress},
        {"mail", "550", smtpcode::MailboxUnavailable},
        {"mail", "503", smtpcode::BadSequence},
        {"rcpt", "450", smtpcode::MailboxUnavailable},
        {"rcpt", "550", smtpcode::MailboxUnavailable},
        {"rcpt", "551", smtpcode::NoRelay},
        {"rcpt", "553", smtpcode::InvalidAddress},
        {"rcpt", "500", smtpcode::UnknownCommand},
        {"data", "503", smtpcode::BadSequence},
        {"data", "554", smtpcode::TransactionFailed},
        {"eod", "451", smtpcode::AbortedByServer},
        {"eod", "552", smtpcode::NoStorage},
        {"eod", "554", smtpcode::TransactionFailed},
    };
    for (const auto& c : cases) {
        SmtpPeer peer({"--mode", "fail", "--stage", c.stage, "--code", c.reply});
        ASSERT_GT(peer.port(), 0);
        SmtpClient client;
        const SmtpResult r = client.sendAndWait(settingsFor(peer), sample());
        EXPECT_EQ(r.code, c.code) << c.stage << " " << c.reply << " got " << r.code << " "
                                  << r.serverReply.toStdString();
        // The client's serverReply begins with the peer's own code, so callers can show the real
        // answer.
        EXPECT_TRUE(r.serverReply.startsWith(QLatin1String(c.reply))) << c.stage << " " << c.reply;
    }
}

// With stage "none" the scripted peer refuses nothing. This shows that the failures above come
// from the chosen stage and not from scripted mode itself.
TEST(SmtpClient, ScriptedServerThatAcceptsEverythingDelivers)
{
    SmtpPeer peer({"--mode", "fail", "--stage", "none"});
    SmtpClient client;
    EXPECT_TRUE(client.sendAndWait(settingsFor(peer), sample()).ok());
    const SmtpResult r = client.testAndWait(settingsFor(peer));
    EXPECT_TRUE(r.ok()) << r.code << " " << r.serverReply.toStdString();
}

TEST(SmtpClient, BrokenPeersGiveTheirCodes)
{
    {
        SmtpPeer peer({"--mode", "garbage"});
        SmtpClient client;
        EXPECT_EQ(client.sendAndWait(settingsFor(peer), sample()).code, smtpcode::InvalidResponse);
    }
    {
        SmtpPeer peer({"--mode", "close"});
        SmtpClient client;
        EXPECT_EQ(client.sendAndWait(settingsFor(peer), sample()).code, smtpcode::Closed);
    }
    {
        SmtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        // Port 1 has no listener here, so the connection attempt itself fails.
        s.port = QStringLiteral("1"); // nothing listens there
        SmtpClient client;
        EXPECT_EQ(client.testAndWait(s).code, smtpcode::ConnectFailed);
    }
}

// The silent peer accepts the connection but never greets, so the 1000 ms timeout must end both a
// send and a connection test. The 8000 ms bound catches a wait that ignores the timeout.
TEST(SmtpClient, ServerThatNeverAnswersTimesOut)
{
    SmtpPeer peer({"--mode", "silent"});
    SmtpSettings s = settingsFor(peer);
    s.timeoutMs = 1000;
    SmtpClient client;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(client.sendAndWait(s, sample()).code, smtpcode::TimedOut);
    EXPECT_LT(t.elapsed(), 8000);
    t.restart();
    EXPECT_EQ(client.testAndWait(s).code, smtpcode::TimedOut);
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_TRUE(smtpFailureMessage(smtpcode::TimedOut)
                    .endsWith(QStringLiteral(":\r\n\r\nOperation timed out.  Waiting for response from server.")));
}

TEST(SmtpClient, ServerThatStopsAnsweringMidwayTimesOut)
{
    for (const char* stage : {"mail", "rcpt", "eod"}) {
        // "hang" as the code makes the peer stop answering at that stage, so the timeout must also
        // cover waits after the greeting.
        SmtpPeer peer({"--mode", "fail", "--stage", stage, "--code", "hang"});
        SmtpSettings s = settingsFor(peer);
        s.timeoutMs = 1000;
        SmtpClient client;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(client.sendAndWait(s, sample()).code, smtpcode::TimedOut) << stage;
        EXPECT_LT(t.elapsed(), 8000) << stage;
    }
}

TEST(SmtpClient, AbortEndsAWaitAtOnceAndTheEventLoopKeepsRunning)
{
    SmtpPeer peer({"--mode", "silent"});
    SmtpSettings s = settingsFor(peer);
    s.timeoutMs = 30000;
    SmtpClient client;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    // The abort comes from a single-shot timer while sendAndWait is still waiting. Passing the
    // client as the timer's context drops the call if the client is destroyed first.
    QTimer::singleShot(300, &client, [&] { client.abort(); });
    QElapsedTimer t;
    t.start();
    const SmtpResult r = client.sendAndWait(s, sample());
    EXPECT_EQ(r.code, smtpcode::Cancelled);
    EXPECT_LT(t.elapsed(), 3000);
    // The 20 ms ticker needs at least 5 ticks within the 300 ms before the abort, which shows that
    // the wait ran the event loop instead of blocking the thread.
    EXPECT_GE(ticks, 5); // the caller's event loop ran while waiting
    EXPECT_FALSE(client.isRunning());
}

TEST(SmtpClient, AsynchronousSendSignalsFinishedAndRefusesASecondStart)
{
    SmtpPeer peer({});
    SmtpClient client;
    SmtpResult got;
    bool done = false;
    QObject::connect(&client, &SmtpClient::finished, [&](const SmtpResult& r) {
        got = r;
        done = true;
    });
    ASSERT_TRUE(client.send(settingsFor(peer), sample()));
    // While one send is running, a second send returns false and starts nothing.
    EXPECT_FALSE(client.send(settingsFor(peer), sample()));
    QElapsedTimer t;
    t.start();
    // The loop pumps events until finished arrives, giving up after 10 seconds.
    while (!done && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    ASSERT_TRUE(done);
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(peer.messages(1).size(), 1u);
}

TEST(SmtpClient, DateTextIsAMailHeaderDate)
{
    // QTimeZone(3600) is a fixed offset of one hour east of UTC.
    const QDateTime when(QDate(2026, 12, 13), QTime(11, 36, 40), QTimeZone(3600));
    const QString text = SmtpClient::dateText(when);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2}, \\d{1,2} [A-Z][a-z]{2} \\d{4} "
                                                  "\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    // The message id takes its domain from the given address and is closed with '>', and two calls
    // give different ids.
    EXPECT_TRUE(SmtpClient::newMessageId(QStringLiteral("me@shop.example")).endsWith(QStringLiteral("@shop.example>")));
    EXPECT_NE(SmtpClient::newMessageId(QStringLiteral("a@b")), SmtpClient::newMessageId(QStringLiteral("a@b")));
}

int main(int argc, char** argv)
{
    // The QCoreApplication supplies the event loop that the sockets, timers and the waiting calls
    // rely on.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
