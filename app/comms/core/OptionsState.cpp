/*
 * Loads and applies the Options panel's values against the program-wide setting store. loadOptions
 * reads each key into OptionsState; when a value fails to read, it is reported and the member
 * keeps what it held. Values that the region, country, auction-length and image-location lists
 * cannot show are copied into the kept fields so they survive Apply. applyOptions writes the keys
 * inside one SettingsBatch through storeAll, then refreshCopies mirrors a subset into
 * ProgramValues. removeStaleForms deletes the flagged Start.htm and Leave.htm files, and
 * loadOptions clears both flags.
 */
#include "OptionsState.h"

#include "OptionLists.h"
#include "OptionRules.h"

#include "MailSettings.h"

#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QFile>

#include <algorithm>

namespace gw::options {

namespace {

// A converted value the control cannot take: the standard error box, as the conversion of
// the control's property would raise it.
void typeMismatch()
{
    // Called when stored text is not a number or flag; each caller then returns before writing its
    // output, so the member keeps the value it held before loading.
    showStandardError(13, QStringLiteral("Gavelwise"), QStringLiteral("Type mismatch"));
}

void invalidValue()
{
    // Used when the text parses as a whole number that is neither 0 nor 1, for example "2"; the
    // check box member is left unchanged.
    showStandardError(380, QStringLiteral("Gavelwise"), QStringLiteral("Invalid property value"));
}

void incorrectValue()
{
    // Reported for each list value the panel's fixed lists cannot show; the caller has already
    // copied the raw text into a kept field so Apply writes it back.
    prompt().message(QString::fromLatin1(IncorrectValueText), QString::fromLatin1(IncorrectValueCaption),
                     PromptIcon::Information, PromptButtons::Ok);
}

// A check box: "0" or "1" (a whole number in any text form).
void loadCheck(const SettingKey& k, bool& out)
{
    const auto v = parseWhole32(readSetting(k));
    if (!v) {
        typeMismatch();
        return;
    }
    if (*v != 0 && *v != 1) {
        invalidValue();
        return;
    }
    out = *v == 1;
}

// An option pair: the flag chooses the first option, else the second.
void loadPair(const SettingKey& k, bool& first, bool& second)
{
    // Both members are set together, so after a successful read exactly one is true; on a failed
    // read both keep their previous values, which in a fresh state are both false.
    const auto v = readFlag(k);
    if (!v) {
        typeMismatch();
        return;
    }
    first = *v;
    second = !*v;
}

void loadFlag(const SettingKey& k, bool& out)
{
    const auto v = readFlag(k);
    if (!v) {
        typeMismatch();
        return;
    }
    out = *v;
}

QString checkText(bool on)
{
    // Produces the "0"/"1" form that loadCheck reads back as a whole number.
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

void writeTrimmed(const SettingKey& k, const QString& text)
{
    // Only the stored text is trimmed; the member in the state keeps its spaces, and refreshCopies
    // trims again for the program-wide copy.
    writeSetting(k, text.trimmed());
}

} // namespace

void OptionsState::selectRegion(int index)
{
    // An out-of-range index is ignored, leaving the previous index and number in place.
    if (index < 0 || index >= RegionCount)
        return;
    regionIndex = index;
    // The region number comes from the table entry, not from the index.
    currentRegionNumber = Regions[static_cast<std::size_t>(index)].number;
}

void OptionsState::selectCountry(int index)
{
    if (index < 0 || index >= CountryCount)
        return;
    countryIndex = index;
    // Country numbers are one-based list positions: index 0 gives number 1, index 4 gives 5.
    currentCountryNumber = index + 1;
}

void loadOptions(OptionsState& s)
{
    using namespace keys;
    // Loading clears both stale flags, so removeStaleForms deletes only forms flagged after this
    // load.
    s.startFormStale = false;
    s.leaveFormStale = false;

    s.ftpUserid = readSetting(FTPUserid);
    s.ftpPassword = readSetting(FTPPassword);
    s.imageLoc = readSetting(ImageLoc);
    s.remoteHost = readSetting(RemoteHost);
    s.remotePort = readSetting(RemotePort);
    s.smtpHost = readSetting(RemoteSMTPHost);
    s.smtpPort = readSetting(RemoteSMTPPort);
    s.auctionDir = readSetting(AuctionDirInOptions);
    loadPair(UploadRelative, s.uploadRelative, s.uploadAbsolute);
    s.payMsg = readSetting(PayMsg);
    s.recdMsg = readSetting(RecdMsgInOptions);
    // Send addresses use keys 0..3 directly, while links, payment and shipping options use
    // one-based keys mapped to zero-based slots (link 1 goes to slot 0).
    for (int i = 0; i < 4; ++i)
        s.sendAddress[static_cast<std::size_t>(i)] = readSetting(sendAddress(i));
    s.closing = readSetting(Closing);
    s.defaultCC = readSetting(DefaultCC);
    s.signature = readSetting(Signature);
    s.sendFrom = readSetting(SendFrom);
    loadCheck(Passive, s.passive);
    s.userEmail = readSetting(UserEmail);
    s.homePage = readSetting(HomePage);
    s.ebayStartPage = readSetting(EbayStartPage);
    s.ebayLeaveFeedback = readSetting(EbayLeaveFeedback);
    s.ebayViewFeedback = readSetting(EbayViewFeedback);
    s.ebaySellerReport = readSetting(EbaySellerReport);
    s.ebayListing = readSetting(EbayListing);
    for (int n = 1; n <= 10; ++n) {
        s.linkName[static_cast<std::size_t>(n - 1)] = readSetting(linkName(n));
        s.linkUrl[static_cast<std::size_t>(n - 1)] = readSetting(linkUrl(n));
    }
    for (int n = 1; n <= 9; ++n)
        loadCheck(paymentOpt(n), s.payment[static_cast<std::size_t>(n - 1)]);
    for (int n = 1; n <= 4; ++n)
        loadCheck(shippingOpt(n), s.shipping[static_cast<std::size_t>(n - 1)]);
    for (int i = 0; i < 9; ++i)
        loadCheck(otherCountry(i), s.otherCountry[static_cast<std::size_t>(i)]);
    // Any other text, including an empty value, gives None, which storeAll does not write, so the
    // stored text is left as it was.
    const QString destination = readSetting(ShippingDestination);
    if (destination == QLatin1String("HomeCountryOnly"))
        s.destination = Destination::HomeCountryOnly;
    else if (destination == QLatin1String("Internationally"))
        s.destination = Destination::Internationally;
    else if (destination == QLatin1String("HomeCountryPlus"))
        s.destination = Destination::HomeCountryPlus;
    else
        s.destination = Destination::None;
    s.ebayPassword = readSetting(eBayPassword);
    s.location = readSetting(Location);

    const QString region = readSetting(Region);
    // A blank region counts as the first entry. A nonblank name missing from the list gives a
    // negative result: the raw text and its number are kept for Apply, and regionIndex is left
    // untouched (-1 in a fresh state).
    const int r = region.trimmed().isEmpty() ? 0 : regionIndex(region);
    if (r < 0) {
        s.keptRegion = region;
        s.keptRegionNum = readSetting(RegionNum);
        incorrectValue();
    } else {
        s.selectRegion(r);
    }
    QString country = readSetting(Country);
    if (country.trimmed().isEmpty())
        country = QStringLiteral("United States");
    const int c = countryIndex(country);
    if (c < 0) {
        // Rereads the key so a failed lookup keeps the stored text, not the substituted default.
        s.keptCountry = readSetting(Country);
        s.keptCountryNum = readSetting(CountryNum);
        incorrectValue();
    } else {
        s.selectCountry(c);
    }
    s.feedback = readSetting(Feedback);
    // Past items are always shown: the stored ShowPast value is not read, and storeAll writes it
    // as true.
    s.showPast = true;
    s.pastDays = readSetting(PastDaysInOptions);
    loadPair(RetrieveEveryTime, s.retrieveEveryTime, s.retrieveOnce);
    loadPair(NewCat, s.newCat, s.oldCat);
    loadCheck(DefaultCounters, s.defaultCounters);
    s.reserveBid = readSetting(DefaultReserveBid);
    s.minimumBid = readSetting(DefaultMinimumBid);
    const QString imageLocation = readSetting(DefaultImageLocation);
    const int il = imageLocationIndex(imageLocation);
    // Image location has no number key, so only its text is kept on a miss.
    if (il < 0) {
        s.keptImageLocation = imageLocation;
        incorrectValue();
    } else {
        s.imageLocationIndex = il;
    }
    // Written as "DefaultAuctionLength", read as "defaultAuctionLength": one entry.
    const QString length = readSetting(DefaultAuctionLength);
    const int al = auctionLengthIndex(length);
    if (al < 0) {
        s.keptAuctionLength = length;
        incorrectValue();
    } else {
        s.auctionLengthIndex = al;
    }
    loadFlag(Overwrite, s.overwrite);
    loadCheck(UseProxy, s.useProxy);
    s.proxyServer = readSetting(ProxyServer);
    s.proxyPort = readSetting(ProxyPort);
    s.picImageUrl = readSetting(PICImageURL);
    // Each load returns the panel to its first frame.
    s.currentFrame = 1;
    s.honestyDays = readSetting(HonestyDays);
    s.honestyPass = readSetting(HonestyPass);
    s.honestyEmail = readSetting(HonestyEmail);
    loadFlag(UseDefaultBrowser, s.useDefaultBrowser);
    s.browserPath = readSetting(BrowserPath);
    // storeAll clamps this index to 0..2 before looking up SmtpSecurityChoices, so an out-of-range
    // value is stored as the nearest choice.
    s.smtpSecurityIndex = static_cast<int>(parseSmtpSecurity(readSetting(SMTPSecurity)));
    s.smtpUserid = readSetting(SMTPUserid);
    s.smtpPassword = readSetting(SMTPPassword);
    s.smtpTimeout = readSetting(SMTPTimeout);
}

namespace {

// Host, user, password and address fields go through writeTrimmed, while ports, messages and the
// closing text are written as typed.
void storeAll(OptionsState& s)
{
    using namespace keys;
    writeTrimmed(FTPUserid, s.ftpUserid);
    writeTrimmed(FTPPassword, s.ftpPassword);
    writeTrimmed(RemoteHost, s.remoteHost);
    writeSetting(RemotePort, s.remotePort);
    writeTrimmed(ImageLoc, s.imageLoc);
    writeTrimmed(AuctionDirInOptions, s.auctionDir);
    writeFlag(UploadRelative, s.uploadRelative);
    writeSetting(Passive, checkText(s.passive));
    writeTrimmed(RemoteSMTPHost, s.smtpHost);
    writeSetting(RemoteSMTPPort, s.smtpPort);
    // Clamping maps an index of 5 to 2, storing "SMTPS", and -1 to 0, storing "None".
    writeSetting(SMTPSecurity, QString::fromLatin1(SmtpSecurityChoices[std::clamp(s.smtpSecurityIndex, 0, 2)]));
    writeTrimmed(SMTPUserid, s.smtpUserid);
    writeTrimmed(SMTPPassword, s.smtpPassword);
    // Stores the number smtpTimeoutSeconds derives from the field text, not the text itself.
    writeSetting(SMTPTimeout, QString::number(smtpTimeoutSeconds(s.smtpTimeout)));

    writeTrimmed(SendFrom, s.sendFrom);
    writeTrimmed(DefaultCC, s.defaultCC);
    writeSetting(PayMsg, s.payMsg);
    for (int i = 0; i < 4; ++i)
        writeSetting(sendAddress(i), s.sendAddress[static_cast<std::size_t>(i)]);
    writeSetting(RecdMsgInOptions, s.recdMsg);
    writeSetting(Closing, s.closing);
    writeSetting(Signature, s.signature);

    // The web addresses are trimmed in their fields too.
    for (QString* a : {&s.homePage, &s.ebayStartPage, &s.ebayLeaveFeedback, &s.ebayViewFeedback,
                       &s.ebaySellerReport, &s.ebayListing})
        *a = a->trimmed();
    writeSetting(HomePage, s.homePage);
    writeSetting(EbayStartPage, s.ebayStartPage);
    writeSetting(EbayLeaveFeedback, s.ebayLeaveFeedback);
    writeSetting(EbayViewFeedback, s.ebayViewFeedback);
    writeSetting(EbaySellerReport, s.ebaySellerReport);
    writeSetting(EbayListing, s.ebayListing);

    for (int n = 1; n <= 10; ++n)
        writeSetting(linkName(n), s.linkName[static_cast<std::size_t>(n - 1)]);
    for (int n = 1; n <= 10; ++n)
        writeSetting(linkUrl(n), s.linkUrl[static_cast<std::size_t>(n - 1)]);

    writeTrimmed(UserEmail, s.userEmail);
    writeTrimmed(eBayPassword, s.ebayPassword);
    writeSetting(Location, s.location);
    // A listed region writes the table text and its number; otherwise the text and number kept by
    // loadOptions round-trip unchanged, and if neither was set, empty strings are written.
    if (s.regionIndex >= 0) {
        writeSetting(Region, QString::fromLatin1(Regions[static_cast<std::size_t>(s.regionIndex)].text));
        writeSetting(RegionNum, QString::number(s.currentRegionNumber));
    } else {
        writeSetting(Region, s.keptRegion);
        writeSetting(RegionNum, s.keptRegionNum);
    }
    // Same rule as the region, using the country list and its one-based number.
    if (s.countryIndex >= 0) {
        writeSetting(Country, QString::fromLatin1(Countries[static_cast<std::size_t>(s.countryIndex)]));
        writeSetting(CountryNum, QString::number(s.currentCountryNumber));
    } else {
        writeSetting(Country, s.keptCountry);
        writeSetting(CountryNum, s.keptCountryNum);
    }
    writeTrimmed(Feedback, s.feedback);
    writeSetting(PICImageURL, s.picImageUrl);

    writeSetting(UseProxy, checkText(s.useProxy));
    writeTrimmed(ProxyServer, s.proxyServer);
    writeSetting(ProxyPort, s.proxyPort);

    for (int n = 1; n <= 9; ++n)
        writeSetting(paymentOpt(n), checkText(s.payment[static_cast<std::size_t>(n - 1)]));
    for (int n = 1; n <= 4; ++n)
        writeSetting(shippingOpt(n), checkText(s.shipping[static_cast<std::size_t>(n - 1)]));
    switch (s.destination) {
    case Destination::HomeCountryPlus: writeSetting(ShippingDestination, QStringLiteral("HomeCountryPlus")); break;
    case Destination::HomeCountryOnly: writeSetting(ShippingDestination, QStringLiteral("HomeCountryOnly")); break;
    case Destination::Internationally: writeSetting(ShippingDestination, QStringLiteral("Internationally")); break;
    case Destination::None: break; // nothing chosen: the stored choice stays
    }
    for (int i = 0; i < 9; ++i)
        writeSetting(otherCountry(i), checkText(s.otherCountry[static_cast<std::size_t>(i)]));

    writeSetting(DefaultReserveBid, s.reserveBid);
    writeSetting(DefaultMinimumBid, s.minimumBid);
    // Auction length and image location follow the same rule without a number key: the list text
    // when an entry is selected, else the kept raw text.
    writeSetting(DefaultAuctionLength,
                 s.auctionLengthIndex >= 0
                     ? QString::fromLatin1(AuctionLengths[static_cast<std::size_t>(s.auctionLengthIndex)])
                     : s.keptAuctionLength);
    writeSetting(DefaultImageLocation,
                 s.imageLocationIndex >= 0
                     ? QString::fromLatin1(ImageLocations[static_cast<std::size_t>(s.imageLocationIndex)])
                     : s.keptImageLocation);
    writeSetting(DefaultCounters, checkText(s.defaultCounters));

    writeTrimmed(HonestyEmail, s.honestyEmail);
    writeTrimmed(HonestyPass, s.honestyPass);
    // Both day counts are normalized for storage, so the stored value can differ from the field
    // text still held in the state.
    writeSetting(HonestyDays, honestyDaysStored(s.honestyDays));

    writeFlag(ShowPast, true);
    writeSetting(PastDaysInOptions, pastDaysStored(s.pastDays));
    writeFlag(RetrieveEveryTime, s.retrieveEveryTime);
    writeFlag(NewCat, s.newCat);

    writeFlag(Overwrite, s.overwrite);
    writeFlag(UseDefaultBrowser, s.useDefaultBrowser);
    writeSetting(BrowserPath, s.browserPath);
    // Derived from uploadRelative rather than read from uploadAbsolute, so the two stored flags
    // always disagree.
    writeFlag(UploadAbsolute, !s.uploadRelative);
}

// The program-wide copies hold what was stored.
void refreshCopies(const OptionsState& s)
{
    // Trims the same fields that writeTrimmed trims, so each copy equals the stored text; ports
    // and messages are copied untrimmed, as they were stored.
    ProgramValues& v = values();
    v.ImageLoc = s.imageLoc.trimmed();
    v.FTPUserid = s.ftpUserid.trimmed();
    v.FTPPassword = s.ftpPassword.trimmed();
    v.RemoteHost = s.remoteHost.trimmed();
    v.RemotePort = s.remotePort;
    v.RemoteSMTPHost = s.smtpHost.trimmed();
    v.RemoteSMTPPort = s.smtpPort;
    v.AuctionDir = s.auctionDir.trimmed();
    v.UploadRelative = s.uploadRelative;
    v.PayMsg = s.payMsg;
    v.SendAddress0 = s.sendAddress[0];
    v.SendAddress1 = s.sendAddress[1];
    v.SendAddress2 = s.sendAddress[2];
    v.SendAddress3 = s.sendAddress[3];
    v.Closing = s.closing;
    v.Signature = s.signature;
    v.UserEmail = s.userEmail.trimmed();
    // Copied as they are because storeAll has already trimmed them in the state.
    v.HomePage = s.homePage;
    v.EbayStartPage = s.ebayStartPage;
    v.EbayLeaveFeedback = s.ebayLeaveFeedback;
    v.EbayViewFeedback = s.ebayViewFeedback;
    v.EbaySellerReport = s.ebaySellerReport;
    v.EbayListing = s.ebayListing;
    v.DefaultCC = s.defaultCC.trimmed();
    v.eBayPassword = s.ebayPassword.trimmed();
    v.Location = s.location;
    v.Feedback = s.feedback.trimmed();
}

} // namespace

void applyOptions(OptionsState& s)
{
    {
        SettingsBatch batch(settings()); // one file write for the whole panel
        storeAll(s);
    }
    // Runs after the batch block ends, and depends on storeAll having already trimmed the web
    // addresses in s.
    refreshCopies(s);
}

void removeStaleForms(OptionsState& s, const QString& programDir)
{
    const QString start = programDir + QStringLiteral("/Start.htm");
    // A form is deleted only when flagged and present; a flagged form whose file does not exist
    // keeps its flag set.
    if (s.startFormStale && QFile::exists(start)) {
        QFile::remove(start);
        s.startFormStale = false;
    }
    const QString leave = programDir + QStringLiteral("/Leave.htm");
    if (s.leaveFormStale && QFile::exists(leave)) {
        QFile::remove(leave);
        s.leaveFormStale = false;
    }
}

} // namespace gw::options
