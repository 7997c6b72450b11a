#pragma once
// FTP result codes and their texts: the table 25701..25762, the advice that precedes a code's
// text in the "Connection failed" message, and the message itself.

#include <QString>

namespace gw {

namespace ftpcode {
inline constexpr int Ok = 0;
inline constexpr int NetworkInit = 25701;
inline constexpr int Memory = 25706;
inline constexpr int InvalidParameter = 25707;
inline constexpr int InvalidHost = 25709;
inline constexpr int ConnectFailed = 25711;
inline constexpr int ReadFailed = 25715;
inline constexpr int WriteFailed = 25716;
inline constexpr int Blocking = 25720;
inline constexpr int TimedOut = 25722;
inline constexpr int Closed = 25724;
inline constexpr int NotReady = 25725;
inline constexpr int ServerProblem = 25727;
inline constexpr int DataConnection = 25728;
inline constexpr int Cancelled = 25731;
inline constexpr int OpenLocal = 25738;
inline constexpr int ReadLocal = 25739;
inline constexpr int LoginFailed = 25741;
inline constexpr int OpenDataConnection = 25742;
inline constexpr int FileUnavailable = 25743;
inline constexpr int NoStorage = 25744;
inline constexpr int NotImplemented = 25747;
inline constexpr int AccessFile = 25751; // never shown: a missing file to delete gives it
inline constexpr int StorageExceeded = 25752;
inline constexpr int InvalidFileName = 25753;
inline constexpr int UnexpectedReply = 25754;
inline constexpr int NotSupported = 25760;
} // namespace ftpcode

// The table text of a code in 25701..25762, or "Error #" + code for any other.
QString ftpCodeText(int code);
// The advice paragraph; `makerSite` is the maker's web-site address (no trailing "/").
QString ftpAdviceText(const QString& makerSite = QString());
// The whole message for a code: advice, then "The attempt to connect failed with the
// following message:" and the code's text.
QString ftpErrorMessage(int code, const QString& makerSite = QString());
inline constexpr const char* FtpErrorCaption = "Connection failed";
// The maker's site named in the advice when none is given.
inline constexpr const char* DefaultMakerSite = "http://www.ravenmoor.example";

} // namespace gw
