#pragma once
// The mail client's settings as the program holds them: host and port from the program-wide
// copies, security, login, time-out and certificate file from the settings store.

#include "SmtpClient.h"

namespace gw {

// "None", "STARTTLS", "SMTPS" (any case, blanks ignored); anything else is None.
SmtpSecurity parseSmtpSecurity(const QString& text);
QString smtpSecurityText(SmtpSecurity security);

// Time-out seconds from the stored text: blank, unreadable or below 1 gives 60, above 600
// gives 600.
int smtpTimeoutSeconds(const QString& text);

SmtpSettings currentMailSettings();

} // namespace gw
