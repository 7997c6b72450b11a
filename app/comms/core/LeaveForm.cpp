/*
 * Fills the fetched leave-feedback page by exact text replacement, with no parsing. `attr` escapes
 * each seller value before it is placed inside an attribute. `fillLeaveFeedbackForm` chains six
 * `ReplaceFirst` calls, each working on the result of the one before.
 */
#include "LeaveForm.h"

#include "ListingText.h"
#include "core/Helpers.h"

namespace gw {

namespace {

// "&" first, then the marks that could end the value or open a tag.
QString attr(const QString& text)
{
    QString t = text;
    // Replacing "&" before the other marks keeps the entities that `EscapeHtml` introduces from
    // being escaped a second time.
    t.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    return EscapeHtml(t);
}

} // namespace

QString viewFeedbackAddress(const QString& base, const QString& buyerEmail)
{
    // The base address is used as given; only the e-mail is trimmed, and it is appended without
    // encoding.
    return base + buyerEmail.trimmed();
}

QString fillLeaveFeedbackForm(const QString& page, const FeedbackValues& v)
{
    QString p = page;
    p = ReplaceFirst(p, QStringLiteral("<input type=\"text\" name=\"userid\" size=\"40\">"),
                     QStringLiteral("<input type=\"text\" name=\"userid\" size=\"40\" value=\"") + attr(v.userEmail)
                         + QStringLiteral("\">"));
    p = ReplaceFirst(p, QStringLiteral("<input type=\"password\" name=\"pass\" size=\"40\">"),
                     QStringLiteral("<input type=\"password\" name=\"pass\" size=\"40\" value=\"") + attr(v.password)
                         + QStringLiteral("\">"));
    // From here on the values sit in single quotes, while userid and pass use double quotes.
    p = ReplaceFirst(p, QStringLiteral("<input type=\"text\" name=\"otheruserid\" size=\"40\">"),
                     QStringLiteral("<input type=\"text\" name=\"otheruserid\" size=\"40\"  value='") + attr(v.buyerId)
                         + QStringLiteral("'>"));
    // The item number goes in as it is; only a quote that would end the value is escaped.
    QString item = v.ebayId;
    item.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    p = ReplaceFirst(p, QStringLiteral("<input type=\"text\" name=\"itemno\" size=\"40\">"),
                     QStringLiteral("<input type=\"text\" name=\"itemno\" size=\"40\"  value='") + item
                         + QStringLiteral("'>"));
    // The positive rating is preselected by adding "checked" to its radio tag.
    p = ReplaceFirst(p, QStringLiteral("<input type=\"radio\" name=\"which\" value=\"positive\">"),
                     QStringLiteral("<input type=\"radio\" name=\"which\" value=\"positive\" checked>"));
    p = ReplaceFirst(p, QStringLiteral("<input type=\"text\" name=\"comment\" size=\"80\" maxlength=\"80\">"),
                     QStringLiteral("<input type=\"text\" name=\"comment\" size=\"80\" maxlength=\"80\" value='")
                         + attr(v.feedback) + QStringLiteral("'>"));
    return p;
}

} // namespace gw
