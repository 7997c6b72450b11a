#pragma once
// Feedback at the end of a sale: the view-feedback address, the leave-feedback form filled
// by six exact replacements and written to "temp.htm", and the clean-up's remembered choices,
// its settings check and its local picture removal.

#include "LeaveForm.h"

#include <QString>

#include <array>
#include <functional>

namespace gw {

inline constexpr const char* FeedbackTempFile = "temp.htm";

struct LeaveFeedbackResult {
    bool written = false;   // temp.htm written (and opened when asked)
    QString path;
    QString error;          // why not, when something failed
};
using FeedbackFetcher = std::function<QString(const QString& address, int kind)>;

// Fetches the form (leave-feedback kind) from `address`, fills it and writes "temp.htm" in
// `programDir` (UTF-8 with a byte-order mark, text + CR LF), then opens it in the browser
// when `open`. Nothing is written when no page came back. `fetch` empty: FetchPage.
LeaveFeedbackResult leaveFeedback(const FeedbackValues& values, const QString& address,
                                  const QString& programDir, const FeedbackFetcher& fetch = {},
                                  bool open = true);

// The clean-up window's three check boxes, from the settings (absent means ticked).
struct CleanupChoices {
    bool eraseLocal = true;
    bool eraseWeb = true;
    bool leaveFeedback = true;
    static CleanupChoices stored();
};
void storeEraseLocal(bool on);
void storeEraseWeb(bool on);
void storeLeaveFeedbackNow(bool on);

// The buyer id of the clean-up opened by the main window's "Cleanup" (one per program).
QString cleanupBuyerId();
void setCleanupBuyerId(const QString& id);

// The web erase's settings check: the text of the first blank FTP host or port, else empty.
QString cleanupMissingSettingText();

// Deletes the existing files of PictureFiles slots 1 to 3 (trimmed paths); `beforeDelete`
// runs before each one (the window shows the logo and pauses). Failed deletes are ignored.
// Returns the paths it tried.
QStringList eraseLocalPictures(const std::function<void(const QString& path)>& beforeDelete = {});

} // namespace gw
