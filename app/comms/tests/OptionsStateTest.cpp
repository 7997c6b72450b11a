// Loading and storing the Options panel's values against a real settings file.

#include "OptionLists.h"
#include "OptionRules.h"
#include "OptionsState.h"

#include "core/ProgramValues.h"
#include "core/SettingKeys.h"
#include "ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gw;
using namespace gw::options;

namespace {

// Fixture whose helpers read and write the Options section of the test's temporary settings file.
// The "<absent>" default tells a missing key apart from one stored empty.
class OptionsStateTest : public test::PromptTest {
protected:
    QString stored(const char* key)
    {
        return settingsFile.store().read(QStringLiteral("Gavelwise"), QStringLiteral("Options"),
                                         QString::fromLatin1(key), QStringLiteral("<absent>"));
    }
    void store(const char* key, const QString& value)
    {
        settingsFile.store().write(QStringLiteral("Gavelwise"), QStringLiteral("Options"), QString::fromLatin1(key),
                                   value);
    }
    // Queues one expected information prompt. Each stored list value that matches no entry costs
    // one such prompt during loadOptions, in load order.
    void expectIncorrectValue()
    {
        prompts.expectMessage(QString::fromLatin1(IncorrectValueText), QString::fromLatin1(IncorrectValueCaption),
                              PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    }
};

TEST_F(OptionsStateTest, FreshStoreShowsTheDefaults)
{
    // A fresh OptionsState loaded from an empty store must show the panel's defaults and raise no
    // prompt at all.
    OptionsState s;
    loadOptions(s);
    EXPECT_EQ(s.remotePort, QStringLiteral("21"));
    EXPECT_EQ(s.smtpPort, QStringLiteral("25"));
    EXPECT_EQ(s.proxyPort, QStringLiteral("80"));
    EXPECT_EQ(s.pastDays, QStringLiteral("2"));
    EXPECT_EQ(s.reserveBid, QStringLiteral("0"));
    EXPECT_EQ(s.minimumBid, QStringLiteral("0"));
    EXPECT_EQ(s.honestyDays, QStringLiteral("0"));
    ASSERT_GE(s.auctionLengthIndex, 0);
    // The index is cast only after ASSERT_GE, because -1, meaning no match, would read outside the
    // list.
    EXPECT_STREQ(AuctionLengths[static_cast<std::size_t>(s.auctionLengthIndex)], "7");
    ASSERT_GE(s.imageLocationIndex, 0);
    EXPECT_STREQ(ImageLocations[static_cast<std::size_t>(s.imageLocationIndex)], "Left");
    // Index and stored number differ. Country index 0 is number 1, while region index 0 is number
    // 0.
    EXPECT_EQ(s.countryIndex, 0);
    EXPECT_EQ(s.currentCountryNumber, 1);
    EXPECT_EQ(s.regionIndex, 0);
    EXPECT_EQ(s.currentRegionNumber, 0);
    // Of the payment boxes only the ninth (index 8) is on by default; of the shipping boxes only
    // the fourth (index 3).
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(s.payment[i], i == 8) << i;
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(s.shipping[i], i == 3) << i;
    EXPECT_EQ(s.destination, Destination::HomeCountryOnly);
    EXPECT_FALSE(s.otherCountriesEnabled());
    EXPECT_TRUE(s.uploadRelative);
    EXPECT_FALSE(s.uploadAbsolute);
    EXPECT_TRUE(s.showPast);
    EXPECT_TRUE(s.retrieveOnce);
    EXPECT_FALSE(s.retrieveEveryTime);
    EXPECT_TRUE(s.newCat);
    EXPECT_EQ(s.payMsg, QStringLiteral("Please send check or money order to:"));
    EXPECT_EQ(s.recdMsg, QStringLiteral("We will ship as soon as payment clears."));
    EXPECT_EQ(s.closing, QStringLiteral("It's been a pleasure doing business with you."));
    EXPECT_TRUE(s.ebayStartPage.endsWith(QStringLiteral("/aw-cgi/eBayISAPI.dll?ListItemForSale")));
    EXPECT_TRUE(s.picImageUrl.endsWith(QStringLiteral("/pbg.gif")));
    EXPECT_TRUE(s.auctionDir.isEmpty());
    EXPECT_EQ(s.currentFrame, 1);
    EXPECT_TRUE(prompts.shown().empty());
}

// An empty stored RecdMsg differs from a missing key: the empty text is kept, and the default
// message is not put in its place.
TEST_F(OptionsStateTest, StoredEmptyRecdMsgStaysEmpty)
{
    store("RecdMsg", QString());
    OptionsState s;
    loadOptions(s);
    EXPECT_TRUE(s.recdMsg.isEmpty());
}

TEST_F(OptionsStateTest, ListChoicesStoreTextAndNumber)
{
    OptionsState s;
    loadOptions(s);
    // selectCountry and selectRegion set both the list index and the number that Apply stores next
    // to the text.
    s.selectCountry(countryIndex(QStringLiteral("Zimbabwe")));
    s.selectRegion(regionIndex(QStringLiteral("CA-Los Angeles")));
    applyOptions(s);
    EXPECT_EQ(stored("Country"), QStringLiteral("Zimbabwe"));
    // In both cases shown the country number is index + 1: United States 0→1, Zimbabwe 223→224.
    // The region number here is 1.
    EXPECT_EQ(stored("CountryNum"), QStringLiteral("224"));
    EXPECT_EQ(stored("Region"), QStringLiteral("CA-Los Angeles"));
    EXPECT_EQ(stored("RegionNum"), QStringLiteral("1"));

    OptionsState again;
    loadOptions(again);
    // Reloading finds Zimbabwe at index 223 from the stored text.
    EXPECT_EQ(again.countryIndex, 223);
    EXPECT_EQ(again.currentRegionNumber, 1);
}

TEST_F(OptionsStateTest, RegionMatchesWithoutCaseAndBlankMeansFirst)
{
    // The stored "tx-austin" matches its list entry although its case differs, giving region
    // number 3.
    store("Region", QStringLiteral("tx-austin"));
    OptionsState s;
    loadOptions(s);
    EXPECT_EQ(s.currentRegionNumber, 3);
    // A region of only spaces and an empty country both fall back to the first entry of their
    // lists.
    store("Region", QStringLiteral("   "));
    store("Country", QString());
    OptionsState t;
    loadOptions(t);
    EXPECT_EQ(t.regionIndex, 0);
    EXPECT_EQ(t.countryIndex, 0);
}

TEST_F(OptionsStateTest, ValuesTheListsLackAreReportedAndKept)
{
    // Neither list has these texts or numbers, and neither list offers "Middle" or "14".
    store("Country", QStringLiteral("Atlantis"));
    store("CountryNum", QStringLiteral("300"));
    store("Region", QStringLiteral("Mars-Olympus"));
    store("RegionNum", QStringLiteral("99"));
    store("DefaultImageLocation", QStringLiteral("Middle"));
    store("defaultAuctionLength", QStringLiteral("14"));
    // In load order: region, country, image location, auction length.
    for (int i = 0; i < 4; ++i)
        expectIncorrectValue();
    OptionsState s;
    loadOptions(s);
    // An unmatched value leaves its list with no selection (-1) instead of picking the first
    // entry.
    EXPECT_EQ(s.countryIndex, -1);
    EXPECT_EQ(s.regionIndex, -1);
    EXPECT_EQ(s.auctionLengthIndex, -1);
    EXPECT_EQ(s.imageLocationIndex, -1);
    // The rest of the panel still loaded.
    EXPECT_EQ(s.remotePort, QStringLiteral("21"));
    // Apply with nothing selected writes the original stored texts and numbers back, so a value
    // the lists lack is never replaced.
    applyOptions(s);
    EXPECT_EQ(stored("Country"), QStringLiteral("Atlantis"));
    EXPECT_EQ(stored("CountryNum"), QStringLiteral("300"));
    EXPECT_EQ(stored("Region"), QStringLiteral("Mars-Olympus"));
    EXPECT_EQ(stored("RegionNum"), QStringLiteral("99"));
    EXPECT_EQ(stored("DefaultImageLocation"), QStringLiteral("Middle"));
    EXPECT_EQ(stored("DefaultAuctionLength"), QStringLiteral("14"));
}

TEST_F(OptionsStateTest, UnreadableValuesGiveTheStandardErrorAndKeepTheControl)
{
    // None of these three values can be read as its field's type.
    store("PaymentOpt 2", QStringLiteral("yes"));
    store("Passive", QStringLiteral("7"));
    store("NewCat", QStringLiteral("maybe"));
    // In load order: passive, then the payment option, then the category style.
    prompts.expectMessage(QStringLiteral("Error # 380 was generated by Gavelwise\rInvalid property value"),
                          QStringLiteral("Error"), PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    // The payment option and the category style each produce the standard error 13 with the
    // program name.
    prompts.expectStandardError(13, QStringLiteral("Gavelwise"));
    prompts.expectStandardError(13, QStringLiteral("Gavelwise"));
    OptionsState s;
    // Set before loading, so the test shows that an unreadable stored value leaves the control's
    // earlier state alone.
    s.payment[1] = true; // what the control held before
    loadOptions(s);
    EXPECT_TRUE(s.payment[1]);
    EXPECT_FALSE(s.passive);
    // After an unreadable NewCat, neither category radio is on.
    EXPECT_FALSE(s.newCat);
    EXPECT_FALSE(s.oldCat);
    // The ninth payment box was never stored, so it still gets its default of on.
    EXPECT_TRUE(s.payment[8]);
}

TEST_F(OptionsStateTest, ApplyWritesEveryKeyWithItsRule)
{
    OptionsState s;
    loadOptions(s);
    // The inputs carry spaces, leading zeros and a 1-based key offset, to show which keys Apply
    // trims and how it names and formats them.
    s.ftpUserid = QStringLiteral("  seller  ");
    s.ftpPassword = QStringLiteral(" pw ");
    s.remotePort = QStringLiteral(" 2121 ");
    s.smtpHost = QStringLiteral(" mail.example ");
    s.payMsg = QStringLiteral("  Pay me\r\nplease  ");
    s.homePage = QStringLiteral("  http://home.example/  ");
    s.linkName[9] = QStringLiteral("Tenth");
    s.linkUrl[9] = QStringLiteral(" http://ten.example ");
    s.location = QStringLiteral(" Springfield ");
    s.honestyDays = QStringLiteral("007");
    s.pastDays = QStringLiteral("007");
    s.destination = Destination::HomeCountryPlus;
    s.otherCountry[8] = true;
    s.payment = {};
    s.payment[0] = true;
    s.useProxy = true;
    s.uploadRelative = false;
    s.uploadAbsolute = true;
    s.retrieveEveryTime = true;
    s.retrieveOnce = false;
    applyOptions(s);

    EXPECT_EQ(stored("FTPUserid"), QStringLiteral("seller"));
    EXPECT_EQ(stored("FTPPassword"), QStringLiteral("pw"));
    // Not every key is trimmed. RemotePort, PayMsg, LinkURL and Location are stored as typed,
    // while the FTP userid and password, the SMTP host and the home page lose their spaces.
    EXPECT_EQ(stored("RemotePort"), QStringLiteral(" 2121 "));
    EXPECT_EQ(stored("RemoteSMTPHost"), QStringLiteral("mail.example"));
    EXPECT_EQ(stored("PayMsg"), QStringLiteral("  Pay me\r\nplease  "));
    EXPECT_EQ(stored("HomePage"), QStringLiteral("http://home.example/"));
    EXPECT_EQ(s.homePage, QStringLiteral("http://home.example/")); // the field is trimmed too
    // Link index 9 is stored under "LinkName 10", and payment index 0 under "PaymentOpt 1". The
    // OtherCountry keys keep the 0-based index ("OtherCountry8").
    EXPECT_EQ(stored("LinkName 10"), QStringLiteral("Tenth"));
    EXPECT_EQ(stored("LinkURL 10"), QStringLiteral(" http://ten.example "));
    EXPECT_EQ(stored("Location"), QStringLiteral(" Springfield "));
    // Day counts are stored as numbers, so "007" becomes "7".
    EXPECT_EQ(stored("HonestyDays"), QStringLiteral("7"));
    EXPECT_EQ(stored("PastDays"), QStringLiteral("7"));
    // Booleans are written in two styles. The radio-button keys use "True"/"False", while the
    // check-box keys (OtherCountry, PaymentOpt, ShippingOpt, UseProxy) use "1"/"0".
    EXPECT_EQ(stored("ShowPast"), QStringLiteral("True"));
    EXPECT_EQ(stored("ShippingDestination"), QStringLiteral("HomeCountryPlus"));
    EXPECT_EQ(stored("OtherCountry8"), QStringLiteral("1"));
    EXPECT_EQ(stored("OtherCountry0"), QStringLiteral("0"));
    EXPECT_EQ(stored("PaymentOpt 1"), QStringLiteral("1"));
    EXPECT_EQ(stored("PaymentOpt 9"), QStringLiteral("0"));
    EXPECT_EQ(stored("ShippingOpt 4"), QStringLiteral("1"));
    EXPECT_EQ(stored("UseProxy"), QStringLiteral("1"));
    EXPECT_EQ(stored("UploadRelative"), QStringLiteral("False"));
    EXPECT_EQ(stored("UploadAbsolute"), QStringLiteral("True"));
    EXPECT_EQ(stored("RetrieveEveryTime"), QStringLiteral("True"));
    EXPECT_EQ(stored("NewCat"), QStringLiteral("True"));
    EXPECT_EQ(stored("DefaultAuctionLength"), QStringLiteral("7"));
    EXPECT_EQ(stored("DefaultImageLocation"), QStringLiteral("Left"));
    EXPECT_EQ(stored("DefaultCounters"), QStringLiteral("0"));
    EXPECT_EQ(stored("Passive"), QStringLiteral("0"));
    EXPECT_EQ(stored("RecdMsg"), QStringLiteral("We will ship as soon as payment clears."));
    EXPECT_EQ(stored("Country"), QStringLiteral("United States"));
    EXPECT_EQ(stored("CountryNum"), QStringLiteral("1"));
    EXPECT_EQ(stored("Region"), QStringLiteral("Do Not List Regionally"));
    EXPECT_EQ(stored("RegionNum"), QStringLiteral("0"));

    // The passwords sit in the settings file, which only its owner may read.
    EXPECT_EQ(QFile(settingsFile.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                          QFile::WriteOther),
              QFile::Permissions());

    // The program values get the same trimmed values as the file, so code reading values() after
    // Apply sees what was stored.
    const ProgramValues& v = values();
    EXPECT_EQ(v.FTPUserid, QStringLiteral("seller"));
    EXPECT_EQ(v.FTPPassword, QStringLiteral("pw"));
    EXPECT_EQ(v.RemotePort, QStringLiteral(" 2121 "));
    EXPECT_EQ(v.RemoteSMTPHost, QStringLiteral("mail.example"));
    EXPECT_EQ(v.HomePage, QStringLiteral("http://home.example/"));
    EXPECT_EQ(v.Location, QStringLiteral(" Springfield "));
    EXPECT_FALSE(v.UploadRelative);
}

TEST_F(OptionsStateTest, HiddenKeysWrittenBackUnchanged)
{
    // None of these keys has a control on the panel, yet a load followed by Apply must write each
    // one back unchanged.
    store("Overwrite", QStringLiteral("True"));
    store("UseDefaultBrowser", QStringLiteral("False"));
    store("BrowserPath", QStringLiteral("/usr/bin/some browser"));
    OptionsState s;
    loadOptions(s);
    applyOptions(s);
    EXPECT_EQ(stored("Overwrite"), QStringLiteral("True"));
    EXPECT_EQ(stored("UseDefaultBrowser"), QStringLiteral("False"));
    EXPECT_EQ(stored("BrowserPath"), QStringLiteral("/usr/bin/some browser"));

    // The checks below read fresh, so while it exists loadOptions and applyOptions use it. An
    // empty store gets "False" for Overwrite and "True" for UseDefaultBrowser.
    test::TempSettings fresh;
    OptionsState t;
    loadOptions(t);
    applyOptions(t);
    EXPECT_EQ(fresh.store().read(QStringLiteral("Gavelwise"), QStringLiteral("Options"), QStringLiteral("Overwrite"),
                                 QString()),
              QStringLiteral("False"));
    EXPECT_EQ(fresh.store().read(QStringLiteral("Gavelwise"), QStringLiteral("Options"),
                                 QStringLiteral("UseDefaultBrowser"), QString()),
              QStringLiteral("True"));
}

TEST_F(OptionsStateTest, DestinationChoices)
{
    // Any text other than the three known names loads as Destination::None.
    const std::pair<const char*, Destination> cases[] = {
        {"HomeCountryOnly", Destination::HomeCountryOnly},
        {"Internationally", Destination::Internationally},
        {"HomeCountryPlus", Destination::HomeCountryPlus},
        {"Somewhere", Destination::None},
    };
    for (const auto& [text, d] : cases) {
        store("ShippingDestination", QString::fromLatin1(text));
        OptionsState s;
        loadOptions(s);
        EXPECT_EQ(s.destination, d) << text;
        // The other-country boxes are enabled only for HomeCountryPlus.
        EXPECT_EQ(s.otherCountriesEnabled(), d == Destination::HomeCountryPlus) << text;
        applyOptions(s);
        // Nothing chosen stores nothing: the stored value stays.
        EXPECT_EQ(stored("ShippingDestination"), QString::fromLatin1(text));
    }
}

TEST_F(OptionsStateTest, StaleFormsRemovedOnlyWhenFlagged)
{
    QTemporaryDir dir;
    const QString start = dir.filePath(QStringLiteral("Start.htm"));
    const QString leave = dir.filePath(QStringLiteral("Leave.htm"));
    // The ASSERT inside the lambda returns from the lambda only; the test then goes on with a file
    // that may be missing.
    auto make = [](const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    make(start);
    make(leave);
    OptionsState s;
    // With neither flag set, removeStaleForms deletes nothing.
    removeStaleForms(s, dir.path());
    EXPECT_TRUE(QFile::exists(start));
    EXPECT_TRUE(QFile::exists(leave));
    // Each flag deletes only its own form in the given directory and is cleared once the file is
    // gone.
    s.startFormStale = true;
    removeStaleForms(s, dir.path());
    EXPECT_FALSE(QFile::exists(start));
    EXPECT_TRUE(QFile::exists(leave));
    EXPECT_FALSE(s.startFormStale);
    s.leaveFormStale = true;
    removeStaleForms(s, dir.path());
    EXPECT_FALSE(QFile::exists(leave));
    EXPECT_FALSE(s.leaveFormStale);
    // No file: the flag stays (the form is fetched anew anyway).
    s.startFormStale = true;
    removeStaleForms(s, dir.path());
    EXPECT_TRUE(s.startFormStale);
}

TEST_F(OptionsStateTest, LoadClearsTheStaleFlags)
{
    // loadOptions clears both flags, so a form counts as stale only because of edits made after
    // the panel loaded.
    OptionsState s;
    s.startFormStale = true;
    s.leaveFormStale = true;
    loadOptions(s);
    EXPECT_FALSE(s.startFormStale);
    EXPECT_FALSE(s.leaveFormStale);
}

} // namespace
