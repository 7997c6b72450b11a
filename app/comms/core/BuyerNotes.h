#pragma once
// The four notes to a buyer: their preconditions, their texts and the date each one sets once
// sent. Pure logic: the caller supplies the end-of-auction fields, the current item and the
// settings, and shows what comes back.

#include "Money.h"

#include <QString>

#include <array>
#include <optional>

namespace gw {

enum class NoteKind { WinningConfirmation, PaymentReceived, ItemShipped, DidntMakeReserve };

QString noteKindText(NoteKind kind); // "WinningConfirmation", ...
std::optional<NoteKind> parseNoteKind(const QString& text); // exact text, any case
// The record's column that a sent note of this kind dates.
QString noteDateColumn(NoteKind kind);

// The end-of-auction window's fields as they stand (texts).
struct NoteBuyerFields {
    QString buyerEmail, buyerName, buyerStreet1, buyerStreet2, buyerStreet3;
    QString buyerCity, buyerState, buyerZip;
    QString salePrice, shippingCost, insuranceCost, datePaymentClrd;
};

// The current item of the main window.
struct NoteItem {
    QString ebayId;
    QString shortDescription;
};

// The settings a note reads: copies for all but the received-payment message, which is read
// from the store when composing.
struct NoteSettings {
    QString remoteSMTPHost, remoteSMTPPort, defaultCC;
    QString payMsg;
    std::array<QString, 4> sendAddress;
    QString closing, signature, taxMsg;
    QString recdMsg;
    static NoteSettings current(); // program-wide copies and the store
};

enum class NoteRefusal {
    None,
    MissingEmail,          // focus: BuyerEmail
    BadSalePrice,          // focus: SalePrice
    MissingPaymentCleared, // focus: DatePaymentClrd
    MissingHost,           // opens the options panel
    MissingPort,           // opens the options panel
};
QString noteRefusalText(NoteRefusal refusal);
inline constexpr const char* MissingInformationCaption = "Missing Information";
// The field that takes the focus after a refusal ("" for the mail settings).
QString noteRefusalField(NoteRefusal refusal);
bool refusalOpensOptions(NoteRefusal refusal);

// The mail-settings check alone (also the note window's load check).
NoteRefusal checkMailSettings(const QString& host, const QString& port);
// Every precondition of a kind, in the order the command tests them.
NoteRefusal checkNote(NoteKind kind, const NoteBuyerFields& fields, const NoteSettings& settings);

// "$12.50", "$1,234.00", "($3.00)" for a negative amount.
QString currencyText(Money amount);
// A field's amount: a number or currency text; empty and unreadable give nullopt.
std::optional<Money> fieldAmount(const QString& text);

struct ComposedNote {
    NoteKind kind = NoteKind::WinningConfirmation;
    QString caption;
    QString to;      // BuyerEmail as it stands
    QString cc;      // the default CC copy
    QString subject;
    QString body;    // CR LF line ends
    bool modal = true; // "Notify Winner" opens the note window modeless
};

// Composes a note whose preconditions hold. For the winning note, `fields` is what the save
// step left: the caller shows the amounts as currency (showAmounts) before composing.
ComposedNote composeNote(NoteKind kind, const NoteBuyerFields& fields, const NoteItem& item,
                         const NoteSettings& settings);

// The winning note's field tidying: empty shipping and insurance become zero as currency;
// after the save, sale price, shipping and insurance are shown as currency.
void showAmounts(NoteBuyerFields& fields);

} // namespace gw
