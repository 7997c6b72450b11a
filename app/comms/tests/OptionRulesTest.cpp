// The Options panel's field rules and fixed lists, without a window.

#include "OptionLists.h"
#include "OptionRules.h"

#include <gtest/gtest.h>

#include <set>

using namespace gw::options;

namespace {

// Tests the gw::options functions behind the Options panel without building a window. Covered are
// the rules applied when a field is left, the values stored for day counts, key filters, help
// texts, and the fixed country, region and other caption lists with their lookups. Each
// table-driven test pairs an input with the expected output in a LeaveCase and runs every pair
// through one rule, reporting the input on a mismatch.
struct LeaveCase {
    const char* in;
    const char* out;
};

} // namespace

// The value is trimmed, and a slash is added only when it does not already end in one; an empty or
// blank value stays empty rather than becoming "/".
TEST(OptionRules, ImageLocEndsInSlashOnce)
{
    const LeaveCase cases[] = {
        {"", ""},
        {"   ", ""},
        {"http://h/pics", "http://h/pics/"},
        {"  http://h/pics/  ", "http://h/pics/"},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageLocOnLeave(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// The value is trimmed and backslashes become slashes. One leading separator is removed, then one
// trailing slash is added unless the result is empty; "//pics" therefore keeps a slash and gives
// "/pics/".
TEST(OptionRules, HostImageDirNormalised)
{
    const LeaveCase cases[] = {
        {"/pics/", "pics/"},
        {"\\pics", "pics/"},
        {"pics\\", "pics/"},
        {"\\", ""},        // the lone backslash loses its first character
        {"/", ""},
        {"", ""},
        {"pics", "pics/"},
        {"a/b", "a/b/"},
        {"//pics", "/pics/"}, // only one leading character goes
        {" pics ", "pics/"},
        {" \\pics\\ ", "pics/"},
        {"\\pics\\", "pics/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(auctionDirOnLeave(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Honesty days are capped at 30, and negative, non-numeric or empty input gives "0". An in-range
// value keeps its typed form, such as "007", while the 20-digit overflow is capped to "30". Past
// days turn empty or blank input into "1" and keep "0".
TEST(OptionRules, DayCountsOnLeave)
{
    const LeaveCase honesty[] = {
        {"", "0"}, {"45", "30"}, {"30", "30"}, {"0", "0"}, {"7", "7"}, {"-3", "0"},
        {"007", "007"}, {"99999999999999999999", "30"}, {"abc", "0"},
    };
    for (const auto& c : honesty)
        EXPECT_EQ(honestyDaysOnLeave(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    const LeaveCase past[] = {{"", "1"}, {"  ", "1"}, {"0", "0"}, {"14", "14"}};
    for (const auto& c : past)
        EXPECT_EQ(pastDaysOnLeave(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Stored values drop leading zeros. Honesty days are capped at 30 and past days at 32767, the
// largest signed 16-bit value; non-numeric past days become 1.
TEST(OptionRules, DayCountsStoredAsWholeNumbers)
{
    const LeaveCase honesty[] = {{"007", "7"}, {"", "0"}, {"31", "30"}, {"12", "12"}, {"x", "0"}};
    for (const auto& c : honesty)
        EXPECT_EQ(honestyDaysStored(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    const LeaveCase past[] = {{"007", "7"}, {"", "1"}, {"0", "0"}, {"99999", "32767"}, {"x2", "1"}};
    for (const auto& c : past)
        EXPECT_EQ(pastDaysStored(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Rounds half up to two places: 0.125 gives 0.13 and 9.995 carries to 10.00. The 18-digit case
// keeps every digit. An emptied field reads "0", and any other value is returned unchanged.
TEST(OptionRules, MoneyReformatted)
{
    const LeaveCase cases[] = {
        {"0", "0.00"},      {"5", "5.00"},      {"5.5", "5.50"},   {".5", "0.50"},
        {"12.345", "12.35"}, {"0.125", "0.13"}, {"9.995", "10.00"}, {"99.999", "100.00"},
        {"007.1", "7.10"},  {"12.", "12.00"},   {"1.234", "1.23"}, {"123456789012345.678", "123456789012345.68"},
        // Not a number: kept as typed rather than replaced by a guess.
        {"1.2.3", "1.2.3"}, {".", "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moneyOnLeave(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(moneyWhenEmptied(QString()), QStringLiteral("0"));
    EXPECT_EQ(moneyWhenEmptied(QStringLiteral("3")), QStringLiteral("3"));
}

// Only digits pass the digit filter. The money filter adds '.', but still rejects '-', ',', 'e', '
// ' and '$'. An '@' typed into the userid triggers the warning.
TEST(OptionRules, KeyFilters)
{
    for (char c = '0'; c <= '9'; ++c) {
        EXPECT_TRUE(isDigitKey(QChar(c)));
        EXPECT_TRUE(isMoneyKey(QChar(c)));
    }
    for (char c : std::string("-+.,e aZ$")) {
        EXPECT_FALSE(isDigitKey(QChar(c))) << c;
    }
    EXPECT_TRUE(isMoneyKey(QChar('.')));
    for (char c : std::string("-,e $"))
        EXPECT_FALSE(isMoneyKey(QChar(c))) << c;
    EXPECT_TRUE(warnsInUserid(QChar('@')));
    EXPECT_FALSE(warnsInUserid(QChar('a')));
}

// The long texts are checked only at their start and end. The web-root help has exactly two
// paragraph breaks, and the page-locations address appends URLSetup.htm to the base as given.
TEST(OptionRules, Texts)
{
    const QString w = useridWarningText();
    EXPECT_TRUE(w.startsWith(QStringLiteral(
        "Userid's don't usually have an '@' in them.  Please note this field is for Userid, not email "
        "address.  Userid is usually the just the part preceeding the '@'.  For instance, my userid is '")));
    EXPECT_TRUE(w.endsWith(QStringLiteral("Very few web space providers require a '@' in the userid.  If you "
                                          "aren't sure, don't include the '@' and everything after it.")));
    const QString h = hostDirHelpText();
    EXPECT_TRUE(h.startsWith(QStringLiteral("This field contains the location of the directory you place your "
                                            "files on your ISP in relationship to the login directory. Once GW")));
    EXPECT_TRUE(h.endsWith(QStringLiteral("root logon directory. \r\n\r\nYou can find some example scenarios in "
                                          "the User's Guide.")));
    const QString r = webRootHelpText();
    EXPECT_TRUE(r.startsWith(QStringLiteral("This field is used to create the automatic links to your images in "
                                            "your ad listing. GW takes the name")));
    EXPECT_EQ(r.count(QStringLiteral("\r\n\r\n")), 2);
    EXPECT_TRUE(r.endsWith(QStringLiteral(" into this field.  \r\n\r\nYou can find some example scenarios in the "
                                          "User's Guide.")));
    EXPECT_EQ(pageLocationsAddress(QStringLiteral("http://h.example/")), QStringLiteral("http://h.example/URLSetup.htm"));
    EXPECT_EQ(connectSuccessText(QStringLiteral("mail.x")), QStringLiteral("The attempt to connect to mail.x was successful."));
}

// Countries has 224 distinct names and countryIndex is zero-based, returning -1 when the name is
// unknown. The 54 regions use numbers 0 to 53 exactly once each, but the list is not in number
// order, so regionIndex gives a list position and .number gives the region's own number.
TEST(OptionLists, CountriesAndRegions)
{
    ASSERT_EQ(Countries.size(), 224u);
    EXPECT_STREQ(Countries[0], "United States");
    EXPECT_STREQ(Countries[223], "Zimbabwe");
    EXPECT_EQ(countryIndex(QStringLiteral("Zimbabwe")) + 1, 224);
    EXPECT_EQ(countryIndex(QStringLiteral("Falkland Islands (Islas Makvinas)")), 67);
    EXPECT_EQ(countryIndex(QStringLiteral("Kenya Coast Republic")), 107);
    EXPECT_EQ(countryIndex(QStringLiteral("Congo, Democratic Republic of the")), 47);
    EXPECT_EQ(countryIndex(QStringLiteral("Atlantis")), -1);
    std::set<std::string> unique(Countries.begin(), Countries.end());
    EXPECT_EQ(unique.size(), 224u);

    ASSERT_EQ(Regions.size(), 54u);
    std::set<int> numbers;
    for (const auto& r : Regions)
        numbers.insert(r.number);
    EXPECT_EQ(numbers.size(), 54u);
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), 53);
    EXPECT_EQ(regionIndex(QStringLiteral("Do not list regionally")), 0);
    const int la = regionIndex(QStringLiteral("CA-Los Angeles"));
    ASSERT_EQ(la, 2);
    EXPECT_EQ(Regions[2].number, 1);
    EXPECT_EQ(Regions[static_cast<std::size_t>(regionIndex(QStringLiteral("WI-Milwaukee")))].number, 30);
    EXPECT_EQ(Regions[1].number, 39); // not in number order

    EXPECT_EQ(auctionLengthIndex(QStringLiteral("10")), 3);
    EXPECT_EQ(auctionLengthIndex(QStringLiteral("14")), -1);
    EXPECT_EQ(imageLocationIndex(QStringLiteral("bottom")), 3);
    EXPECT_STREQ(PaymentCaptions[8], "See Item Description");
    EXPECT_STREQ(ShippingCaptions[3], "See Item Description");
    EXPECT_STREQ(OtherCountryCaptions[6], "Mexico and Central America");
}
