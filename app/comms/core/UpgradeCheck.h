#pragma once
// The upgrade and server-settings check: fetches the maker's server file, takes a newer set
// of page addresses, offers a newer program version and shows the maker's message once.
//
//   upgrade::runUpgradeCheck(host);   // the maintenance window's button and the daily run
//
// Every message goes through prompt(); every value through the settings store (and the
// program-wide copies of the addresses).

#include <QDate>
#include <QString>

namespace gw::upgrade {

// The exact texts of the report.
extern const char* const ServerSettingsUpdatedText;
extern const char* const UpgradeOfferText;     // + download address + ". " ...
extern const char* const UpgradeExitText;
extern const char* const UpgradeQuestionText;
extern const char* const MessageHeading;       // "Message from Ravenmoor:"
extern const char* const AttentionHeading;
extern const char* const NoUpdateHeading;
extern const char* const ReportCaption;        // "Update Status"

class UpgradeHost {
public:
    virtual ~UpgradeHost() = default;
    // Step 1: an open Options panel closes without storing, so that it cannot later store
    // older addresses over the new ones.
    virtual void closeOptionsPanel() {}
    // The server file, or an empty text when nothing was read. By default FetchPage, kind 5.
    virtual QString fetchServerFile(const QString& address);
    // "Yes" to the upgrade offer: the program ends at once, storing nothing more.
    virtual void endProgram() = 0;
    virtual QDate today() { return QDate::currentDate(); }
};

enum class CheckOutcome {
    NothingFetched, // empty download: no message, nothing stored
    Failed,         // the standard error box was shown; values stored before it stay
    Reported,       // the report was shown and DateUpgraded stored
    UpgradeChosen,  // "Yes": download page opened, program ending
};

// The server file's address: the configured server (setting "UpgradeServer") + the fixed path.
QString serverFileAddress();

CheckOutcome runUpgradeCheck(UpgradeHost& host);

} // namespace gw::upgrade
