// The note window and the note commands: fields, refusals, the send with its status texts
// against a real SMTP server, the date after a send only, and abort.

#include "NoteWindow.h"
#include "NoteSend.h"
#include "SmtpCodes.h"
#include "SmtpPeer.h"

#include "ScriptedPrompt.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace gw;
using gw::test::ScriptedPrompt;
using gw::test::SmtpPeer;
using gw::test::TempSettings;

namespace {

class NoteWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        values().RemoteSMTPHost = QStringLiteral("127.0.0.1");
        values().RemoteSMTPPort = QStringLiteral("25");
        values().DefaultCC = QString();
        values().Signature = QStringLiteral("Jane");
        writeSetting(keys::SendFrom, QStringLiteral("seller@example.com"));
        writeSetting(keys::SMTPTimeout, QStringLiteral("5"));
        ctx.fields.buyerEmail = QStringLiteral("buyer@example.net");
        ctx.fields.salePrice = QStringLiteral("10");
        ctx.fields.datePaymentClrd = QStringLiteral("12/1/2026");
        ctx.item = {QStringLiteral("555"), QStringLiteral("Brass lamp")};
        ctx.focusField = [this](const QString& f) { focused << f; };
        ctx.openOptions = [this](bool modal) { options << modal; };
        ctx.saveRecord = [this] { ++saves; };
        // Records the column that noteDateColumn names for the kind, together with the time
        // passed, so tests can check both which date was written and whether one was written at
        // all.
        ctx.writeDate = [this](NoteKind k, const QDateTime& when) {
            dated << noteDateColumn(k);
            datedAt = when;
        };
    }
    // Pending events are processed before the deferred delete, so the close finishes before the
    // window object goes away.
    void TearDown() override
    {
        if (NoteWindow* w = NoteWindow::current()) {
            w->close();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Polls every 20 ms for up to ms milliseconds, then waits another 50 ms for trailing status
    // signals; it returns true once sending has ended.
    bool waitSent(NoteWindow* w, int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (w->isSending() && t.elapsed() < ms)
            QTest::qWait(20);
        QTest::qWait(50);
        return !w->isSending();
    }
    TempSettings settings;
    ScriptedPrompt prompt;
    NoteCommandContext ctx;
    QStringList focused, dated;
    QList<bool> options;
    QDateTime datedAt;
    int saves = 0;
};

// Finds a descendant by object name and type; the result is null when none matches.
template <class T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

} // namespace

// The command saves the record once before opening the window and reformats the money fields in
// the context: "10" becomes "$10.00" and an empty shipping cost becomes "$0.00". The CC field
// stays empty because DefaultCC was cleared.
TEST_F(NoteWindowTest, WinningNoteFillsTheWindowModelessAfterSavingTheRecord)
{
    NoteWindow* w = runNoteCommand(NoteKind::WinningConfirmation, ctx);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmNote"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("High Bidder Notification"));
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(ctx.fields.salePrice, QStringLiteral("$10.00"));
    EXPECT_EQ(ctx.fields.shippingCost, QStringLiteral("$0.00"));
    EXPECT_EQ(child<QLineEdit>(w, "txtTo")->text(), QStringLiteral("buyer@example.net"));
    EXPECT_EQ(child<QLineEdit>(w, "txtCarbon")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(w, "txtSubject")->text(), QStringLiteral("eBay Item: 555 - Confirmation of winning bid."));
    EXPECT_FALSE(child<QLineEdit>(w, "txtDate")->text().isEmpty());
    EXPECT_TRUE(child<QTextEdit>(w, "rtbNote")->toPlainText().startsWith(QStringLiteral("Congratulations buyer@example.net, \n")));
    EXPECT_TRUE(child<QPushButton>(w, "cmdSend")->isDefault());
    EXPECT_NE(child<QLabel>(w, "Msg"), nullptr);
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("SpellCheck"))->isEnabled()); // no spell checker given
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("SendEmail"))->isEnabled());
    // One window: the next note refills it, modal this time.
    EXPECT_EQ(runNoteCommand(NoteKind::PaymentReceived, ctx), w);
    // Running a second kind reuses the same window: the winning note was non-modal, and the
    // payment note makes it application-modal.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Payment Received Notification"));
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
}

// Each refusal shows its warning and either focuses the field at fault or opens the options panel.
// A sale price of "ten" focuses SalePrice, and no save happens.
TEST_F(NoteWindowTest, RefusalsShowTheirMessageAndFocusOrOpenOptions)
{
    ctx.fields.salePrice = QStringLiteral("ten");
    prompt.expectMessage(noteRefusalText(NoteRefusal::BadSalePrice), "Missing Information", PromptIcon::Warning,
                         PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(runNoteCommand(NoteKind::WinningConfirmation, ctx), nullptr);
    EXPECT_EQ(focused, QStringList{"SalePrice"});
    EXPECT_EQ(saves, 0);

    ctx.fields.datePaymentClrd = QStringLiteral(" ");
    values().RemoteSMTPHost = QString(); // the cleared date is checked first
    prompt.expectMessage(noteRefusalText(NoteRefusal::MissingPaymentCleared), "Missing Information",
                         PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(runNoteCommand(NoteKind::ItemShipped, ctx), nullptr);
    EXPECT_EQ(focused.last(), QStringLiteral("DatePaymentClrd"));
    EXPECT_TRUE(options.isEmpty());

    prompt.expectMessage(noteRefusalText(NoteRefusal::MissingHost), "Missing Information", PromptIcon::Warning,
                         PromptButtons::Ok, PromptAnswer::Ok);
    // A missing host opens the options non-modal, recorded as false, and leaves no current window.
    EXPECT_EQ(runNoteCommand(NoteKind::DidntMakeReserve, ctx), nullptr);
    EXPECT_EQ(options, QList<bool>{false});
    EXPECT_EQ(NoteWindow::current(), nullptr);

    values().RemoteSMTPHost = QStringLiteral("h");
    // A port of "0" counts as missing. NoteWindow::open checks it itself and opens the options a
    // second time.
    values().RemoteSMTPPort = QStringLiteral("0");
    prompt.expectMessage(noteRefusalText(NoteRefusal::MissingPort), "Missing Information", PromptIcon::Warning,
                         PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(NoteWindow::open(nullptr, ctx.openOptions), nullptr); // the window's own load check
    EXPECT_EQ(options.size(), 2);
}

// The copy address and the subject are typed with padding; the recipients and the sent Subject
// line show the trimmed values. Empty status texts are ignored.
TEST_F(NoteWindowTest, SendShowsEachStepAndDatesTheRecordAfterwards)
{
    SmtpPeer peer({});
    values().RemoteSMTPPort = peer.portText();
    NoteWindow* w = runNoteCommand(NoteKind::DidntMakeReserve, ctx);
    ASSERT_NE(w, nullptr);
    child<QLineEdit>(w, "txtCarbon")->setText(QStringLiteral(" copy@example.org "));
    child<QLineEdit>(w, "txtSubject")->setText(QStringLiteral("  Sorry  "));
    QStringList statuses;
    QObject::connect(w, &NoteWindow::statusChanged, [&](const QString& s) {
        if (!s.isEmpty())
            statuses << s;
    });
    // The click only starts the send: sending is already true and no date is written until the
    // server has taken the note.
    QTest::mouseClick(child<QPushButton>(w, "cmdSend"), Qt::LeftButton);
    EXPECT_TRUE(w->isSending());
    EXPECT_TRUE(dated.isEmpty()); // nothing before the server took the note
    ASSERT_TRUE(waitSent(w));
    EXPECT_EQ(statuses, (QStringList{"Connecting...", "Address...", "Header 0...", "Header 1...", "Header 2...",
                                     "Header 3...", "Header 4...", "Message...", "Disconnecting...",
                                     "Message sent..."}));
    EXPECT_EQ(w->status(), QStringLiteral("Message sent..."));
    // A reserve note dates only DateBuyerContacted, and the window stays open after the send.
    EXPECT_EQ(dated, QStringList{"DateBuyerContacted"});
    EXPECT_TRUE(w->isVisible()); // stays open
    const auto mails = peer.messages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTos, (QStringList{"buyer@example.net", "copy@example.org"}));
    EXPECT_TRUE(mails[0].data.contains("\r\nSubject: Sorry\r\n"));
    EXPECT_TRUE(mails[0].data.endsWith("\r\n\r\nDear buyer@example.net,\r\n\r\nYou were high bidder on the following "
                                       "item: \r\n\r\n   Ebay ID: 555\r\n   Description: Brass lamp\r\n\r\nbut it "
                                       "failed to reach the reserve price. \r\n\r\nI'm very sorry, but I cannot sell "
                                       "the item below my reserve price.\r\n\r\n\r\nJane\r\n"))
        << mails[0].data.toStdString();
}

// The peer refuses at RCPT with 550, which gives the standard error with the mailbox-unavailable
// code from SmtpClient; no date is written.
TEST_F(NoteWindowTest, FailedSendShowsTheStandardErrorAndWritesNoDate)
{
    SmtpPeer peer({"--mode", "fail", "--stage", "rcpt", "--code", "550"});
    values().RemoteSMTPPort = peer.portText();
    NoteWindow* w = runNoteCommand(NoteKind::PaymentReceived, ctx);
    ASSERT_NE(w, nullptr);
    prompt.expectStandardError(smtpcode::MailboxUnavailable, QStringLiteral("SmtpClient"));
    w->send();
    ASSERT_TRUE(waitSent(w));
    EXPECT_TRUE(dated.isEmpty());
    ASSERT_FALSE(prompt.shown().empty());
    EXPECT_TRUE(prompt.shown().back().text.contains(QStringLiteral("Mailbox is invalid or unavailable.")));
}

// The window still opens because the sender is checked only when sending. The send stops before
// connecting, and the options open modal, recorded as true, unlike the non-modal open for a
// missing host.
TEST_F(NoteWindowTest, MissingSenderOpensTheOptionsModal)
{
    writeSetting(keys::SendFrom, QStringLiteral("   "));
    NoteWindow* w = runNoteCommand(NoteKind::PaymentReceived, ctx);
    ASSERT_NE(w, nullptr);
    prompt.expectMessage(QLatin1String(MissingSenderText), "Missing Information", PromptIcon::Warning,
                         PromptButtons::Ok, PromptAnswer::Ok);
    w->send();
    EXPECT_FALSE(w->isSending());
    EXPECT_EQ(options, QList<bool>{true});
}

// The silent peer and a 60-second timeout mean that only the abort can end the send within the
// test. While sending, the window still takes edits, and the abort must finish in under 3 s,
// keeping the typed text and writing no date.
TEST_F(NoteWindowTest, AbortEndsASendToASilentServerAndTheWindowKeepsAnswering)
{
    SmtpPeer peer({"--mode", "silent"});
    values().RemoteSMTPPort = peer.portText();
    writeSetting(keys::SMTPTimeout, QStringLiteral("60"));
    NoteWindow* w = runNoteCommand(NoteKind::PaymentReceived, ctx);
    ASSERT_NE(w, nullptr);
    prompt.expectStandardError(smtpcode::Cancelled, QStringLiteral("SmtpClient"));
    w->send();
    QTest::qWait(300);
    ASSERT_TRUE(w->isSending());
    auto* subject = child<QLineEdit>(w, "txtSubject");
    subject->setText(QStringLiteral("typed while sending")); // the window still takes edits
    EXPECT_TRUE(child<QPushButton>(w, "cmdAbort")->isEnabled());
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(child<QPushButton>(w, "cmdAbort"), Qt::LeftButton);
    ASSERT_TRUE(waitSent(w, 5000));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(dated.isEmpty());
    EXPECT_EQ(subject->text(), QStringLiteral("typed while sending"));
}

// Closing mid-send must remove the current window within 3 s. The extra 100 ms wait gives a late
// completion the chance to write a date if one were coming.
TEST_F(NoteWindowTest, ClosingTheWindowDuringASendEndsItWithoutADate)
{
    SmtpPeer peer({"--mode", "silent"});
    values().RemoteSMTPPort = peer.portText();
    writeSetting(keys::SMTPTimeout, QStringLiteral("60"));
    NoteWindow* w = runNoteCommand(NoteKind::PaymentReceived, ctx);
    ASSERT_NE(w, nullptr);
    w->send();
    QTest::qWait(200);
    ASSERT_TRUE(w->isSending());
    QElapsedTimer t;
    t.start();
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(NoteWindow::current(), nullptr);
    EXPECT_LT(t.elapsed(), 3000);
    QTest::qWait(100);
    EXPECT_TRUE(dated.isEmpty());
}

// afterShippedClosed runs once per close of a shipped-note window. Refilling the window does not
// register it a second time, the deferred delete does not call it again, and other kinds never
// call it.
TEST_F(NoteWindowTest, ClosingTheShippedNoteOpensTheCleanupOnce)
{
    int cleanups = 0;
    ctx.afterShippedClosed = [&] { ++cleanups; };
    NoteWindow* w = runNoteCommand(NoteKind::ItemShipped, ctx);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(runNoteCommand(NoteKind::ItemShipped, ctx), w); // refilled, not a second hook
    EXPECT_EQ(cleanups, 0);
    w->close();
    EXPECT_EQ(cleanups, 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(NoteWindow::current(), nullptr);
    EXPECT_EQ(cleanups, 1);
    // Another kind opens nothing when closed.
    w = runNoteCommand(NoteKind::PaymentReceived, ctx);
    ASSERT_NE(w, nullptr);
    w->close();
    EXPECT_EQ(cleanups, 1);
}

// Saves an image only when GW_SCREENSHOT_DIR is set; otherwise the test just opens and resizes the
// window.
TEST_F(NoteWindowTest, Screenshot)
{
    NoteWindow* w = runNoteCommand(NoteKind::ItemShipped, ctx);
    ASSERT_NE(w, nullptr);
    w->resize(680, 560);
    QTest::qWait(50);
    const QString dir = qEnvironmentVariable("GW_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/note-window.png")));
    }
}
