#pragma once
// The listing generator: an item and a theme of a themeset become the HTML text of a
// listing, written to "listing.htm" in the program folder. It reads one plain input record,
// never a window, so the windows and the command line share it. Messages go through prompt().

#include <QDateTime>
#include <QString>

#include <array>

namespace gw {

// The item fields as shown in the main window.
struct ListingItem {
    QString shortDescription;
    QString description;
    std::array<QString, 3> pictures; // Picture1Path .. Picture3Path
    QString reserve;
    QString placement; // "Left", "Right", "Top", "Bottom"
    bool useCounter = false;
    QString position;  // the "Item:" box, counted from 1
};

// Ad Studio's values on screen.
struct AdStudioState {
    QString borderImage;
    bool borderTop = false, borderBottom = false;
    QString titleImage;
    bool titleLeft = false, titleRight = false;
    QString inlineImage;
    bool inlineOn = false;
    QString backgroundImage, soundFile; // used only by the local-mode checks
    QString subHeading, paymentOptions, taxMessage, reserveMessage, seeOtherLink;
};

struct ListingSettings {
    QString* imageLoc = nullptr; // the in-memory ImageLoc; gets its "/" appended in place
    QString userEmail;
    QString sellerReport; // EbaySellerReport
    QString honestyEmail, honestyPass;
};

struct ListingInput {
    QString themesetPath;
    QString themeName;
    bool remote = false;
    bool escape = false;
    bool preview = false;
    ListingItem item;
    AdStudioState studio;
    ListingSettings settings;
    QString programDir; // where "listing.htm" is written; also expands media placeholders
    QDateTime now;      // the counter id's clock (invalid: the current time)
};

// Which item field should get the focus after a stop of stage 2.
enum class ListingFocus { None, ShortDescription, Description };

struct ListingResult {
    QString text; // empty when the generation stopped with a message
    ListingFocus focus = ListingFocus::None;
    QString caption; // the stopping message's caption (empty on success)
    QString message; // and its text
};

// Fixed values of the program used in the listing.
namespace listing {
inline constexpr const char* MakerAddress = "http://www.ravenmoor.example/";
inline constexpr const char* CounterImageAddress = "http://cgi.honesty.example/cgi-bin/honesty-counter.cgi";
inline constexpr const char* CounterHomeAddress = "http://www.honesty.example/";
inline constexpr const char* CounterServiceName = "Honesty Counter";
inline constexpr const char* ListingFile = "listing.htm";
} // namespace listing

ListingResult GenerateListing(const ListingInput& input);

// State kept for the program run: the preview flag (set by the two preview commands, cleared
// by the start-auction command) and the three remote picture addresses of the last call that
// had a picture (read by the start-auction form).
struct ListingRunState {
    bool preview = false;
    std::array<QString, 3> remotePictures;
};
ListingRunState& listingRunState();

// The counter id: first five characters of the seller id, yyMMddhhmmss, and the last three
// characters of the item position as three digits.
QString counterId(const QString& userEmail, const QDateTime& now, const QString& position);

} // namespace gw
