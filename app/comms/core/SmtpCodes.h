#pragma once
// The mail client's result codes and their texts, and the message a failed connection shows.

#include <QString>

namespace gw {

namespace smtpcode {
inline constexpr int Ok = 0;
inline constexpr int NetworkInit = 27101;
inline constexpr int NoHandles = 27103;
inline constexpr int InvalidHandle = 27104;
inline constexpr int Memory = 27106;
inline constexpr int InvalidParameter = 27107;
inline constexpr int InvalidHost = 27108;
inline constexpr int InvalidSocket = 27109;
inline constexpr int ConnectFailed = 27110;
inline constexpr int TimedOut = 27111;
inline constexpr int InvalidResponse = 27112;
inline constexpr int ReadFailed = 27113;
inline constexpr int WriteFailed = 27114;
inline constexpr int Retry = 27115;
inline constexpr int BufferOverflow = 27116;
inline constexpr int Closed = 27117;
inline constexpr int Blocking = 27118;
inline constexpr int Cancelled = 27119;
inline constexpr int NoReturnAddress = 27120;
inline constexpr int NoRecipients = 27121;
inline constexpr int ReceivingData = 27122;
inline constexpr int NoMessageData = 27123;
inline constexpr int InvalidAddress = 27124;
inline constexpr int NoExtendedCommands = 27128;
inline constexpr int ServerNotAvailable = 27129;
inline constexpr int AbortedByServer = 27130;
inline constexpr int NoStorage = 27131;
inline constexpr int UnknownCommand = 27132;
inline constexpr int BadSequence = 27133;
inline constexpr int MailboxUnavailable = 27134;
inline constexpr int NoRelay = 27135;
inline constexpr int TransactionFailed = 27136;
inline constexpr int UnexpectedReply = 27137;
} // namespace smtpcode

// The table text of a code; "Error #" + code for a code outside 27101..27137 without a text,
// and "" for 0.
QString smtpCodeText(int code);

// "An error with your mail connnection occurred." ... "The details follow..." CR LF CR LF.
QString smtpAdviceText();
// "The attempt to connect failed with the following message:" CR LF CR LF + the code's text.
QString smtpDetailText(int code);
// Advice then detail: the message of a failed connection (caption "Connection failed").
QString smtpFailureMessage(int code);
inline constexpr const char* SmtpFailureCaption = "Connection failed";

// The code for an SMTP reply code that refused the command sent in `stage` (see
// SmtpClient.h; the stage decides between close codes such as 501 at an address and 501
// elsewhere).
enum class SmtpCommand { Greeting, Ehlo, StartTls, Auth, MailFrom, RcptTo, Data, EndOfData, Quit };
int codeForReply(int replyCode, SmtpCommand command);

} // namespace gw
