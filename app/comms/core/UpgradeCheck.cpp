/*
 * Fetches the configured server's settings file and applies up to three independent parts from its
 * header. Stored web addresses are replaced when the location version is higher. An upgrade is
 * offered when the server's program version is higher, and a message is shown when its number is
 * higher. Each applied part adds a paragraph to one report, which gets Yes/No when an upgrade is
 * offered. Settings are written as each part applies, so a later parse failure returns Failed with
 * earlier parts already stored.
 */
#include "UpgradeCheck.h"

#include "FetchPage.h"
#include "ServerFile.h"

#include "core/Helpers.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"
#include "core/Startup.h"

namespace gw::upgrade {

// These are report paragraphs. The offer text is followed directly by the upgrade address.
const char* const ServerSettingsUpdatedText =
    "The Server settings were outdated and have been successfully updated.";
const char* const UpgradeOfferText =
    "You need to upgrade your program executable.  If you click YES below, a browser will be opened to the "
    "web page at ";
const char* const UpgradeExitText =
    "You will then exit Gavelwise Heritage allowing you to follow the instructions on that site to upgrade.";
const char* const UpgradeQuestionText = "Click YES to exit GW and upgrade now, or click NO to upgrade later.";
const char* const MessageHeading = "Message from Ravenmoor:";
const char* const AttentionHeading = "ATTENTION!";
const char* const NoUpdateHeading = "No Update was necessary.";
const char* const ReportCaption = "Update Status";

namespace {

// Report paragraphs are separated with CR LF pairs.
const QString CrLf = QStringLiteral("\r\n");
const QString Source = QStringLiteral("Gavelwise");

// The runtime's numbers for a call on a missing part and for a text that is not a number.
constexpr long InvalidCallNumber = 5;
constexpr long TypeMismatchNumber = 13;

// The error's details are not shown, and every missing part gives the same numbered message.
void reportMissing(const ServerFileError&)
{
    showStandardError(InvalidCallNumber, Source, QStringLiteral("Invalid procedure call or argument"));
}

void reportTypeMismatch()
{
    showStandardError(TypeMismatchNumber, Source, QStringLiteral("Type mismatch"));
}

// Stored numbers read as numbers; absent (or unreadable) counts as 0.
qint32 storedNumber(const SettingKey& key)
{
    // An absent setting reads 0, so a server value of 1 or more counts as newer.
    return parseWholeNumber(readSetting(key)).value_or(0);
}

// Stores one address of the server's set, unless it is not a web address.
bool storeAddress(const SettingKey& key, const QString& value, QString* copy)
{
    // The address is stored trimmed. A rejected value leaves both the setting and the in-memory
    // copy unchanged.
    const QString address = value.trimmed();
    if (!isWebAddress(address))
        return false;
    writeSetting(key, address);
    if (copy)
        *copy = address;
    return true;
}

void storeAddresses(const ServerAddresses& a)
{
    // Each address is checked alone, so one bad value does not stop the others. Two of them have
    // no copy in the program values.
    ProgramValues& v = values();
    storeAddress(keys::HomePage, a.homePage, &v.HomePage);
    storeAddress(keys::EbayStartPage, a.startPage, &v.EbayStartPage);
    storeAddress(keys::EbayRelistPage, a.relistPage, nullptr);
    storeAddress(keys::EbayLeaveFeedback, a.leaveFeedback, &v.EbayLeaveFeedback);
    storeAddress(keys::EbayViewFeedback, a.viewFeedback, &v.EbayViewFeedback);
    storeAddress(keys::EbaySellerReport, a.sellerReport, &v.EbaySellerReport);
    storeAddress(keys::EbayListing, a.listing, &v.EbayListing);
    storeAddress(keys::EbayDutchBidHistory, a.dutchBidHistory, nullptr);
}

} // namespace

QString UpgradeHost::fetchServerFile(const QString& address)
{
    return FetchPage(address, FetchServerSettings);
}

QString serverFileAddress()
{
    QString base = readSetting(keys::UpgradeServer).trimmed();
    while (base.endsWith(QChar('/')))
        base.chop(1);
    return base + QLatin1String(ServerFilePath);
}

CheckOutcome runUpgradeCheck(UpgradeHost& host)
{
    host.closeOptionsPanel();
    QString report;

    // Only over HTTP(S): a setting naming another scheme (file:, ftp:) is never fetched.
    const QString address = serverFileAddress();
    if (!isWebAddress(address))
        return CheckOutcome::NothingFetched;
    const QString text = host.fetchServerFile(address);
    // Empty text, when nothing was fetched, ends the check without any message.
    if (text.isEmpty())
        return CheckOutcome::NothingFetched;

    const Parsed<ServerHeader> parsed = parseServerHeader(text, ProgramVersionMajor, ProgramVersionMinor);
    if (!parsed.value) {
        reportMissing(parsed.error);
        return CheckOutcome::Failed;
    }
    const ServerHeader& h = *parsed.value;
    bool applied = false;

    const std::optional<qint32> locationVersion = parseWholeNumber(h.locationVersion);
    if (!locationVersion) {
        reportTypeMismatch();
        return CheckOutcome::Failed;
    }
    // The test is strictly less than. With 3 stored and 4 from the server, the addresses are
    // stored and 4 is written. With 4 stored, nothing changes.
    if (storedNumber(keys::ServerLocationVersion) < *locationVersion) {
        const Parsed<ServerAddresses> addresses = parseServerAddresses(text, h.next);
        if (!addresses.value) {
            reportMissing(addresses.error);
            return CheckOutcome::Failed;
        }
        storeAddresses(*addresses.value);
        // The version is recorded even when some single addresses were rejected.
        writeSetting(keys::ServerLocationVersion, QString::number(*locationVersion));
        report += QLatin1String(ServerSettingsUpdatedText) + CrLf + CrLf;
        applied = true;
    }

    const std::optional<double> exeVersion = parseVersionNumber(h.exeVersion);
    if (!exeVersion) {
        reportTypeMismatch();
        return CheckOutcome::Failed;
    }
    // Versions are hundredths apart; the margin only absorbs the binary rounding of both sides.
    const bool offer = *exeVersion > programVersionNumber(ProgramVersionMajor, ProgramVersionMinor) + 1e-9;
    if (offer) {
        // The offer paragraph ends with the server's new-features text.
        report += QLatin1String(UpgradeOfferText) + h.upgradeUrl + QStringLiteral(". ") + CrLf + CrLf
                  + QLatin1String(UpgradeExitText) + CrLf + CrLf + h.newFeatures;
        applied = true;
    }

    const std::optional<qint32> msgNum = parseWholeNumber(h.msgNum);
    if (!msgNum) {
        reportTypeMismatch();
        return CheckOutcome::Failed;
    }
    if (storedNumber(keys::AutoMsgNum) < *msgNum) {
        report += QLatin1String(MessageHeading) + CrLf + h.message + CrLf + CrLf;
        writeSetting(keys::AutoMsgNum, QString::number(*msgNum));
        applied = true;
    }

    const PromptIcon icon = applied ? PromptIcon::Warning : PromptIcon::Information;
    // The heading goes in front only after all parts are gathered. Any applied part gives the
    // attention heading and the warning icon.
    report = QLatin1String(applied ? AttentionHeading : NoUpdateHeading) + CrLf + CrLf + report;

    const QString caption = QLatin1String(ReportCaption);
    if (offer) {
        report += CrLf + CrLf + QLatin1String(UpgradeQuestionText);
        // On Yes the program ends without recording the upgrade date. On No, control falls through
        // and the date is stored.
        if (prompt().message(report, caption, icon, PromptButtons::YesNo) == PromptAnswer::Yes) {
            // Only a web address goes to the system's handler; anything else could start a program.
            const QString url = h.upgradeUrl.trimmed();
            if (isWebAddress(url))
                OpenInBrowser(url);
            host.endProgram();
            return CheckOutcome::UpgradeChosen;
        }
    } else {
        prompt().message(report, caption, icon, PromptButtons::Ok);
    }

    // Reached after any shown report, including a declined offer, whether or not anything was
    // applied.
    writeSetting(keys::DateUpgraded, host.today().toString(QStringLiteral("MM/dd/yyyy")));
    return CheckOutcome::Reported;
}

} // namespace gw::upgrade
