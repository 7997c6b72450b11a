/*
 * Turns the mail client's result codes into the texts users see and maps SMTP reply codes to
 * result codes. smtpCodeText looks a code up in a fixed table, and smtpFailureMessage puts the
 * advice text before the detail text that ends with that lookup. codeForReply picks a result code
 * from the reply number and the command the reply answered.
 */
#include "SmtpCodes.h"

namespace gw {

namespace {

struct CodeText {
    int code;
    const char* text;
};

// Searched from the start by smtpCodeText. A code missing from the table, such as 27102, falls
// back to "Error #" and the number.
constexpr CodeText Table[] = {
    {27101, "Network subsystem failed to initialize."},
    {27103, "No handles available to this process."},
    {27104, "Invalid handle passed to function."},
    {27105, "Invalid handle passed to function."},
    {27106, "Memory allocation error."},
    {27107, "Invalid parameter passed to function."},
    {27108, "Invalid host name specified."},
    {27109, "Invalid socket descriptor passed to function."},
    {27110, "Unable to establish connection with server."},
    {27111, "Operation timed out.  Waiting for response from server."},
    {27112, "Invalid response from server"},
    {27113, "Failed to read data from server."},
    {27114, "Failed to write data from server."},
    {27115, "Operation should be retried."},
    {27116, "Internal buffer overflow."},
    {27117, "Connection to server is closed."},
    {27118, "Blocking operation in progress."},
    {27119, "Operation cancelled by client."},
    {27120, "No return address specified."},
    {27121, "No valid recipients specified."},
    {27122, "Remote host receiving message data."},
    {27123, "No message data retrieved."},
    {27124, "Invalid address format specified."},
    {27125, "Invalid file name specified."},
    {27126, "Invalid file type specified."},
    {27127, "Unable to access system clipboard."},
    {27128, "Server does not support extended commands."},
    {27129, "Server not available at this time."},
    {27130, "Command aborted by server."},
    {27131, "Insufficient storage space for message."},
    {27132, "Invalid or unrecognized command."},
    {27133, "Invalid command sequence."},
    {27134, "Mailbox is invalid or unavailable."},
    {27135, "Server will not relay messages."},
    {27136, "Server transaction failed."},
    {27137, "Unexpected result code returned by server."},
};

} // namespace

QString smtpCodeText(int code)
{
    // 0 is success and has no text.
    if (code == 0)
        return QString();
    for (const CodeText& c : Table)
        if (c.code == code)
            return QString::fromLatin1(c.text);
    return QStringLiteral("Error #") + QString::number(code);
}

QString smtpAdviceText()
{
    return QStringLiteral("An error with your mail connnection occurred.\r\n\r\n"
                          "Please check your Outgoing Mail Server setting and \r\n"
                          "verify that your Test Mail Connection test passes. \r\n"
                          "If it does, then make sure your Reply To address is \r\n"
                          "set to that same server. The details follow...\r\n\r\n");
}

QString smtpDetailText(int code)
{
    return QStringLiteral("The attempt to connect failed with the following message:\r\n\r\n")
        + smtpCodeText(code);
}

QString smtpFailureMessage(int code)
{
    return smtpAdviceText() + smtpDetailText(code);
}

int codeForReply(int replyCode, SmtpCommand command)
{
    // Decides how a 501 is read: after MAIL FROM or RCPT TO it is a bad address, and anywhere else
    // a bad parameter.
    const bool address = command == SmtpCommand::MailFrom || command == SmtpCommand::RcptTo;
    switch (replyCode) {
    case 421:
        return smtpcode::ServerNotAvailable;
    case 450:
    case 550:
        return smtpcode::MailboxUnavailable;
    case 451:
        return smtpcode::AbortedByServer;
    case 452:
    case 552:
        return smtpcode::NoStorage;
    case 500:
        return smtpcode::UnknownCommand;
    case 501:
        return address ? smtpcode::InvalidAddress : smtpcode::InvalidParameter;
    case 502:
    case 504:
        // A 502 or 504 to EHLO, STARTTLS or AUTH means the server lacks that extension; to any
        // other command it means an unknown command.
        return command == SmtpCommand::Ehlo || command == SmtpCommand::StartTls
                || command == SmtpCommand::Auth
            ? smtpcode::NoExtendedCommands
            : smtpcode::UnknownCommand;
    case 503:
        return smtpcode::BadSequence;
    case 551:
        return smtpcode::NoRelay;
    case 553:
        return smtpcode::InvalidAddress;
    case 554:
    case 535:
    case 534:
    case 530:
        return smtpcode::TransactionFailed;
    default:
        break;
    }
    // Any other 4xx or 5xx counts as a failed transaction, so 455 gives 27136. A number outside
    // 400..599, such as 250, gives UnexpectedReply.
    if (replyCode >= 400 && replyCode < 600)
        return smtpcode::TransactionFailed;
    return smtpcode::UnexpectedReply;
}

} // namespace gw
