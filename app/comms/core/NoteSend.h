#pragma once
// The send of a note: status texts per stage, the sender check, the error of a failed send,
// and the date a sent note writes into the item record.

#include "BuyerNotes.h"
#include "NoteMessage.h"
#include "SmtpClient.h"

#include <QDateTime>

#include <optional>

namespace gw {

class Database;

inline constexpr const char* MissingSenderText =
    "A Send From Email Address must be specified before sending messages.  Please supply on the "
    "Options panel under the Email tab.";
inline constexpr const char* NoteSendErrorSource = "SmtpClient";

// "Connecting...", "Address...", "Header 0..." to "Header 4...", "Message...",
// "Disconnecting...", "Message sent..."; "" for stages that show nothing.
QString noteSendStatus(SmtpStage stage, int index);

// The description of a failed send for the standard error box: the code's text, then the
// server's answer when there was one.
QString noteSendErrorDescription(const SmtpResult& result);

// The stored reply-to address (the store's value, untrimmed).
QString storedSender();

// The end-of-auction fields and the item of one record, as the notes read them (money as
// currency, dates as general dates, nulls empty). nullopt when there is no such item.
struct NoteRecord {
    NoteBuyerFields fields;
    NoteItem item;
};
std::optional<NoteRecord> loadNoteRecord(Database& db, qint64 itemId);

// Writes `when` into the kind's date column of the item. Throws DbException.
void writeNoteDate(Database& db, qint64 itemId, NoteKind kind, const QDateTime& when);

// A note's mail: the stored sender, the fields as shown.
NoteMail noteMail(const QString& sender, const ComposedNote& note);

} // namespace gw
