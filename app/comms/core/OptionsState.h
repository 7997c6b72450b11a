#pragma once
// What the Options panel shows, without a window: every control's value, the load procedure
// (defaults, fixed lists, its failure messages), Apply (every key with its store rule, then the
// program-wide copies) and the clean-up of the kept eBay forms on OK.

#include "core/OptionsPanel.h"

#include <QString>

#include <array>

namespace gw::options {

enum class Destination { None, HomeCountryOnly, Internationally, HomeCountryPlus };

struct OptionsState {
    // Tab 1
    QString ftpUserid, ftpPassword, remoteHost, remotePort, imageLoc, auctionDir;
    bool uploadRelative = false, uploadAbsolute = false; // an option pair: neither until loaded
    bool passive = false;
    QString smtpHost, smtpPort;
    // Mail security, login and time-out (stored beside the mail host).
    int smtpSecurityIndex = 0; // SmtpSecurityChoices: "None", "STARTTLS", "SMTPS"
    QString smtpUserid, smtpPassword, smtpTimeout;
    // Tab 2
    QString sendFrom, defaultCC, payMsg;
    std::array<QString, 4> sendAddress;
    QString recdMsg, closing, signature;
    // Tab 3
    QString homePage, ebayStartPage, ebayLeaveFeedback, ebayViewFeedback, ebaySellerReport, ebayListing;
    // Tab 4 (index 0..9 = link 1..10)
    std::array<QString, 10> linkName, linkUrl;
    // Tab 5
    QString userEmail, ebayPassword, location;
    int regionIndex = -1;  // entry of the region list, -1: none
    int countryIndex = -1; // entry of the country list, -1: none
    int currentRegionNumber = 0;
    int currentCountryNumber = 0;
    QString feedback, picImageUrl;
    // Tab 6
    bool useProxy = false;
    QString proxyServer, proxyPort;
    // Tab 7
    std::array<bool, 9> payment{};
    std::array<bool, 4> shipping{};
    Destination destination = Destination::None;
    std::array<bool, 9> otherCountry{};
    // Tab 8
    QString reserveBid, minimumBid;
    int auctionLengthIndex = -1;
    int imageLocationIndex = -1;
    bool defaultCounters = false;
    // Tab 9
    QString honestyEmail, honestyPass, honestyDays;
    // Tab 10
    bool showPast = false;
    QString pastDays;
    bool retrieveEveryTime = false, retrieveOnce = false;
    bool newCat = false, oldCat = false;
    // Kept without a control and written back unchanged.
    bool overwrite = false, useDefaultBrowser = true;
    QString browserPath;
    // What the fixed lists held in the store when they could not show it, written back as it
    // was so that a value the list lacks is never lost.
    QString keptRegion, keptRegionNum, keptCountry, keptCountryNum, keptAuctionLength, keptImageLocation;
    // The panel's own state.
    bool startFormStale = false;
    bool leaveFormStale = false;
    int currentFrame = 1;

    // Selecting a list entry (by the user or by loading) sets the current number.
    void selectRegion(int index);
    void selectCountry(int index);
    // The nine destination regions are enabled only with "United States and the Following:".
    bool otherCountriesEnabled() const { return destination == Destination::HomeCountryPlus; }
};

// The mail security choices in list order, as stored.
inline constexpr const char* SmtpSecurityChoices[3] = {"None", "STARTTLS", "SMTPS"};

// Runs the load procedure against the program-wide store. Each control's failure is reported
// (the list failures with the "Incorrect Option Value" message, others with the standard error
// box) and the control keeps what `s` held before.
void loadOptions(OptionsState& s);

// Stores every key of the panel with its store rule (in the panel's order), then refreshes the
// program-wide copies. Trims the six web addresses in `s` as their fields are trimmed.
void applyOptions(OptionsState& s);

// The OK clean-up: deletes "Start.htm" / "Leave.htm" in `programDir` when their flag is set
// and the file exists, clearing the flag.
void removeStaleForms(OptionsState& s, const QString& programDir);

} // namespace gw::options
