// The four notes, line by line, and their preconditions.

#include "BuyerNotes.h"
#include "SmtpCodes.h"

#include <gtest/gtest.h>

using namespace gw;

namespace {

// The item shared by every note: ID 1234567, "Blue vase".
NoteItem item()
{
    return {QStringLiteral("1234567"), QStringLiteral("Blue vase")};
}

// Sets only the SMTP host and port, which clears the host and port preconditions; every message
// text, signature and address stays empty.
NoteSettings mailOnly()
{
    NoteSettings s;
    s.remoteSMTPHost = QStringLiteral("mail.example.com");
    s.remoteSMTPPort = QStringLiteral("25");
    return s;
}

// showAmounts rewrites the three amount texts as currency, so "10" becomes "$10.00" and an empty
// text becomes "$0.00", as the tests read back.
NoteBuyerFields winner(const char* sale, const char* ship, const char* ins)
{
    NoteBuyerFields f;
    f.buyerEmail = QStringLiteral("buyer@example.net");
    f.salePrice = QLatin1String(sale);
    f.shippingCost = QLatin1String(ship);
    f.insuranceCost = QLatin1String(ins);
    showAmounts(f);
    return f;
}

} // namespace

TEST(BuyerNotes, WinningNoteWithInsuranceAndEverySettingReadsExactly)
{
    NoteSettings s = mailOnly();
    s.taxMsg = QStringLiteral("Residents add 5% tax.");
    s.payMsg = QStringLiteral("Please send check or money order to:");
    // The expected body shows that a blank-only address line is dropped, while "  Jane Seller"
    // keeps its leading blanks.
    s.sendAddress = {QStringLiteral("  Jane Seller"), QStringLiteral("   "), QStringLiteral("1 Main St"),
                     QStringLiteral("Springfield")};
    s.closing = QStringLiteral("It's been a pleasure doing business with you.");
    s.signature = QStringLiteral("Jane");
    s.defaultCC = QStringLiteral("me@example.com");
    // Total 10 + 2.50 = 12.50; with insurance 12.50 + 1.20 = 13.70, the two figures the body must
    // show.
    const NoteBuyerFields f = winner("10", "2.5", "1.2");
    EXPECT_EQ(f.salePrice, QStringLiteral("$10.00"));
    EXPECT_EQ(f.shippingCost, QStringLiteral("$2.50"));
    const ComposedNote n = composeNote(NoteKind::WinningConfirmation, f, item(), s);
    EXPECT_EQ(n.caption, QStringLiteral("High Bidder Notification"));
    EXPECT_EQ(n.subject, QStringLiteral("eBay Item: 1234567 - Confirmation of winning bid."));
    EXPECT_EQ(n.to, QStringLiteral("buyer@example.net"));
    EXPECT_EQ(n.cc, QStringLiteral("me@example.com"));
    // Only the winning note is expected to be non-modal here; the payment note below is modal.
    EXPECT_FALSE(n.modal);
    EXPECT_EQ(n.body, QStringLiteral("Congratulations buyer@example.net, \r\n"
                                     "\r\n"
                                     "You were the high bidder on my following Ebay Auction. \r\n"
                                     "\r\n"
                                     "   Ebay ID: 1234567\r\n"
                                     "   Description: Blue vase\r\n"
                                     "   Your bid: $10.00\r\n"
                                     "   Shipping: $2.50\r\n"
                                     "   Total: $12.50\r\n"
                                     "\r\n"
                                     "If you would like it insured, please add an additional $1.20 for a total of $13.70.\r\n"
                                     "\r\n"
                                     "Residents add 5% tax.\r\n"
                                     "\r\n"
                                     "Please send check or money order to:\r\n"
                                     "\r\n"
                                     "  Jane Seller\r\n"
                                     "1 Main St\r\n"
                                     "Springfield\r\n"
                                     "\r\n"
                                     "It's been a pleasure doing business with you.\r\n"
                                     "\r\n"
                                     "Jane\r\n"));
}

TEST(BuyerNotes, WinningNoteWithoutInsuranceOrSettingsEndsAfterTheTotal)
{
    NoteSettings s = mailOnly();
    // A closing made only of blanks counts as none, so the body ends right after the totals.
    s.closing = QStringLiteral("  ");
    // The currency text "$1,200.5" is accepted and shown as "$1,200.50"; with no shipping, the
    // total equals the bid.
    const NoteBuyerFields f = winner("$1,200.5", "", "");
    EXPECT_EQ(f.shippingCost, QStringLiteral("$0.00"));
    EXPECT_EQ(f.insuranceCost, QStringLiteral("$0.00"));
    const ComposedNote n = composeNote(NoteKind::WinningConfirmation, f, item(), s);
    EXPECT_TRUE(n.body.endsWith(QStringLiteral("   Your bid: $1,200.50\r\n"
                                               "   Shipping: $0.00\r\n"
                                               "   Total: $1,200.50\r\n"
                                               "\r\n")))
        << n.body.toStdString();
    // With zero insurance the insurance sentence is left out entirely.
    EXPECT_FALSE(n.body.contains(QStringLiteral("insured")));
}

TEST(BuyerNotes, PaymentReceivedWithAndWithoutMessageAndSignature)
{
    NoteSettings s = mailOnly();
    // Empty buyer fields are enough: this note uses only the item. With no message and no
    // signature, the body ends in three line ends.
    ComposedNote n = composeNote(NoteKind::PaymentReceived, NoteBuyerFields(), item(), s);
    EXPECT_EQ(n.caption, QStringLiteral("Payment Received Notification"));
    EXPECT_EQ(n.subject, QStringLiteral("eBay Item: 1234567 - Payment Received for eBay Auction Item."));
    EXPECT_TRUE(n.modal);
    EXPECT_EQ(n.body, QStringLiteral("Payment has been received for the following item: \r\n\r\n"
                                     "   Ebay ID: 1234567\r\n   Description: Blue vase\r\n\r\n\r\n"));
    // The message and signature each take their own paragraph after the item lines.
    s.recdMsg = QStringLiteral("We will ship as soon as payment clears.");
    s.signature = QStringLiteral("Jane");
    n = composeNote(NoteKind::PaymentReceived, NoteBuyerFields(), item(), s);
    EXPECT_EQ(n.body, QStringLiteral("Payment has been received for the following item: \r\n\r\n"
                                     "   Ebay ID: 1234567\r\n   Description: Blue vase\r\n\r\n"
                                     "We will ship as soon as payment clears.\r\n\r\nJane\r\n"));
}

// One row per address: the buyer fields that vary and the text block the body must contain.
struct AddressCase {
    const char* name;
    const char* street2;
    const char* city;
    const char* state;
    const char* zip;
    const char* block;
};

TEST(BuyerNotes, ItemShippedAddressBlockRules)
{
    // The "full" row puts city, state and zip on one line as "Springfield, IL 62701". With none of
    // the three, the row expects an empty line. With a blank city and only a zip, it expects "
    // 62701" and no e-mail, name or indent before the street line.
    const AddressCase cases[] = {
        {"full", "Apt 2", "Springfield", "IL", "62701",
         "   buyer@example.net\r\n   Bob Buyer\r\n   5 Elm St\r\n   Apt 2\r\n   Springfield, IL 62701\r\n"
         "you should receive it shortly.\r\n"},
        {"no city line", "", "", "", "",
         "   buyer@example.net\r\n   Bob Buyer\r\n   5 Elm St\r\n\r\nyou should receive it shortly.\r\n"},
        {"zip only", "", " ", "", "62701", "   5 Elm St\r\n 62701\r\nyou should receive it shortly.\r\n"},
    };
    for (const auto& c : cases) {
        NoteBuyerFields f;
        f.buyerEmail = QStringLiteral("buyer@example.net");
        f.buyerName = QStringLiteral("Bob Buyer");
        f.buyerStreet1 = QStringLiteral("5 Elm St");
        f.buyerStreet2 = QLatin1String(c.street2);
        // A street line of blanks is expected to produce no line in any case.
        f.buyerStreet3 = QStringLiteral("  ");
        f.buyerCity = QLatin1String(c.city);
        f.buyerState = QLatin1String(c.state);
        f.buyerZip = QLatin1String(c.zip);
        // A clearing date is filled in each time, because checkNote refuses this kind without it.
        f.datePaymentClrd = QStringLiteral("12/1/2026");
        const ComposedNote n = composeNote(NoteKind::ItemShipped, f, item(), mailOnly());
        EXPECT_TRUE(n.body.contains(QLatin1String(c.block))) << c.name << "\n" << n.body.toStdString();
        EXPECT_TRUE(n.body.startsWith(QStringLiteral("The following item: \r\n\r\n   Ebay ID: 1234567\r\n"
                                                     "   Description: Blue vase\r\n\r\nhas been shipped to...\r\n\r\n")))
            << c.name;
        EXPECT_TRUE(n.body.endsWith(QStringLiteral("you should receive it shortly.\r\n\r\nThanks again!\r\n")))
            << c.name;
    }
    // With no buyer fields but a signature, the signature follows "Thanks again!" after a blank
    // line.
    NoteSettings s = mailOnly();
    s.signature = QStringLiteral("Jane");
    NoteBuyerFields f;
    f.datePaymentClrd = QStringLiteral("x");
    const ComposedNote n = composeNote(NoteKind::ItemShipped, f, item(), s);
    EXPECT_EQ(n.caption, QStringLiteral("Item Shipped Notification"));
    EXPECT_EQ(n.subject, QStringLiteral("eBay Item: 1234567 - Item shipped for eBay Auction."));
    EXPECT_TRUE(n.body.endsWith(QStringLiteral("Thanks again!\r\n\r\nJane\r\n")));
}

TEST(BuyerNotes, DidntMakeReserveReadsExactly)
{
    NoteBuyerFields f;
    f.buyerEmail = QStringLiteral("buyer@example.net");
    const ComposedNote n = composeNote(NoteKind::DidntMakeReserve, f, item(), mailOnly());
    EXPECT_EQ(n.caption, QStringLiteral("Didn't Make Reserve Notification"));
    EXPECT_EQ(n.subject, QStringLiteral("eBay Item: 1234567 - Failed to make reserve."));
    // mailOnly has no signature, so the body ends in a blank line after the apology.
    EXPECT_EQ(n.body, QStringLiteral("Dear buyer@example.net,\r\n\r\n"
                                     "You were high bidder on the following item: \r\n\r\n"
                                     "   Ebay ID: 1234567\r\n   Description: Blue vase\r\n\r\n"
                                     "but it failed to reach the reserve price. \r\n\r\n"
                                     "I'm very sorry, but I cannot sell the item below my reserve price.\r\n\r\n"));
}

// One row per precondition case: the kind, the buyer and settings texts, and the refusal expected.
struct RefusalCase {
    const char* name;
    NoteKind kind;
    const char* email;
    const char* sale;
    const char* cleared;
    const char* host;
    const char* port;
    NoteRefusal refusal;
};

// Each note checks its buyer fields before the mail settings, and the first failing check decides
// the refusal.
TEST(BuyerNotes, PreconditionsInTheirOrder)
{
    using K = NoteKind;
    using R = NoteRefusal;
    const RefusalCase cases[] = {
        {"winner, blank email", K::WinningConfirmation, "  ", "10", "", "", "", R::MissingEmail},
        {"winner, price text", K::WinningConfirmation, "b@x", "ten", "", "", "", R::BadSalePrice},
        {"winner, empty price", K::WinningConfirmation, "b@x", "", "", "h", "25", R::BadSalePrice},
        {"winner, currency price ok", K::WinningConfirmation, "b@x", "$12.50", "", "h", "25", R::None},
        {"winner, no host", K::WinningConfirmation, "b@x", "1", "", " ", "25", R::MissingHost},
        {"payment, port 0", K::PaymentReceived, "", "", "", "h", " 0 ", R::MissingPort},
        {"payment, blank port", K::PaymentReceived, "", "", "", "h", "", R::MissingPort},
        {"shipped, no clear date first", K::ItemShipped, "b@x", "", " ", "", "", R::MissingPaymentCleared},
        {"shipped, ok", K::ItemShipped, "b@x", "", "1/1/2026", "h", "25", R::None},
        {"reserve, no host", K::DidntMakeReserve, "b@x", "", "", "", "25", R::MissingHost},
    };
    for (const auto& c : cases) {
        NoteBuyerFields f;
        f.buyerEmail = QLatin1String(c.email);
        f.salePrice = QLatin1String(c.sale);
        f.datePaymentClrd = QLatin1String(c.cleared);
        NoteSettings s;
        s.remoteSMTPHost = QLatin1String(c.host);
        s.remoteSMTPPort = QLatin1String(c.port);
        EXPECT_EQ(checkNote(c.kind, f, s), c.refusal) << c.name;
    }
    EXPECT_EQ(noteRefusalText(R::MissingHost),
              QStringLiteral("No Remote SMTP Host specified. Please provide in options panel under ISP Properties tab."));
    EXPECT_EQ(noteRefusalField(R::BadSalePrice), QStringLiteral("SalePrice"));
    // Refusals about mail settings point to the options panel; refusals about buyer fields do not.
    EXPECT_TRUE(refusalOpensOptions(R::MissingPort));
    EXPECT_FALSE(refusalOpensOptions(R::MissingEmail));
}

TEST(BuyerNotes, KindsAndTheDatesTheySet)
{
    // Winning and reserve notes both record DateBuyerContacted.
    EXPECT_EQ(noteDateColumn(NoteKind::WinningConfirmation), QStringLiteral("DateBuyerContacted"));
    EXPECT_EQ(noteDateColumn(NoteKind::DidntMakeReserve), QStringLiteral("DateBuyerContacted"));
    EXPECT_EQ(noteDateColumn(NoteKind::PaymentReceived), QStringLiteral("DatePaymentRecd"));
    EXPECT_EQ(noteDateColumn(NoteKind::ItemShipped), QStringLiteral("DateItemShipped"));
    // Each kind's text reads back to the same kind; a shortened name such as "Winning" is refused.
    for (auto k : {NoteKind::WinningConfirmation, NoteKind::PaymentReceived, NoteKind::ItemShipped,
                   NoteKind::DidntMakeReserve})
        EXPECT_EQ(parseNoteKind(noteKindText(k)), k);
    EXPECT_FALSE(parseNoteKind(QStringLiteral("Winning")).has_value());
}

TEST(BuyerNotes, CurrencyText)
{
    // Two decimals with thousands separators: 1234567.891 shows as "$1,234,567.89". A negative
    // amount goes in parentheses, and that form parses back as negative. An empty text is no
    // amount.
    EXPECT_EQ(currencyText(*fieldAmount(QStringLiteral("0"))), QStringLiteral("$0.00"));
    EXPECT_EQ(currencyText(*fieldAmount(QStringLiteral("1234567.891"))), QStringLiteral("$1,234,567.89"));
    EXPECT_EQ(currencyText(*fieldAmount(QStringLiteral("-3"))), QStringLiteral("($3.00)"));
    EXPECT_EQ(currencyText(*fieldAmount(QStringLiteral("($3.00)"))), QStringLiteral("($3.00)"));
    EXPECT_FALSE(fieldAmount(QStringLiteral("")).has_value());
}

TEST(SmtpCodes, MessagesForCodes)
{
    EXPECT_EQ(smtpCodeText(27111), QStringLiteral("Operation timed out.  Waiting for response from server."));
    EXPECT_EQ(smtpCodeText(27105), QStringLiteral("Invalid handle passed to function."));
    EXPECT_EQ(smtpCodeText(27112), QStringLiteral("Invalid response from server"));
    // Codes without a text of their own, such as 500 and 27102, fall back to "Error #" and the
    // number.
    EXPECT_EQ(smtpCodeText(500), QStringLiteral("Error #500"));
    EXPECT_EQ(smtpCodeText(27102), QStringLiteral("Error #27102"));
    // The failure message is a fixed guidance text followed by smtpCodeText of the code.
    EXPECT_EQ(smtpFailureMessage(500),
              QStringLiteral("An error with your mail connnection occurred.\r\n\r\n"
                             "Please check your Outgoing Mail Server setting and \r\n"
                             "verify that your Test Mail Connection test passes. \r\n"
                             "If it does, then make sure your Reply To address is \r\n"
                             "set to that same server. The details follow...\r\n\r\n"
                             "The attempt to connect failed with the following message:\r\n\r\nError #500"));
    // Counts the codes 27101 to 27137 (37 codes) whose text is not the "Error #" fallback; 36
    // means only 27102 lacks one.
    int texts = 0;
    for (int c = 27101; c <= 27137; ++c)
        texts += smtpCodeText(c).startsWith(QStringLiteral("Error #")) ? 0 : 1;
    EXPECT_EQ(texts, 36); // every code of the range but 27102
}
