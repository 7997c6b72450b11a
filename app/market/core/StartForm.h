#pragma once
// Filling the marketplace's start-auction form: plain replacements of the first occurrence of
// exact texts of the form's markup, in a fixed order, with the item's and the seller's values.

#include <QString>

#include <array>

namespace gw::market {

struct StartFormValues {
    // The seller and the item as shown.
    QString sellerId, password, location;
    QString shortDescription; // untrimmed
    QString reserve, minBid;  // the boxes' texts
    QString length;           // "3", "5", "7", "10"
    std::array<QString, 3> picturePaths;
    std::array<QString, 3> remotePictures; // the listing's remote picture addresses
    QString listing;                        // the escaped remote listing

    // Settings.
    QString region, regionNum, country, countryNum, picImageUrl;
    std::array<QString, 9> paymentOpt;  // PaymentOpt 1..9
    std::array<QString, 4> shippingOpt; // ShippingOpt 1..4
    QString destination;
    std::array<QString, 9> otherCountry; // OtherCountry0..8
};

// Every value not given by the item: the settings store's, with their defaults.
void readStartFormSettings(StartFormValues& v);

// The form with every rule applied in order. Values written into attributes are escaped for
// HTML, so a quotation mark or "<" in them cannot end the attribute or open a tag.
QString fillStartForm(const QString& page, const StartFormValues& v);

// The region names of OtherCountry0..8 in the form.
extern const std::array<const char*, 9> DestinationRegions;

} // namespace gw::market
