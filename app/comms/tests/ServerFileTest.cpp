// The server file's reader without a fetch: marker order, value ends, numbers, addresses.

#include "ServerFile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace gw::upgrade;

namespace {

// Reads a fixture from the folder the build passes in as GW_UPGRADE_FIXTURES and decodes it as
// UTF-8. EXPECT is used rather than ASSERT because ASSERT macros only work in functions that
// return void. A file that does not open is reported with its name, and the test then goes on with
// empty text.
QString fixture(const char* name)
{
    QFile f(QStringLiteral(GW_UPGRADE_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

} // namespace

// parseServerHeader takes the text and the program's major and minor version. It returns a result
// whose value is set on success, or whose error.marker names the marker where reading stopped. The
// header's next position is where parseServerAddresses resumes, so the two calls go in this order
// on the same text.
TEST(ServerFile, ReadsThisProductsRecordAndThisVersionsAddresses)
{
    const QString text = fixture("upgrade.txt");
    const auto h = parseServerHeader(text, 2, 1);
    // On failure, printing error.marker shows which marker the reader could not find.
    ASSERT_TRUE(h.value) << h.error.marker.toStdString();
    // The other product's record comes first and is passed over.
    EXPECT_EQ(h.value->exeVersion, "2.01");
    EXPECT_EQ(h.value->chargesVersion, "3");
    EXPECT_EQ(h.value->msgNum, "5");
    EXPECT_EQ(h.value->message, "Spring sale: half price upgrades until May.");
    EXPECT_EQ(h.value->newFeatures, "Faster listings and a new theme.");
    EXPECT_EQ(h.value->upgradeUrl, "https://www.ravenmoor.example/download/");
    // The record of version 2.1, not the one of 2.0 before it.
    EXPECT_EQ(h.value->locationVersion, "4");
    // Starting from next instead of from the top keeps the address search inside the record the
    // header chose. That record is the 2.1 one, so the 2.0 addresses that come earlier in the text
    // are not taken.
    const auto a = parseServerAddresses(text, h.value->next);
    ASSERT_TRUE(a.value);
    EXPECT_EQ(a.value->homePage, "http://www.ravenmoor.example/home/");
    EXPECT_EQ(a.value->startPage, "https://cgi5.ebay.example/ws/eBayISAPI.dll?SellItem");
    EXPECT_EQ(a.value->relistPage, "https://cgi5.ebay.example/ws/eBayISAPI.dll?Relist");
    EXPECT_EQ(a.value->leaveFeedback, "https://feedback.ebay.example/ws/eBayISAPI.dll?LeaveFeedback");
    EXPECT_EQ(a.value->viewFeedback, "https://feedback.ebay.example/ws/eBayISAPI.dll?ViewFeedback&userid=");
    EXPECT_EQ(a.value->sellerReport, "https://reports.ebay.example/ws/eBayISAPI.dll?SellerList&userid=");
    EXPECT_EQ(a.value->listing, "https://item.ebay.example/ws/eBayISAPI.dll?ViewItem&item=");
    EXPECT_EQ(a.value->dutchBidHistory, "https://offer.ebay.example/ws/eBayISAPI.dll?DutchBids&item=");

    // Version 2.0 reads its own record.
    const auto old = parseServerHeader(text, 2, 0);
    // With minor 0 the reader looks for the 2.0 ServerData marker, so the same text gives a
    // different location version and different addresses.
    ASSERT_TRUE(old.value);
    EXPECT_EQ(old.value->locationVersion, "9");
    EXPECT_EQ(parseServerAddresses(text, old.value->next).value->homePage, "http://old.ravenmoor.example/");
}

// Each marker is searched for from the end of the value before it, so the reader only moves
// forward.
TEST(ServerFile, EachSearchStartsAfterTheValueBefore)
{
    // A marker text that appears only before the value found earlier is not found again.
    const QString text = QStringLiteral(
        "<NewFeatures>early</NewFeatures>"
        "<P product=\"Gavelwise Heritage for eBay\" CurrentExeVersion=\"2.5\" CurrentChargesVersion=\"1\" "
        "MsgNum=\"7\">Hello<NewFeatures>late<UpgradeURL>http://u/<ServerData ExeVersion=\"2.1\" "
        "ServerLocationVersion=\"3\">");
    // The first <NewFeatures> lies before the product record, so the search after "Hello" finds
    // the later one. Message and features values end at the next '<', which is why "Hello" and
    // "late" come back without the marker text that follows them.
    const auto h = parseServerHeader(text, 2, 1);
    ASSERT_TRUE(h.value) << h.error.marker.toStdString();
    EXPECT_EQ(h.value->message, "Hello");
    EXPECT_EQ(h.value->newFeatures, "late");
    EXPECT_EQ(h.value->upgradeUrl, "http://u/");
    EXPECT_EQ(h.value->locationVersion, "3");

    // Here <UpgradeURL> appears only before the product record. The search that starts after the
    // features value therefore finds nothing, and the error names that marker.
    const QString reversed = QStringLiteral(
        "<UpgradeURL>http://u/<P product=\"Gavelwise Heritage for eBay\" CurrentExeVersion=\"2\" "
        "CurrentChargesVersion=\"1\" MsgNum=\"1\">m<NewFeatures>f<ServerData ExeVersion=\"2.1\" "
        "ServerLocationVersion=\"3\">");
    const auto r = parseServerHeader(reversed, 2, 1);
    EXPECT_FALSE(r.value);
    EXPECT_EQ(r.error.marker, "<UpgradeURL>");
}

TEST(ServerFile, MissingMarkersAndUnclosedValuesAreErrors)
{
    const QString text = fixture("upgrade.txt");
    struct Case {
        const char* cut;     // text removed from the fixture
        const char* marker;  // the marker reported
    };
    // Each cut removes one piece of the fixture. The reported marker is the text being searched
    // for, so cutting ServerLocationVersion="4" reports the marker only up to its opening quote,
    // without the value.
    const Case cases[] = {
        {"product=\"Gavelwise Heritage for eBay\"", "product=\"Gavelwise Heritage for eBay\""},
        {"<UpgradeURL>https", "<UpgradeURL>"},
        {"<ServerData ExeVersion=\"2.1\"", "<ServerData ExeVersion=\"2.1\""},
        {"ServerLocationVersion=\"4\"", "ServerLocationVersion=\""},
    };
    for (const Case& c : cases) {
        QString t = text;
        // This guard makes a changed fixture fail here, instead of letting a case pass because
        // nothing was removed.
        ASSERT_TRUE(t.contains(QLatin1String(c.cut))) << c.cut;
        t.remove(QLatin1String(c.cut));
        const auto h = parseServerHeader(t, 2, 1);
        EXPECT_FALSE(h.value) << c.cut;
        EXPECT_EQ(h.error.marker, QLatin1String(c.marker)) << c.cut;
    }
    // Without the 2.1 record's last address.
    QString t = text;
    t.remove(QStringLiteral("<DutchBidHistory>https"));
    // The header still reads because only the address part lost a marker, so the failure shows up
    // in parseServerAddresses.
    const auto h = parseServerHeader(t, 2, 1);
    ASSERT_TRUE(h.value);
    const auto a = parseServerAddresses(t, h.value->next);
    EXPECT_FALSE(a.value);
    EXPECT_EQ(a.error.marker, "<DutchBidHistory>");

    // Values that run to the end of the text.
    for (const char* cutShort : {"<P product=\"Gavelwise Heritage for eBay\" CurrentExeVersion=\"2.1",
                                 "<P product=\"Gavelwise Heritage for eBay\" CurrentExeVersion=\"2\" "
                                 "CurrentChargesVersion=\"1\" MsgNum=\"1\">no end",
                                 "<P product=\"Gavelwise Heritage for eBay\" CurrentExeVersion=\"2\" "
                                 "CurrentChargesVersion=\"1\" MsgNum=\"1\""})
        EXPECT_FALSE(parseServerHeader(QLatin1String(cutShort), 2, 1).value) << cutShort;
}

TEST(ServerFile, Numbers)
{
    // parseVersionNumber trims spaces, accepts a leading dot, and returns an empty result for
    // anything else: a comma, a second dot, an exponent, inf or nan, hex, or trailing text.
    EXPECT_EQ(parseVersionNumber("2.01"), 2.01);
    EXPECT_EQ(parseVersionNumber(" 2.1 "), 2.1);
    EXPECT_EQ(parseVersionNumber("3"), 3.0);
    EXPECT_EQ(parseVersionNumber(".5"), 0.5);
    for (const char* bad : {"", " ", "2,1", "two", "2.1.3", "1e3", "inf", "nan", "2.1x", "0x10"})
        EXPECT_FALSE(parseVersionNumber(QLatin1String(bad))) << bad;
    // parseWholeNumber reads a decimal and rounds half to even, so 2.5 gives 2 and 3.5 gives 4.
    // 99999999999 is outside the range it accepts.
    EXPECT_EQ(parseWholeNumber("4"), 4);
    EXPECT_EQ(parseWholeNumber(" 12 "), 12);
    EXPECT_EQ(parseWholeNumber("2.5"), 2); // half to even
    EXPECT_EQ(parseWholeNumber("3.5"), 4);
    EXPECT_FALSE(parseWholeNumber("99999999999"));
    EXPECT_FALSE(parseWholeNumber("x"));
    // 2.5 counts as 2.05, 2.12 as 2.12.
    EXPECT_DOUBLE_EQ(programVersionNumber(2, 5), 2.05);
    EXPECT_DOUBLE_EQ(programVersionNumber(2, 12), 2.12);
    // The marker is major.minor with no padding, the closing quote, and no '>'. This is the marker
    // text reported in the missing-record case above.
    EXPECT_EQ(serverDataMarker(2, 1), "<ServerData ExeVersion=\"2.1\"");
}

// Only the http and https schemes are accepted, in any case. A host must follow the slashes, and a
// space or tab anywhere refuses the address, as do bare hosts, drive paths and other schemes.
TEST(ServerFile, OnlyHttpAndHttpsAddressesCount)
{
    for (const char* good : {"http://www.ebay.example/x?a=1&b=", "https://cgi.ebay.example/", "HTTP://HOST/"})
        EXPECT_TRUE(isWebAddress(QLatin1String(good))) << good;
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://host/", "http://",
                            "www.ebay.example/x", "http://host/a b", "http://host/\tx", "C:\\evil.exe"})
        EXPECT_FALSE(isWebAddress(QLatin1String(bad))) << bad;
}
