/*
 * Builds the generator's input from stored settings and a loaded theme record. Message texts are
 * read and written under five setting keys. Theme values get their media placeholders expanded
 * against the program folder. An AdStudioState is copied from those values and texts.
 * ListingSettings are filled from four stored keys. The usual chain feeds loadedThemeValues and
 * readMessageTexts into studioStateFor.
 */
#include "ListingSources.h"

#include "core/SettingKeys.h"

namespace gw {

MessageTexts readMessageTexts()
{
    // The braces follow MessageTexts' field order, so SubHeading fills subHeading and PayOptions
    // fills paymentOptions, not the order the settings are written in below.
    return MessageTexts{readSetting(keys::SubHeading), readSetting(keys::PayOptions),
                        readSetting(keys::TaxMsg), readSetting(keys::NoReserve),
                        readSetting(keys::SeeOther)};
}

void storeMessageTexts(const MessageTexts& t)
{
    writeSetting(keys::PayOptions, t.paymentOptions);
    writeSetting(keys::SubHeading, t.subHeading);
    writeSetting(keys::TaxMsg, t.taxMessage);
    writeSetting(keys::NoReserve, t.reserveMessage);
    writeSetting(keys::SeeOther, t.seeOtherLink);
}

ThemeValues loadedThemeValues(const ThemeRecord& r, const QString& programDir)
{
    ThemeValues v;
    v.name = r.name();
    v.tableColor = r.tableColor();
    // Only the five path fields go through expansion: the background under Backgr, the sound under
    // Sounds, and the border, title and inline images under Images; every other value is copied as
    // stored.
    v.backgroundImage = expandMediaPlaceholder(r.backgroundImage(), MediaKind::Background, programDir);
    v.soundFile = expandMediaPlaceholder(r.soundFile(), MediaKind::Sound, programDir);
    v.borderWidth = r.borderWidth();
    v.cellAlignment = r.cellAlignment();
    v.loop = r.loopSwitch();
    v.borderImage = expandMediaPlaceholder(r.borderImage(), MediaKind::Image, programDir);
    v.borderTop = r.borderTop();
    v.borderBottom = r.borderBottom();
    v.titleImage = expandMediaPlaceholder(r.titleImage(), MediaKind::Image, programDir);
    v.titleLeft = r.titleLeft();
    v.titleRight = r.titleRight();
    v.inlineImage = expandMediaPlaceholder(r.inlineImage(), MediaKind::Image, programDir);
    v.inlineOn = r.inlineOn();
    v.styles = r.styles;
    return v;
}

AdStudioState studioStateFor(const ThemeValues& v, const MessageTexts& t)
{
    AdStudioState s;
    s.borderImage = v.borderImage;
    s.borderTop = v.borderTop;
    s.borderBottom = v.borderBottom;
    s.titleImage = v.titleImage;
    s.titleLeft = v.titleLeft;
    s.titleRight = v.titleRight;
    s.inlineImage = v.inlineImage;
    s.inlineOn = v.inlineOn;
    s.backgroundImage = v.backgroundImage;
    s.soundFile = v.soundFile;
    s.subHeading = t.subHeading;
    s.paymentOptions = t.paymentOptions;
    s.taxMessage = t.taxMessage;
    s.reserveMessage = t.reserveMessage;
    s.seeOtherLink = t.seeOtherLink;
    return s;
}

ListingSettings listingSettingsFromStore(QString* imageLoc)
{
    ListingSettings s;
    // The pointer itself is kept, not a copy of the string, so the "/" that webImageBase appends
    // lands in the caller's ImageLoc, which must outlive the generation.
    s.imageLoc = imageLoc;
    s.userEmail = readSetting(keys::UserEmail);
    s.sellerReport = readSetting(keys::EbaySellerReport);
    s.honestyEmail = readSetting(keys::HonestyEmail);
    s.honestyPass = readSetting(keys::HonestyPass);
    return s;
}

} // namespace gw
