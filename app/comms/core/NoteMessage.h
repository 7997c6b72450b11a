#pragma once
// A note as it goes over the wire: the five header pieces and the note text. Text typed by
// the user never breaks a header line: CR, LF and other control characters become blanks.

#include "SmtpClient.h"

namespace gw {

struct NoteMail {
    QString sender;  // the stored reply-to address, untrimmed
    QString to;
    QString cc;
    QString subject;
    QString text;    // the note text; any line ends
};

// A header value with every control character replaced by a blank.
QString headerSafe(const QString& value);
// A header text in UTF-8 encoded words when it is not plain ASCII.
QByteArray encodeHeaderText(const QString& value);
// The note text as sent: UTF-8, every line end CR LF.
QByteArray noteBodyBytes(const QString& text);

// Quoted-printable of CR LF text: lines of at most 76 characters, line ends kept.
QByteArray quotedPrintable(const QByteArray& body);

// Pieces 0..4: "From: ", "To: " (trimmed), "Date: " with the Message-ID line, "Subject: "
// (trimmed) with the MIME lines, the empty line; piece 5 the note text (quoted-printable
// only when a line is longer than a mail line may be).
QList<QByteArray> notePieces(const NoteMail& mail, const QString& dateText, const QString& messageId);

// The envelope and pieces: recipients are the trimmed To, then the trimmed cc when not empty.
SmtpMessage noteMessage(const NoteMail& mail, const QString& dateText, const QString& messageId);

} // namespace gw
