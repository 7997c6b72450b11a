#pragma once
// Where the generator's input comes from when no window supplies it: Ad Studio's five message
// texts in the settings store, the theme's own media paths and switches as Ad Studio shows
// them after loading the theme, and the settings the generator names.

#include "ListingGenerator.h"
#include "Themeset.h"

namespace gw {

// Ad Studio's five message texts (settings PayOptions, SubHeading, TaxMsg, NoReserve, SeeOther).
struct MessageTexts {
    QString subHeading, paymentOptions, taxMessage, reserveMessage, seeOtherLink;
};
MessageTexts readMessageTexts();
void storeMessageTexts(const MessageTexts& texts);

// The theme's five paths with their placeholders expanded, and its six switches.
ThemeValues loadedThemeValues(const ThemeRecord& record, const QString& programDir);

// Ad Studio's state right after loading `theme` with `texts` in the message boxes.
AdStudioState studioStateFor(const ThemeValues& theme, const MessageTexts& texts);

// UserEmail, EbaySellerReport, HonestyEmail and HonestyPass from the settings store.
ListingSettings listingSettingsFromStore(QString* imageLoc);

} // namespace gw
