/*
 * Builds the mail client's settings. It parses the stored security and time-out texts into typed
 * values and combines them with the host and port held program-wide.
 */
#include "MailSettings.h"

#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

namespace gw {

SmtpSecurity parseSmtpSecurity(const QString& text)
{
    // For example, " starttls " becomes "STARTTLS" and maps to StartTls.
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("STARTTLS"))
        return SmtpSecurity::StartTls;
    if (t == QLatin1String("SMTPS"))
        return SmtpSecurity::Smtps;
    return SmtpSecurity::None;
}

QString smtpSecurityText(SmtpSecurity security)
{
    switch (security) {
    case SmtpSecurity::StartTls:
        return QStringLiteral("STARTTLS");
    case SmtpSecurity::Smtps:
        return QStringLiteral("SMTPS");
    case SmtpSecurity::None:
        break;
    }
    return QStringLiteral("None");
}

int smtpTimeoutSeconds(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // For example, "0" or "abc" gives 60 and "900" gives 600.
    if (!ok || v < 1)
        return 60;
    return std::min(v, 600);
}

SmtpSettings currentMailSettings()
{
    SmtpSettings s;
    s.host = values().RemoteSMTPHost;
    s.port = values().RemoteSMTPPort;
    s.security = parseSmtpSecurity(readSetting(keys::SMTPSecurity));
    s.userName = readSetting(keys::SMTPUserid).trimmed();
    // Unlike the user name, the password is kept untrimmed, so blanks in it survive.
    s.password = readSetting(keys::SMTPPassword);
    // Seconds become milliseconds: the default of 60 gives 60000.
    s.timeoutMs = smtpTimeoutSeconds(readSetting(keys::SMTPTimeout)) * 1000;
    s.caFile = readSetting(keys::SMTPCAFile).trimmed();
    return s;
}

} // namespace gw
