// Composing a buyer note (checks, texts, and the wire form with its five header pieces):
// the time per note for each kind, against a target of 1 ms.

#include "BuyerNotes.h"
#include "NoteMessage.h"
#include "SmtpClient.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace gw;

int main()
{
    NoteSettings s;
    s.remoteSMTPHost = QStringLiteral("mail.example.com");
    s.remoteSMTPPort = QStringLiteral("25");
    s.defaultCC = QStringLiteral("me@example.com");
    s.taxMsg = QStringLiteral("Residents of Illinois please add 6.25% sales tax.");
    s.payMsg = QStringLiteral("Please send check or money order to:");
    s.sendAddress = {QStringLiteral("Jane Seller"), QStringLiteral("1 Main St"), QStringLiteral("Springfield, IL"),
                     QStringLiteral("62701")};
    s.closing = QStringLiteral("It's been a pleasure doing business with you.");
    s.signature = QStringLiteral("Jane");
    s.recdMsg = QStringLiteral("We will ship as soon as payment clears.");
    NoteBuyerFields f;
    f.buyerEmail = QStringLiteral("buyer@example.net");
    f.buyerName = QStringLiteral("Bob Buyer");
    f.buyerStreet1 = QStringLiteral("5 Elm St");
    f.buyerCity = QStringLiteral("Springfield");
    f.buyerState = QStringLiteral("IL");
    f.buyerZip = QStringLiteral("62701");
    f.salePrice = QStringLiteral("1234.5");
    f.shippingCost = QStringLiteral("12.5");
    f.insuranceCost = QStringLiteral("3.2");
    f.datePaymentClrd = QStringLiteral("12/1/2026");
    const NoteItem item{QStringLiteral("1234567890"), QStringLiteral("Blue glass vase with gold rim")};
    const QString date = SmtpClient::dateText();

    std::printf("%-22s %12s %12s %8s\n", "note", "per note us", "with mail us", "target");
    const int rounds = 20000;
    qsizetype sink = 0;
    for (NoteKind kind : {NoteKind::WinningConfirmation, NoteKind::PaymentReceived, NoteKind::ItemShipped,
                          NoteKind::DidntMakeReserve}) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < rounds; ++i) {
            NoteBuyerFields fields = f;
            if (checkNote(kind, fields, s) != NoteRefusal::None)
                return 1;
            if (kind == NoteKind::WinningConfirmation)
                showAmounts(fields);
            sink += composeNote(kind, fields, item, s).body.size();
        }
        const double composeUs = double(t.nsecsElapsed()) / 1000.0 / rounds;
        t.restart();
        for (int i = 0; i < rounds; ++i) {
            NoteBuyerFields fields = f;
            if (kind == NoteKind::WinningConfirmation)
                showAmounts(fields);
            const ComposedNote n = composeNote(kind, fields, item, s);
            NoteMail m{QStringLiteral("seller@example.com"), n.to, n.cc, n.subject, n.body};
            sink += noteMessage(m, date, QStringLiteral("<id@example.com>")).pieces.size();
        }
        const double mailUs = double(t.nsecsElapsed()) / 1000.0 / rounds;
        std::printf("%-22s %12.2f %12.2f %8s\n", qPrintable(noteKindText(kind)), composeUs, mailUs,
                    composeUs < 1000.0 ? "met" : "MISSED");
    }
    std::printf("(%d notes per kind; checksum %lld)\n", rounds, static_cast<long long>(sink));
    return 0;
}
