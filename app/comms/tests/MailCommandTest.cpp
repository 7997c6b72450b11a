// `gavwis2 note` and `gavwis2 mail-test` as real processes against a real SMTP server.

#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "ProgramFolder.h"
#include "RecordSet.h"
#include "SmtpPeer.h"

#include "CommandProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Result = gw::test::CommandResult;
using gw::test::SmtpPeer;

// Runs the built gavwis2 binary as a child process against a fresh temporary program folder and
// checks its exit code, its stdout and stderr, the mail that a local SmtpPeer received, and the
// date columns left in gw2.mdb. SetUp fills the folder and adds two items. Each test then writes
// its own settings.ini through writeSettings, often from mailOptions aimed at the peer, and calls
// run. Afterwards column reopens the database file to read what the child process stored. Every
// test gets its own QTemporaryDir, so no folder, settings or database is shared between tests.
class MailCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fills the temporary directory from GW_PROGRAM_FOLDER and returns an open database; a
        // null result stops the test here, before any rows are added.
        auto db = gw::test::makeProgramFolder(GW_PROGRAM_FOLDER, dir.path());
        ASSERT_TRUE(db);
        // ID 1: a sold item with its buyer; ID 2: no payment-cleared date.
        db->execute("INSERT INTO Items (EbayID, ShortDescription, BuyerEmail, BuyerName, BuyerStreet1, BuyerCity, "
                    "BuyerState, BuyerZip, SalePrice, ShippingCost, InsuranceCost, DatePaymentClrd) "
                    "VALUES ('555', 'Brass lamp', 'buyer@example.net', 'Bob Buyer', '5 Elm St', 'Springfield', "
                    "'IL', '62701', 100000, 25000, 12000, '12/1/2026')"); // money in ten-thousandths
        // Item 2 leaves DatePaymentClrd null, which is what makes the shipped note for it refuse
        // in RefusalsPrintTheirMessage.
        db->execute("INSERT INTO Items (EbayID, ShortDescription, BuyerEmail) VALUES ('556', 'Cup', 'c@example.net')");
        // Closed once the rows are in; later reads go through column(), which opens the file again
        // each time.
        db->close();
    }

    // Writes every option under the single [Gavelwise|Options] section, one key=value per line;
    // WriteOnly truncates, so a second call replaces the whole file rather than adding to it.
    void writeSettings(const QStringList& options)
    {
        QFile f(dir.filePath("settings.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Gavelwise|Options]\n" + options.join('\n').toUtf8() + "\n");
    }
    QStringList mailOptions(const SmtpPeer& peer)
    {
        return {"RemoteSMTPHost=127.0.0.1", "RemoteSMTPPort=" + peer.portText(), "SendFrom=seller@example.com",
                "DefaultCC=copy@example.org", "Signature=Jane", "SMTPTimeout=5"};
    }
    // Launches the gavwis2 binary in the temporary folder with the given arguments, that folder's
    // settings.ini and the folder itself, and returns the exit code with captured stdout and
    // stderr.
    Result run(const QStringList& args)
    {
        return gw::test::runWithoutDisplay(dir.filePath("gavwis2"), args, dir.filePath("settings.ini"), dir.path());
    }
    // Opens the database afresh in shared mode for each call, so it reads what the child process
    // committed, then returns one named column of the row with the given ID.
    QVariant column(int id, const QString& name)
    {
        gw::DbError error;
        auto db = gw::Database::open(dir.filePath("gw2.mdb"), gw::OpenMode::Shared, &error);
        auto rs = db->openRecordSet("SELECT * FROM Items WHERE ID = ?", {id});
        rs->moveFirst();
        return rs->value(name);
    }
    QTemporaryDir dir;
};

// Without --send nothing is contacted, so the host may be unreachable. Money is in
// ten-thousandths: 100000 becomes $10.00 and 25000 becomes $2.50, giving a total of $12.50.
// Insurance of 12000 is $1.20, and 12.50 + 1.20 gives $13.70. The printed header lines end in \n,
// while the note body keeps \r\n.
TEST_F(MailCommand, PrintsTheComposedWinningNote)
{
    writeSettings({"RemoteSMTPHost=mail.example.com", "RemoteSMTPPort=25", "DefaultCC=copy@example.org"});
    const Result r = run({"note", "--item", "1", "--kind", "WinningConfirmation"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Caption: High Bidder Notification\nTo: buyer@example.net\ncc: copy@example.org\n"
                                 "Subject: eBay Item: 555 - Confirmation of winning bid.\n\n"
                                 "Congratulations buyer@example.net, \r\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("   Your bid: $10.00\r\n   Shipping: $2.50\r\n   Total: $12.50\r\n\r\n"
                               "If you would like it insured, please add an additional $1.20 for a total of $13.70.\r\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("Please send check or money order to:\r\n\r\n\r\n"
                               "It's been a pleasure doing business with you.\r\n"))
        << r.out.toStdString();
}

// Refusals exit with 1 and an unknown kind exits with 2. Item 2 has no host setting either, yet it
// reports the cleared date, so that check comes before the host check.
TEST_F(MailCommand, RefusalsPrintTheirMessage)
{
    writeSettings({"RemoteSMTPPort=25"});
    Result r = run({"note", "--item", "2", "--kind", "ItemShipped"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("The date payment cleared field must be filled in before shipping.")) << r.err.toStdString();
    r = run({"note", "--item", "1", "--kind", "ItemShipped"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("No Remote SMTP Host specified. Please provide in options panel under ISP Properties tab."));
    // No item has ID 9, and that is also a refusal with exit code 1.
    r = run({"note", "--item", "9", "--kind", "ItemShipped"});
    EXPECT_EQ(r.exitCode, 1);
    // "Winner" is not a kind name, so it is rejected as a bad argument with exit code 2 rather
    // than refused as a note.
    r = run({"note", "--item", "1", "--kind", "Winner"});
    EXPECT_EQ(r.exitCode, 2);
}

// The peer is started with no options and accepts the mail. The send reports its steps on stderr,
// including five header steps. DefaultCC is added as a second recipient. Only the shipped note's
// own column, DateItemShipped, gets a date.
TEST_F(MailCommand, SendDeliversTheNoteAndDatesTheItem)
{
    SmtpPeer peer({});
    writeSettings(mailOptions(peer));
    const Result r = run({"note", "--item", "1", "--kind", "ItemShipped", "--send"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Connecting...\nAddress...\nHeader 0...\nHeader 1...\nHeader 2...\nHeader 3...\n"
                               "Header 4...\nMessage...\nDisconnecting...\nMessage sent...\n"))
        << r.err.toStdString();
    const auto mails = peer.messages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTos, (QStringList{"buyer@example.net", "copy@example.org"}));
    const QByteArray& d = mails[0].data;
    EXPECT_TRUE(d.startsWith("From: seller@example.com\r\nTo: buyer@example.net\r\nDate: ")) << d.toStdString();
    EXPECT_TRUE(d.contains("\r\nSubject: eBay Item: 555 - Item shipped for eBay Auction.\r\n"));
    EXPECT_TRUE(d.endsWith("\r\n\r\nThe following item: \r\n\r\n   Ebay ID: 555\r\n   Description: Brass lamp\r\n\r\n"
                           "has been shipped to...\r\n\r\n   buyer@example.net\r\n   Bob Buyer\r\n   5 Elm St\r\n"
                           "   Springfield, IL 62701\r\nyou should receive it shortly.\r\n\r\nThanks again!\r\n\r\n"
                           "Jane\r\n"))
        << d.toStdString();
    // The 120-second window allows for process start-up and for the clock difference between the
    // two processes.
    const QDateTime shipped = column(1, "DateItemShipped").toDateTime();
    EXPECT_TRUE(shipped.isValid());
    EXPECT_LT(qAbs(shipped.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_TRUE(column(1, "DateBuyerContacted").isNull());
}

// The peer demands STARTTLS and plain login with a certificate made for this test. Passing the
// same file as SMTPCAFile lets the client accept that certificate. mail-test reports success on
// stdout, and the later send is checked for TLS, for the login name and for the DatePaymentRecd
// date.
TEST_F(MailCommand, StartTlsWithLoginFromTheSettings)
{
    QTemporaryDir certs;
    const auto [cert, key] = gw::test::makeTestCertificate(certs.path());
    SmtpPeer peer({"--tls", "starttls", "--cert", cert, "--key", key, "--auth", "plain"});
    writeSettings(mailOptions(peer) + QStringList{"SMTPSecurity=STARTTLS", "SMTPUserid=seller", "SMTPPassword=s3cret",
                                                   "SMTPCAFile=" + cert});
    Result r = run({"mail-test"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "The attempt to connect to 127.0.0.1 was successful.\n");
    r = run({"note", "--item", "1", "--kind", "PaymentReceived", "--send"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto mails = peer.messages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].login, "seller");
    EXPECT_TRUE(column(1, "DatePaymentRecd").toDateTime().isValid());
}

// The peer refuses at the RCPT stage with code 550. stderr then carries the general advice, the
// translated reason and the server's raw reply, and DatePaymentRecd stays null because the send
// did not finish.
TEST_F(MailCommand, FailedSendPrintsTheAdviceAndLeavesTheDate)
{
    SmtpPeer peer({"--mode", "fail", "--stage", "rcpt", "--code", "550"});
    writeSettings(mailOptions(peer));
    const Result r = run({"note", "--item", "1", "--kind", "PaymentReceived", "--send"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("An error with your mail connnection occurred.\n\nPlease check your Outgoing Mail Server"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("The attempt to connect failed with the following message:\n\n"
                               "Mailbox is invalid or unavailable.\n"));
    EXPECT_TRUE(r.err.contains("The server said: 550 refused"));
    EXPECT_TRUE(column(1, "DatePaymentRecd").isNull());
}

// A sender made only of spaces counts as missing. The peer receives nothing and DateBuyerContacted
// stays null.
TEST_F(MailCommand, MissingSenderStopsTheSend)
{
    SmtpPeer peer({});
    QStringList options = mailOptions(peer);
    options.removeIf([](const QString& s) { return s.startsWith("SendFrom="); });
    writeSettings(options << "SendFrom=   ");
    const Result r = run({"note", "--item", "1", "--kind", "DidntMakeReserve", "--send"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("A Send From Email Address must be specified before sending messages.  Please supply "
                               "on the Options panel under the Email tab."));
    EXPECT_TRUE(peer.messages(0, 0).empty());
    EXPECT_TRUE(column(1, "DateBuyerContacted").isNull());
}

// The silent peer never answers, and the timeout is lowered to 1 second so the test ends quickly.
TEST_F(MailCommand, MailTestAgainstASilentServerTimesOut)
{
    SmtpPeer peer({"--mode", "silent"});
    QStringList options = mailOptions(peer);
    options.removeIf([](const QString& s) { return s.startsWith("SMTPTimeout="); });
    writeSettings(options << "SMTPTimeout=1");
    const Result r = run({"mail-test"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Operation timed out.  Waiting for response from server.")) << r.err.toStdString();
}

} // namespace

// The QCoreApplication is built before any test runs, so Qt classes that need an application
// object have one throughout.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
