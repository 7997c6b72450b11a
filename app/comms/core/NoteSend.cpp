/*
 * Supports the sending of a note. It maps SMTP stages to status texts, builds the error
 * description, reads one item's buyer and sale fields as display text, writes the sent date back,
 * and copies a composed note into a `NoteMail`.
 */
#include "NoteSend.h"

#include "ItemDatabase.h"
#include "RecordSet.h"

#include "core/DateText.h"
#include "core/SettingKeys.h"

namespace gw {

QString noteSendStatus(SmtpStage stage, int index)
{
    switch (stage) {
    case SmtpStage::Connecting:
        return QStringLiteral("Connecting...");
    case SmtpStage::Sender:
        return QStringLiteral("Address...");
    case SmtpStage::Data:
        // Data indexes 0..4 are the five header pieces that `notePieces` builds; index 5 is the
        // note text.
        return index < 5 ? QStringLiteral("Header %1...").arg(index) : QStringLiteral("Message...");
    case SmtpStage::Disconnecting:
        return QStringLiteral("Disconnecting...");
    case SmtpStage::Done:
        return QStringLiteral("Message sent...");
    case SmtpStage::Connected:
    case SmtpStage::Recipient:
    case SmtpStage::EndOfMessage:
        break;
    }
    return QString();
}

QString noteSendErrorDescription(const SmtpResult& result)
{
    QString d = smtpCodeText(result.code);
    // The reply is appended only when it is not blank after trimming.
    if (!result.serverReply.trimmed().isEmpty())
        d += QStringLiteral(" The server said: ") + result.serverReply.trimmed();
    return d;
}

QString storedSender()
{
    return readSetting(keys::SendFrom);
}

std::optional<NoteRecord> loadNoteRecord(Database& db, qint64 itemId)
{
    auto rs = db.openRecordSet(QStringLiteral("SELECT * FROM Items WHERE ID = ?"), {itemId});
    // A failed open and an empty result both give nullopt.
    if (!rs || rs->isEmpty())
        return std::nullopt;
    // Only the first matching row is read.
    rs->moveFirst();
    auto text = [&](const char* column) -> QString {
        const QString c = QLatin1String(column);
        // A column that is missing, invalid or null reads as an empty text rather than failing.
        if (!rs->hasColumn(c))
            return QString();
        const QVariant v = rs->value(c);
        if (!v.isValid() || v.isNull())
            return QString();
        // Money is written as currency and date-times as general dates; anything else uses the
        // variant's own string conversion.
        if (v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>())
            return currencyText(v.value<Money>());
        if (v.typeId() == QMetaType::QDateTime)
            return toGeneralDate(v.toDateTime());
        return v.toString();
    };
    NoteRecord r;
    NoteBuyerFields& f = r.fields;
    f.buyerEmail = text("BuyerEmail");
    f.buyerName = text("BuyerName");
    f.buyerStreet1 = text("BuyerStreet1");
    f.buyerStreet2 = text("BuyerStreet2");
    f.buyerStreet3 = text("BuyerStreet3");
    f.buyerCity = text("BuyerCity");
    f.buyerState = text("BuyerState");
    f.buyerZip = text("BuyerZip");
    f.salePrice = text("SalePrice");
    f.shippingCost = text("ShippingCost");
    f.insuranceCost = text("InsuranceCost");
    f.datePaymentClrd = text("DatePaymentClrd");
    r.item.ebayId = text("EbayID");
    r.item.shortDescription = text("ShortDescription");
    return r;
}

void writeNoteDate(Database& db, qint64 itemId, NoteKind kind, const QDateTime& when)
{
    // The column name is formatted into the SQL text, while the date and the id are bound as
    // parameters.
    db.execute(QStringLiteral("UPDATE Items SET %1 = ? WHERE ID = ?").arg(noteDateColumn(kind)), {when, itemId});
}

NoteMail noteMail(const QString& sender, const ComposedNote& note)
{
    NoteMail m;
    m.sender = sender;
    m.to = note.to;
    m.cc = note.cc;
    m.subject = note.subject;
    m.text = note.body;
    return m;
}

} // namespace gw
