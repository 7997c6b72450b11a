// The start-auction form's replacement rules: first occurrences only, in order, with every
// condition; values written into attributes cannot break them.

#include "MarketFixture.h"
#include "StartForm.h"

#include "ScriptedPrompt.h"

namespace gw::market {
namespace {

using gw::test::fixturePage;

// Builds a full set of form values that matches what readStartFormSettings yields by default (see
// SettingsDefaults), so each test changes only the fields it is about and every other replacement
// stays predictable.
StartFormValues baseValues()
{
    StartFormValues v;
    v.sellerId = "seller7";
    v.password = "pw";
    v.location = "Springfield";
    // Angle brackets and double quotes here make the title attribute show its escaping: the
    // expected value is Blue &lt;Vase&gt; &quot;signed&quot;.
    v.shortDescription = "Blue <Vase> \"signed\"";
    v.reserve = "25.00";
    v.minBid = "9.99";
    v.length = "7";
    // Already entity-encoded; the textarea check expects exactly this text back, so the textarea
    // body is written as given rather than escaped a second time.
    v.listing = "&lt;b&gt;hi&lt;/b&gt;";
    v.region = "Do not list regionally";
    // regionNum repeats the region text; the region cases show that the do-not-list option is
    // selected by its text even when regionNum holds something else.
    v.regionNum = "Do not list regionally";
    v.country = "United States";
    v.countryNum = "1";
    v.picImageUrl = "http://www.ravenmoor.example/pbg.gif";
    // Nine payment entries and four shipping entries; only the last of each is on, which keeps the
    // two see-description boxes checked.
    v.paymentOpt = {"0", "0", "0", "0", "0", "0", "0", "0", "1"};
    v.shippingOpt = {"0", "0", "0", "1"};
    v.destination = "HomeCountryOnly";
    // Nine region boxes, all off.
    v.otherCountry = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
    return v;
}

// Returns the number of occurrences as an int, so EXPECT_EQ compares it with plain integer
// literals.
int count(const QString& page, const QString& text)
{
    return int(page.count(text));
}

TEST(StartForm, TextFieldsDescriptionAndPrices)
{
    // Fills the fixture form once with the defaults; each check below looks for a whole run of
    // attributes, so a value that lands in the wrong field fails.
    const QString page = fillStartForm(fixturePage("start_form.htm"), baseValues());
    EXPECT_TRUE(page.contains("<input type=\"text\" name=\"userid\" value=\"seller7\" size=\"30\""));
    EXPECT_TRUE(page.contains("<input type=\"password\" name=\"pass\" value=\"pw\" size="));
    EXPECT_TRUE(page.contains("name=\"title\" value=\"Blue &lt;Vase&gt; &quot;signed&quot;\" size="));
    EXPECT_TRUE(page.contains("name=\"location\" value=\"Springfield\" size="));
    EXPECT_TRUE(page.contains("<textarea name=\"desc\" cols=\"56\" rows=\"8\">&lt;b&gt;hi&lt;/b&gt;</textarea>"));
    EXPECT_TRUE(page.contains("name=\"reserve\" value=\"25.00\" size="));
    EXPECT_TRUE(page.contains("name=\"startprice\" value=\"9.99\" size="));
    // No picture paths: the picture fields stay as the form has them.
    EXPECT_EQ(count(page, "value=\"http://\">"), 3);
    // Length 7: the form's preset stays.
    EXPECT_TRUE(page.contains("<option value=7 selected>7"));
    // Payment 9 and shipping 4 on: the see-description boxes stay checked.
    EXPECT_TRUE(page.contains("name=\"paymentSeeDescription\" checked value=\"on\""));
    EXPECT_TRUE(page.contains("name=\"shippingSeeDescription\" checked value=\"on\""));
    EXPECT_EQ(count(page, " checked"), 3); // the two above and "siteonly"
}

// Only the exact text "0" is blanked: "0" gives value="", "0.00" is kept as typed because the test
// goes by the text and not the amount, and an empty reserve stays empty.
TEST(StartForm, ReserveZero)
{
    for (const auto& [reserve, expected] : {std::pair{"0", "value=\"\""}, std::pair{"0.00", "value=\"0.00\""},
                                            std::pair{"", "value=\"\""}}) {
        StartFormValues v = baseValues();
        v.reserve = reserve;
        const QString page = fillStartForm(fixturePage("start_form.htm"), v);
        EXPECT_TRUE(page.contains(QStringLiteral("name=\"reserve\" ") + expected + " size=")) << reserve;
    }
}

TEST(StartForm, Pictures)
{
    {
        StartFormValues v = baseValues();
        // Only the third slot holds a picture, so picurl gets picImageUrl and galleryurl takes the
        // first non-blank remote address, even though it sits in the third slot.
        v.picturePaths = {"", "", "C:\\Pics\\c.jpg"};
        v.remotePictures = {"", "", "http://web.example/pics/c.jpg"};
        const QString page = fillStartForm(fixturePage("start_form.htm"), v);
        EXPECT_TRUE(page.contains("name=\"picurl\" size=\"56\" value=\"http://www.ravenmoor.example/pbg.gif\">"));
        EXPECT_TRUE(page.contains("name=\"galleryurl\" size=\"56\" value=\"http://web.example/pics/c.jpg\">"));
        EXPECT_TRUE(page.contains("name=\"extraurl\" size=\"56\" value=\"http://\">"));
    }
    {
        StartFormValues v = baseValues();
        // With pictures in the first two slots, the gallery address is the first one, a.jpg, not
        // the later b.jpg.
        v.picturePaths = {"a.jpg", "b.jpg", ""};
        v.remotePictures = {"http://web.example/pics/a.jpg", "http://web.example/pics/b.jpg", ""};
        const QString page = fillStartForm(fixturePage("start_form.htm"), v);
        EXPECT_TRUE(page.contains("name=\"galleryurl\" size=\"56\" value=\"http://web.example/pics/a.jpg\">"));
    }
    {
        StartFormValues v = baseValues();
        v.picturePaths = {"   ", "", ""}; // blank after trimming: no picture
        const QString page = fillStartForm(fixturePage("start_form.htm"), v);
        EXPECT_EQ(count(page, "value=\"http://\">"), 3);
    }
}

TEST(StartForm, RegionCountryAndLength)
{
    // Each case pairs inputs with the option lines expected after filling. The first case writes
    // the region in another case, with a trailing space and a regionNum of x, yet still selects
    // option 0, so that match ignores case and surrounding space and does not come from regionNum.
    const struct {
        const char *region, *regionNum, *country, *countryNum, *length;
        const char* expectRegion;
        const char* expectCountry;
        const char* expectLength;
    } cases[] = {
        {"DO NOT list Regionally ", "x", "United States", "1", "3", "<OPTION SELECTED VALUE=\"0\">Do not list regionally",
         "<OPTION SELECTED VALUE=\"1\">United States", "<option value=\"3\" selected>3"},
        {"Los Angeles", "12", "Canada", "2", "5", "<OPTION SELECTED VALUE=\"12\">Los Angeles",
         "<OPTION SELECTED VALUE=\"2\">Canada", "<option value=\"5\" selected>5"},
        {"New York", "14", "United Kingdom", "3", "10", "<OPTION SELECTED VALUE=\"14\">New York",
         "<OPTION SELECTED VALUE=\"3\">United Kingdom", "<option value=\"10\" selected>10"},
    };
    for (const auto& c : cases) {
        StartFormValues v = baseValues();
        v.region = c.region;
        v.regionNum = c.regionNum;
        v.country = c.country;
        v.countryNum = c.countryNum;
        v.length = c.length;
        const QString page = fillStartForm(fixturePage("start_form.htm"), v);
        // The placeholder option is never selected or rewritten.
        EXPECT_TRUE(page.contains("<OPTION VALUE=\"-1\">Choose the region")) << c.region;
        EXPECT_TRUE(page.contains(c.expectRegion)) << c.region;
        EXPECT_EQ(count(page, "<OPTION SELECTED VALUE="), 2) << c.region; // region and country, first only
        EXPECT_TRUE(page.contains(c.expectCountry)) << c.country;
        EXPECT_TRUE(page.contains(c.expectLength)) << c.length;
        // Once another length is chosen, the preset option comes back as <option value="7">7
        // without selected, so exactly one selected> remains.
        EXPECT_TRUE(page.contains("<option value=\"7\">7")) << c.length;
        EXPECT_EQ(count(page, " selected>"), 1) << c.length;
    }
    // The first of two equal options is the one selected.
    StartFormValues v = baseValues();
    v.country = "Canada";
    v.countryNum = "2";
    const QString page = fillStartForm(fixturePage("start_form.htm"), v);
    // Canada occurs twice in the country list; SELECTED lands on the earlier one, before United
    // Kingdom, and the later copy just before </select> is left plain.
    EXPECT_LT(page.indexOf("<OPTION SELECTED VALUE=\"2\">Canada"), page.indexOf("<OPTION VALUE=\"3\">United Kingdom"));
    EXPECT_TRUE(page.contains("<OPTION VALUE=\"2\">Canada\r\n</select>"));
}

TEST(StartForm, PaymentShippingAndDestinations)
{
    StartFormValues v = baseValues();
    // Entries mix plain 1 with spellings such as " 1", "2", "1.0", "1x" and, in the region list,
    // "True"; the expectations below name the boxes, which fixes which spellings turn a box on.
    v.paymentOpt = {"1", "", " 1", "2", "1.0", "1x", "0", "1", "0"};
    v.shippingOpt = {"0", "1", "1", ""};
    v.destination = "HomeCountryPlus";
    v.otherCountry = {"1", "True", "0", "0", "0", "0", "0", "1", "1"};
    const QString page = fillStartForm(fixturePage("start_form.htm"), v);
    for (const char* on : {"moneyOrderAccepted", "personalChecksAccepted", "visaMasterCardAccepted", "amExAccepted",
                           "otherAccepted", "buyerPaysShippingActual", "buyerPaysShippingFixed", "northamerica",
                           "europe", "middleeast", "caribbean"})
        EXPECT_TRUE(page.contains(QStringLiteral("name=\"%1\" checked").arg(on)) ||
                    page.contains(QStringLiteral("name=\"%1\" value=\"on\" checked").arg(on)))
            << on;
    for (const char* off : {"paymentCOD", "onlineEscrow", "discoverAccepted", "sellerPaysShipping", "oceania", "asia",
                            "southamerica", "africa", "latinamerica"})
        EXPECT_TRUE(page.contains(QStringLiteral("name=\"%1\" value=\"on\">").arg(off))) << off;
    // With the ninth payment entry and the fourth shipping entry off, the see-description boxes
    // lose their preset check.
    EXPECT_TRUE(page.contains("name=\"paymentSeeDescription\" value=\"on\">"));
    EXPECT_TRUE(page.contains("name=\"shippingSeeDescription\" value=\"on\" >"));
    // HomeCountryPlus moves the checked mark from siteonly to siteplusregions.
    EXPECT_TRUE(page.contains("value=\"siteonly\">"));
    EXPECT_TRUE(page.contains("value=\"siteplusregions\" checked>"));
    EXPECT_TRUE(page.contains("value=\"worldwide\">"));

    // Internationally checks worldwide and leaves every region box as the form has it, even those
    // set on in otherCountry.
    v.destination = "Internationally";
    const QString world = fillStartForm(fixturePage("start_form.htm"), v);
    EXPECT_TRUE(world.contains("value=\"worldwide\" checked>"));
    EXPECT_TRUE(world.contains("value=\"siteonly\">"));
    EXPECT_TRUE(world.contains("name=\"europe\" value=\"on\">")); // regions untouched

    // Any destination other than the two named ones falls back to siteonly.
    v.destination = "Elsewhere";
    const QString home = fillStartForm(fixturePage("start_form.htm"), v);
    EXPECT_TRUE(home.contains("value=\"siteonly\" checked>"));
}

TEST(StartForm, AttributeValuesAreEscaped)
{
    StartFormValues v = baseValues();
    // Quotes, angle brackets, an apostrophe and an existing entity cover each character that the
    // attribute escaping handles.
    v.sellerId = "sel\"ler<7";
    v.password = "p\"><script>x</script>&amp;";
    v.location = "O'Hare \"north\"";
    v.minBid = "1\"";
    v.picturePaths = {"a.jpg", "", ""};
    v.remotePictures = {"http://web.example/a\".jpg", "", ""};
    const QString page = fillStartForm(fixturePage("start_form.htm"), v);
    EXPECT_TRUE(page.contains("name=\"userid\" value=\"sel&quot;ler&lt;7\" size="));
    // An & is escaped even when it already starts an entity, so &amp; becomes &amp;amp;.
    EXPECT_TRUE(page.contains("name=\"pass\" value=\"p&quot;&gt;&lt;script&gt;x&lt;/script&gt;&amp;amp;\" size="));
    // The apostrophe becomes the numeric form &#39;.
    EXPECT_TRUE(page.contains("name=\"location\" value=\"O&#39;Hare &quot;north&quot;\" size="));
    EXPECT_TRUE(page.contains("name=\"startprice\" value=\"1&quot;\" size="));
    // Remote picture addresses go through the same escaping.
    EXPECT_TRUE(page.contains("value=\"http://web.example/a&quot;.jpg\">"));
    // No script tag survives as markup anywhere in the page.
    EXPECT_FALSE(page.contains("<script>"));
}

TEST(StartForm, SettingsDefaults)
{
    // readStartFormSettings is expected to fill in the same defaults that baseValues uses, under
    // the settings file that TempSettings provides for the test.
    gw::test::TempSettings settings;
    StartFormValues v;
    readStartFormSettings(v);
    EXPECT_EQ(v.region, "Do not list regionally");
    EXPECT_EQ(v.regionNum, "Do not list regionally");
    EXPECT_EQ(v.country, "United States");
    EXPECT_EQ(v.countryNum, "1");
    EXPECT_EQ(v.paymentOpt[0], "0");
    EXPECT_EQ(v.paymentOpt[8], "1");
    EXPECT_EQ(v.shippingOpt[3], "1");
    EXPECT_EQ(v.destination, "HomeCountryOnly");
    EXPECT_EQ(v.otherCountry[8], "0");
}

} // namespace
} // namespace gw::market
