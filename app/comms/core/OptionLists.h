#pragma once
// The fixed lists of the Options panel: countries, regions with eBay's region numbers, and the
// captions of the payment, shipping and destination check boxes.

#include <QString>

#include <array>

namespace gw::options {

inline constexpr int CountryCount = 224;
inline constexpr int RegionCount = 54;

struct RegionEntry {
    const char* text;
    int number; // eBay's region number (stored as RegionNum)
};

// Country names in list order; CountryNum is the position counted from 1.
extern const std::array<const char*, CountryCount> Countries;
// Region entries in list order (not number order).
extern const std::array<RegionEntry, RegionCount> Regions;

extern const std::array<const char*, 9> PaymentCaptions;
extern const std::array<const char*, 4> ShippingCaptions;
extern const std::array<const char*, 9> OtherCountryCaptions;
extern const std::array<const char*, 4> AuctionLengths;
extern const std::array<const char*, 4> ImageLocations;

// Index of the entry whose text equals `text` without regard to case, or -1.
int countryIndex(const QString& text);
int regionIndex(const QString& text);
int auctionLengthIndex(const QString& text);
int imageLocationIndex(const QString& text);

} // namespace gw::options
