// The pre-filled start-auction form ("temp.htm") loaded by headless Chromium: the values the
// browser would submit are read back through the DOM, and the description decodes to exactly
// the listing the generator made.

#include "ChromiumReadBack.h"
#include "MarketCommands.h"
#include "MarketFixture.h"

#include "ListingSources.h"
#include "Themeset.h"

#include "ScriptedPrompt.h"
#include "core/SettingKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace gw::market {
namespace {

class StartFormBrowser : public gw::test::PromptTest {};

TEST_F(StartFormBrowser, FilledFormReadsBackInChromium)
{
    // Skips unless a chromium executable is found on PATH.
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    QTemporaryDir dir;
    // The theme set gets a fixed timestamp, and li.now is fixed below, so the generated listing is
    // repeatable.
    ASSERT_TRUE(CreateThemeSet(dir.filePath("standard.adt"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));

    StartAuctionInput in;
    ListingInput& li = in.listing;
    li.themesetPath = dir.filePath("standard.adt");
    li.themeName = "Default";
    // The title mixes quotes, angle brackets, a bare ampersand and non-ASCII characters, and must
    // come back from the browser's DOM exactly as given.
    li.item.shortDescription = "Cobalt \"Vase\" <signed> & boxed, caf\u00e9 \u00a35 \u20ac";
    // The description holds both a literal "&amp;" and a bare "&". The "&amp;" must still be text
    // after the form is decoded.
    li.item.description = "Tall vase.\r\nNo chips &amp; no cracks; see <b>photos</b> & ask \"anything\".";
    li.item.pictures = {"C:\\Pics\\vase one.jpg", "", ""};
    li.item.reserve = "25";
    li.item.placement = "Left";
    li.item.position = "1";
    li.studio.paymentOptions = readSetting(keys::PayOptions);
    li.studio.reserveMessage = readSetting(keys::NoReserve);
    li.now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    QString imageLoc = "http://web.example/pics";
    li.settings = listingSettingsFromStore(&imageLoc);
    li.settings.userEmail = "seller7";
    li.programDir = dir.path();

    // The listing as the generator makes it, for comparison.
    ListingInput raw = li;
    // The comparison copy is generated as remote and gets its own imageLoc string with the same
    // value, since settings hold a pointer to that string.
    raw.remote = true;
    QString imageLoc2 = "http://web.example/pics";
    raw.settings.imageLoc = &imageLoc2;
    const QString listing = GenerateListing(raw).text;
    ASSERT_FALSE(listing.isEmpty());
    ASSERT_TRUE(listing.contains("&amp;")); // the description's own entity text must survive

    StartFormValues& f = in.form;
    // The seller id, password and location carry quotes, brackets and entity text to test how
    // attribute values are escaped.
    f.sellerId = "seller\"7";
    f.password = "pa<ss>&amp;";
    f.location = "O'Hare \"North\" M\u00fcnchen";
    f.reserve = "25";
    f.minBid = "9.99";
    f.length = "10";
    f.picturePaths = li.item.pictures;
    // The stored form settings are read first. The region, country and option values set after
    // this call replace what it loaded.
    readStartFormSettings(f);
    f.region = "New York";
    f.regionNum = "14";
    f.country = "Canada";
    f.countryNum = "2";
    // Each list holds one "1" or "0" per checkbox, and the boxes table below gives the checked
    // state the browser must report for each named box.
    f.paymentOpt = {"1", "0", "1", "0", "0", "0", "0", "0", "0"};
    f.shippingOpt = {"0", "1", "0", "0"};
    f.destination = "HomeCountryPlus";
    f.otherCountry = {"0", "1", "0", "0", "0", "0", "0", "0", "1"};
    in.startPage = "http://cgi.ebay.example/sell";
    in.programDir = dir.path();
    // The fetch callback checks that it is asked for the start form and answers with the fixture
    // page.
    const StartAuctionResult r = runStartAuction(in, [](const QString&, int kind) {
        EXPECT_EQ(kind, StartFormKind);
        return gw::test::fixturePage("start_form.htm");
    });
    ASSERT_TRUE(r.written);

    QJsonObject v;
    // Loads the written form in chromium and fills v with the values it would submit.
    ASSERT_NO_FATAL_FAILURE(gw::test::readBackSubmittedForm(chromium, dir.path(), v));

    EXPECT_EQ(v["userid"].toString(), "seller\"7");
    EXPECT_EQ(v["pass"].toString(), "pa<ss>&amp;");
    EXPECT_EQ(v["title"].toString(), li.item.shortDescription);
    EXPECT_EQ(v["location"].toString(), QString::fromUtf8("O'Hare \"North\" M\u00fcnchen"));
    EXPECT_EQ(v["region"].toString(), "14");
    EXPECT_EQ(v["country"].toString(), "2");
    EXPECT_EQ(v["reserve"].toString(), "25");
    EXPECT_EQ(v["startprice"].toString(), "9.99");
    EXPECT_EQ(v["duration"].toString(), "10");
    EXPECT_EQ(v["picurl"].toString(), readSetting(keys::PICImageURL));
    // The gallery address is the image location plus the picture's file name, without its folder
    // and with the space encoded as %20.
    EXPECT_EQ(v["galleryurl"].toString(), "http://web.example/pics/vase%20one.jpg");
    EXPECT_EQ(v["extraurl"].toString(), "http://");
    const std::pair<const char*, bool> boxes[] = {
        {"moneyOrderAccepted", true},      {"paymentCOD", false},           {"personalChecksAccepted", true},
        {"paymentSeeDescription", false},  {"sellerPaysShipping", false},   {"buyerPaysShippingActual", true},
        {"shippingSeeDescription", false}, {"northamerica", false},         {"europe", true},
        {"caribbean", true},               {"asia", false}};
    for (const auto& [name, on] : boxes)
        EXPECT_EQ(v[name].toBool(), on) << name;
    EXPECT_EQ(v["shippingInternationally"].toString(), "siteplusregions");
    // The browser gives the field's text with LF line ends and submits it with CR LF.
    QString expected = listing;
    // The textarea value is compared with LF line ends, so the listing's CR LF pairs are turned
    // into LF first.
    expected.replace("\r\n", "\n");
    EXPECT_EQ(v["desc"].toString(), expected);
}

class StartAuctionStops : public gw::test::PromptTest {
protected:
    void SetUp() override
    {
        // A minimal valid listing. Each test changes only what it needs, and the form is filled
        // from the stored settings.
        ASSERT_TRUE(CreateThemeSet(dir.filePath("standard.adt")));
        in.listing.themesetPath = dir.filePath("standard.adt");
        in.listing.themeName = "Default";
        in.listing.item.shortDescription = "Lamp";
        in.listing.item.description = "Shiny";
        in.listing.item.reserve = "0";
        in.listing.item.placement = "Left";
        in.listing.item.position = "1";
        in.listing.settings = listingSettingsFromStore(&imageLoc);
        in.programDir = dir.path();
        readStartFormSettings(in.form);
    }
    QTemporaryDir dir;
    QString imageLoc;
    StartAuctionInput in;
};

TEST_F(StartAuctionStops, ValueTooLongAndOtherErrors)
{
    // A value-too-long error from the fetch gets its own message about picture file names. Any
    // other code, such as 3043, goes to the standard error prompt. In both cases temp.htm is not
    // written and the browser is not opened.
    prompts.expectMessage("A field was too long for its field length.  This is most likely one of the image file names "
                          "in the Picture boxes.  They cannot be longer than 100 characters.  Please rename the file "
                          "to a shorter name.",
                          "Data too long", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_FALSE(runStartAuction(in, [](const QString&, int) -> QString {
                     throw CommandError{ValueTooLong, "DAO.Field", "too long"};
                 }).written);
    prompts.expectStandardError(3043, "DAO.Database");
    EXPECT_FALSE(runStartAuction(in, [](const QString&, int) -> QString {
                     throw CommandError{3043, "DAO.Database", "disk"};
                 }).written);
    EXPECT_FALSE(QFile::exists(dir.filePath("temp.htm")));
    EXPECT_TRUE(prompts.browserOpenings().isEmpty());
}

TEST_F(StartAuctionStops, EmptyFormOrNoListingStopsQuietly)
{
    int fetches = 0;
    // A form page of only whitespace stops with no message after its single fetch.
    EXPECT_FALSE(runStartAuction(in, [&](const QString&, int) {
                     ++fetches;
                     return QString("  \r\n");
                 }).written);
    EXPECT_EQ(fetches, 1);
    // No listing (the generator says why): the form is not even fetched.
    in.listing.item.shortDescription = " ";
    prompts.expectMessage("A short description is required. Please supply.", "Missing Information",
                          PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_FALSE(runStartAuction(in, [&](const QString&, int) {
                     ++fetches;
                     return gw::test::fixturePage("start_form.htm");
                 }).written);
    EXPECT_EQ(fetches, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("temp.htm")));
}

} // namespace
} // namespace gw::market
