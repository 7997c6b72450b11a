/*
 * Copies the settings the form needs from the settings store, then fills a copy of the
 * start-auction page through a chain of ReplaceFirst calls. Each call searches the text left by
 * the ones before it. A selection is moved by first removing the page's own selected or checked
 * mark and then adding one to the wanted option, so the order within each pair matters. Boxes are
 * checked from settings read as numbers or true words, and most values that go into attributes
 * pass through attr.
 */
#include "StartForm.h"

#include "core/Helpers.h"
#include "ListingText.h"
#include "PageText.h"

#include "core/SettingKeys.h"

namespace gw::market {

const std::array<const char*, 9> DestinationRegions = {"northamerica", "europe",       "oceania",
                                                       "asia",         "southamerica", "africa",
                                                       "latinamerica", "middleeast",   "caribbean"};

namespace {

// A setting's text read as a number the lenient way (its leading number; none reads as 0).
bool numberIs(const QString& text, int n)
{
    // Compares in Money's fixed units, so "1", "1.0" and "1abc" all count as 1 and an empty text
    // counts as 0, but "1.5" is neither.
    return leadingNumber(text).units() == std::int64_t(n) * Money::Scale;
}

bool readsTrue(const QString& text)
{
    const QString t = text.trimmed();
    // Only "1", "-1" or "true" in any case, after trimming, read as true; every other text, the
    // empty one included, is false.
    return t == QLatin1String("1") || t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
           t == QLatin1String("-1");
}

// "&" too, so that the browser reads back exactly the value.
QString attr(const QString& value)
{
    QString amp = value;
    amp.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    return EscapeHtml(amp);
}

} // namespace

void readStartFormSettings(StartFormValues& v)
{
    v.region = readSetting(keys::Region);
    v.regionNum = readSetting(keys::RegionNum);
    v.country = readSetting(keys::Country);
    v.countryNum = readSetting(keys::CountryNum);
    v.picImageUrl = readSetting(keys::PICImageURL);
    // Payment and shipping settings are numbered from 1, hence i + 1; OtherCountry settings are
    // numbered from 0.
    for (int i = 0; i < 9; ++i)
        v.paymentOpt[size_t(i)] = readSetting(keys::paymentOpt(i + 1));
    for (int i = 0; i < 4; ++i)
        v.shippingOpt[size_t(i)] = readSetting(keys::shippingOpt(i + 1));
    v.destination = readSetting(keys::ShippingDestination);
    for (int i = 0; i < 9; ++i)
        v.otherCountry[size_t(i)] = readSetting(keys::otherCountry(i));
}

QString fillStartForm(const QString& page, const StartFormValues& v)
{
    QString p = page;
    auto rule = [&p](const QString& search, const QString& replacement) { p = ReplaceFirst(p, search, replacement); };
    const QString q = QStringLiteral("\"");

    // Each input rule matches the tag up to its name attribute and inserts value="..." right after
    // it, keeping the page's remaining attributes.
    rule(QStringLiteral("<input type=\"text\" name=\"userid\" "),
         QStringLiteral("<input type=\"text\" name=\"userid\" value=\"") + attr(v.sellerId) + q + QLatin1Char(' '));
    rule(QStringLiteral("<input type=\"password\" name=\"pass\" "),
         QStringLiteral("<input type=\"password\" name=\"pass\" value=\"") + attr(v.password) + q + QLatin1Char(' '));
    rule(QStringLiteral("<input type=\"text\" name=\"title\" "),
         QStringLiteral("<input type=\"text\" name=\"title\" value=\"") + EscapeHtml(v.shortDescription) + q +
             QLatin1Char(' '));
    rule(QStringLiteral("<input type=\"text\" name=\"location\" "),
         QStringLiteral("<input type=\"text\" name=\"location\" value=\"") + attr(v.location) + q + QLatin1Char(' '));

    // Unselects the placeholder first; the wanted option, matched by its number and the start of
    // its label, is then selected.
    rule(QStringLiteral("<OPTION SELECTED VALUE=\"-1\">Choose the region"),
         QStringLiteral("<OPTION VALUE=\"-1\">Choose the region"));
    if (v.region.trimmed().toUpper() != QLatin1String("DO NOT LIST REGIONALLY")) {
        const QString tail = attr(v.regionNum) + QStringLiteral("\">") + v.region;
        rule(QStringLiteral("<OPTION VALUE=\"") + tail, QStringLiteral("<OPTION SELECTED VALUE=\"") + tail);
    } else {
        rule(QStringLiteral("<OPTION VALUE=\"0\">Do not list regionally"),
             QStringLiteral("<OPTION SELECTED VALUE=\"0\">Do not list regionally"));
    }
    // United States is the page's preset country: clearing it before selecting lets a setting of 1
    // and United States select it again, and any other country leaves only that one selected.
    rule(QStringLiteral("<OPTION SELECTED VALUE=\"1\">United States"), QStringLiteral("<OPTION VALUE=\"1\">United States"));
    {
        const QString tail = attr(v.countryNum) + QStringLiteral("\">") + v.country;
        rule(QStringLiteral("<OPTION VALUE=\"") + tail, QStringLiteral("<OPTION SELECTED VALUE=\"") + tail);
    }

    // Only an empty textarea with exactly these dimensions is filled, and the listing goes in as
    // given, with no further escaping.
    rule(QStringLiteral("<textarea name=\"desc\" cols=\"56\" rows=\"8\"></textarea>"),
         QStringLiteral("<textarea name=\"desc\" cols=\"56\" rows=\"8\">") + v.listing + QStringLiteral("</textarea>"));

    const bool anyPicture = std::any_of(v.picturePaths.begin(), v.picturePaths.end(),
                                        [](const QString& s) { return !s.trimmed().isEmpty(); });
    if (anyPicture) {
        const QString empty = QStringLiteral("value=\"http://\">");
        rule(empty, QStringLiteral("value=\"") + attr(v.picImageUrl) + QStringLiteral("\">"));
        QString address = QStringLiteral("http://");
        for (const QString& remote : v.remotePictures) {
            if (!remote.isEmpty()) {
                address = remote;
                break;
            }
        }
        rule(empty, QStringLiteral("value=\"") + attr(address) + QStringLiteral("\">"));
    }

    // Only a reserve of exactly "0" leaves the box empty; "0.00" or " 0" are written as they are.
    rule(QStringLiteral("<input type=\"text\" name=\"reserve\" "),
         QStringLiteral("<input type=\"text\" name=\"reserve\" value=\"") +
             attr(v.reserve == QLatin1String("0") ? QString() : v.reserve) + q + QLatin1Char(' '));
    rule(QStringLiteral("<input type=\"text\" name=\"startprice\" "),
         QStringLiteral("<input type=\"text\" name=\"startprice\" value=\"") + attr(v.minBid) + q + QLatin1Char(' '));

    // The page preselects 7 with an unquoted value. For 3, 5 or 10 that option is selected and 7
    // is unselected; any other length leaves 7 chosen.
    if (v.length == QLatin1String("3") || v.length == QLatin1String("5") || v.length == QLatin1String("10")) {
        rule(QStringLiteral("<option value=") + v.length + QLatin1Char('>') + v.length,
             QStringLiteral("<option value=\"") + v.length + QStringLiteral("\" selected>") + v.length);
        rule(QStringLiteral("<option value=7 selected>7"), QStringLiteral("<option value=\"7\">7"));
    }

    static const char* const Payments[] = {"moneyOrderAccepted", "paymentCOD", "personalChecksAccepted",
                                           "onlineEscrow",       "visaMasterCardAccepted", "amExAccepted",
                                           "discoverAccepted",   "otherAccepted"};
    // Payments[i] belongs to PaymentOpt i+1 for the first eight. PaymentOpt9 instead controls the
    // see-description box, which the page has checked and which is unchecked only when the setting
    // reads as 0. ShippingOpt4 does the same for shipping.
    for (int i = 0; i < 8; ++i) {
        if (numberIs(v.paymentOpt[size_t(i)], 1)) {
            const QString name = QStringLiteral("name=\"") + QLatin1String(Payments[i]) + q;
            rule(name, name + QStringLiteral(" checked"));
        }
    }
    if (numberIs(v.paymentOpt[8], 0))
        rule(QStringLiteral("name=\"paymentSeeDescription\" checked value=\"on\""),
             QStringLiteral("name=\"paymentSeeDescription\" value=\"on\""));

    static const char* const Shipping[] = {"sellerPaysShipping", "buyerPaysShippingActual", "buyerPaysShippingFixed"};
    for (int i = 0; i < 3; ++i) {
        if (numberIs(v.shippingOpt[size_t(i)], 1)) {
            const QString name = QStringLiteral("name=\"") + QLatin1String(Shipping[i]) + q;
            rule(name, name + QStringLiteral(" checked"));
        }
    }
    if (numberIs(v.shippingOpt[3], 0))
        rule(QStringLiteral("name=\"shippingSeeDescription\" checked value=\"on\""),
             QStringLiteral("name=\"shippingSeeDescription\" value=\"on\" "));

    // Any other destination text leaves the page's siteonly choice as it is; both recognised
    // values move the check mark off siteonly before checking their own option.
    const bool worldwide = v.destination == QLatin1String("Internationally");
    const bool plus = v.destination == QLatin1String("HomeCountryPlus");
    if (worldwide || plus)
        rule(QStringLiteral("name=\"shippingInternationally\" value=\"siteonly\" checked"),
             QStringLiteral("name=\"shippingInternationally\" value=\"siteonly\""));
    if (worldwide)
        rule(QStringLiteral("name=\"shippingInternationally\" value=\"worldwide\""),
             QStringLiteral("name=\"shippingInternationally\" value=\"worldwide\" checked"));
    if (plus) {
        rule(QStringLiteral("name=\"shippingInternationally\" value=\"siteplusregions\""),
             QStringLiteral("name=\"shippingInternationally\" value=\"siteplusregions\" checked"));
        for (size_t i = 0; i < DestinationRegions.size(); ++i) {
            if (readsTrue(v.otherCountry[i])) {
                const QString box = QStringLiteral("name=\"") + QLatin1String(DestinationRegions[i]) +
                                    QStringLiteral("\" value=\"on\"");
                rule(box, box + QStringLiteral(" checked"));
            }
        }
    }
    return p;
}

} // namespace gw::market
