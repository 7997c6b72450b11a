#pragma once
// What a caller does before it opens the FTP window: fill the five PictureFiles slots and
// check the FTP settings, refusing with the caller's messages.

#include <QString>

#include <array>
#include <functional>

namespace gw {

enum class FtpMissing { None, Host, Port, User, Password, WebRoot };

// The first FTP setting (program-wide copies) that is blank after trimming, in checking order.
FtpMissing ftpMissingSetting();
// Its "Missing Information" text; `noun` is "images" or "files".
QString ftpMissingText(FtpMissing missing, const QString& noun);
inline constexpr const char* MissingInformationCaption = "Missing Information";

// "Can't find graphic file: " + path + ". Upload not performed." for the first picture field
// that names a file that is not there, else empty.
QString missingPictureText(const std::array<QString, 3>& pictures);

// The main window's Upload Images up to the window: slots 1..3 from the three picture
// fields, the missing-file and settings messages (then `openOptions`). False: stop.
bool prepareImageUpload(const std::array<QString, 3>& pictures, const std::function<void()>& openOptions);
// The clean-up's removal: slots 1..3 from the item's pictures (no file check) and the
// settings check with the "images" messages. False: stop.
bool prepareImageRemoval(const std::array<QString, 3>& pictures, const std::function<void()>& openOptions);

} // namespace gw
