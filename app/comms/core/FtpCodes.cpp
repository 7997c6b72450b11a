/*
 * Turns the FTP client's numeric codes into user text and builds the longer advice shown after an
 * FTP failure. Codes 25701 to 25762 index a fixed table, and any other code or a table gap gets a
 * generic "Error #" text. ftpErrorMessage joins the advice, a line about the failed attempt and
 * the code's text into one message.
 */
#include "FtpCodes.h"

namespace gw {

namespace {

// Entry n holds the text of code 25701 + n, which gives 62 entries for 25701 through 25762; a null
// entry has no text of its own.
const char* const Texts[62] = {
    "Network subsytem failed to initialize.",            // 25701
    nullptr,                                              // 25702
    "No handles available to this process.",             // 25703
    "Invalid handle passed to function.",                // 25704
    "Invalid handle passed to function.",                // 25705
    "Memory allocation failed.",                         // 25706
    "Invalid parameter passed to function.",             // 25707
    "Invalid socket descriptor passed to function.",     // 25708
    "Invalid host name specified.",                      // 25709
    "Unable to accept connection from server.",          // 25710
    "Unable to establish connection with server.",       // 25711
    "Unable to determine peer host address.",            // 25712
    "Unable to bind to socket.",                         // 25713
    "Unable to listen for connections.",                 // 25714
    "Failed to read data from server.",                  // 25715
    "Failed to write data from server.",                 // 25716
    "Operation should be retried.",                      // 25717
    "Internal buffer overflow.",                         // 25718
    "End of data stream on socket.",                     // 25719
    "Blocking operation in progress.",                   // 25720
    "No blocking operation in progress.",                // 25721
    "Operation timed out waiting for response from server.", // 25722
    "Unable to synchronize with server.",                // 25723
    "Remote host closed connection.",                    // 25724
    "Remote host is not ready.  Try again later.",       // 25725
    "Remote host is not available.",                     // 25726
    "Unknown problem with server.",                      // 25727
    "Unable to create data connection.",                 // 25728
    "Data connection already established.",              // 25729
    "Data connection closed.",                           // 25730
    "Operation cancelled by client.",                    // 25731
    "Data connection is read only.",                     // 25732
    "Data connection is write only.",                    // 25733
    "Invalid file type specified.",                      // 25734
    "Data connection is passive.",                       // 25735
    "Unable to determine server address.",               // 25736
    "Unable to create local file.",                      // 25737
    "Unable to open local file.",                        // 25738
    "Unable to read from local file.",                   // 25739
    "Unable to write to local file.",                    // 25740
    "Unable to log in to server.",                       // 25741
    "Unable to open data connection to server.",         // 25742
    "Remote file is unavailable.",                       // 25743
    "Insufficient storage on server.",                   // 25744
    "Invalid command specified.",                        // 25745
    "Invalid command argument specified.",               // 25746
    "Command not implemented on this server.",           // 25747
    "Invalid command sequence.",                         // 25748
    "No user logged in on server.",                      // 25749
    "Account required for storing files.",               // 25750
    "Unable to access file on server.",                  // 25751
    "File exceeded storage allocation.",                 // 25752
    "Invalid file name specified.",                      // 25753
    "Unexpected result code returned by server.",        // 25754
    "Unable to restart file transfers on this server.",  // 25755
    "Unknown server type.",                              // 25756
    "No file list returned by server.",                  // 25757
    "Unable to parse file list.",                        // 25758
    "End of file list.",                                 // 25759
    "Operation is not supported on this server.",        // 25760
    "Invalid proxy server type specified.",              // 25761
    "Unable to log in to proxy server.",                 // 25762
};

} // namespace

QString ftpCodeText(int code)
{
    // The bounds are checked first, so a code outside the table, 0 or a negative number included,
    // never indexes it.
    if (code >= 25701 && code <= 25762) {
        // A null entry falls through to the number. For example, 25702 gives "Error #25702", as
        // does 30000, while 25731 gives "Operation cancelled by client.".
        if (const char* t = Texts[code - 25701])
            return QString::fromLatin1(t);
    }
    return QStringLiteral("Error #") + QString::number(code);
}

QString ftpAdviceText(const QString& makerSite)
{
    // An empty site falls back to DefaultMakerSite; a non-empty one is used as given and followed
    // directly by "/rmhome/ftp.asp.".
    const QString site = makerSite.isEmpty() ? QString::fromLatin1(DefaultMakerSite) : makerSite;
    // Each line ends in CR LF, and the text ends with a blank line, so whatever the caller appends
    // starts after one empty line.
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("An error with your FTP connnection occurred.") + crlf + crlf
        + QStringLiteral("Please double check your FTP settings and ") + crlf
        + QStringLiteral("verify that your Test FTP Connection test passes. ") + crlf
        + QStringLiteral("You can find a list of common settings at ") + crlf
        + site + QStringLiteral("/rmhome/ftp.asp.") + crlf
        + QStringLiteral("You should also ensure that your web space ") + crlf
        + QStringLiteral("provider is not having problems and that your  ") + crlf
        + QStringLiteral("web space is not full. ") + crlf + crlf;
}

QString ftpErrorMessage(int code, const QString& makerSite)
{
    // The message reads as the advice, then the failed-attempt sentence and a blank line, then the
    // code's text; code 25741, for example, ends with "Unable to log in to server.".
    return ftpAdviceText(makerSite) + QStringLiteral("The attempt to connect failed with the following message:\r\n\r\n")
        + ftpCodeText(code);
}

} // namespace gw
