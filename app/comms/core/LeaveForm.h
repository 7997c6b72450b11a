#pragma once
// The leave-feedback form filled for the seller: six exact tags of the fetched page replaced
// by the same tags with their values. The page is outside input; it is never parsed.

#include <QString>

namespace gw {

struct FeedbackValues {
    QString userEmail;  // the seller's marketplace user id
    QString password;
    QString buyerId;
    QString ebayId;     // the item number, written as it is
    QString feedback;   // the default feedback text
    static FeedbackValues current(const QString& buyerId); // program-wide copies
};

// The view-feedback base address followed by the trimmed buyer e-mail.
QString viewFeedbackAddress(const QString& base, const QString& buyerEmail);

// The six replacements, each of the first occurrence of an exact tag; a tag that is missing
// changes nothing. Every value is quoted and escaped ("&" included), so the browser shows
// and submits exactly the seller's texts.
QString fillLeaveFeedbackForm(const QString& page, const FeedbackValues& values);

} // namespace gw
