/*
 * Runs the client's blocking test and turns its outcome into the panel's report. An exception from
 * testAndWait becomes an "Error" report with code -1, built by raised(). A result that is ok
 * carries the connect-success text. Any other result carries the client's failure message and
 * caption with a warning icon.
 */
#include "OptionsMailTest.h"

#include "OptionRules.h"

#include <exception>
#include <system_error>

namespace gw::options {

namespace {

MailTestReport raised(const SmtpSettings& settings, long number, const QString& description)
{
    MailTestReport r;
    r.text = QStringLiteral("Attempting to connect to ") + settings.host + QStringLiteral(" on port ")
             + settings.port + QStringLiteral(" produced the following error: ")
             + standardErrorText(number, QStringLiteral("SmtpClient"), description);
    r.caption = QStringLiteral("Error");
    r.code = -1;
    return r;
}

} // namespace

MailTestReport testMailConnection(SmtpClient& client, const SmtpSettings& settings)
{
    SmtpResult result;
    try {
        result = client.testAndWait(settings);
    } catch (const std::system_error& e) {
        return raised(settings, e.code().value(), QString::fromLocal8Bit(e.what()));
    } catch (const std::exception& e) {
        // Exceptions without an error code pass 0 as the number for the standard error text.
        return raised(settings, 0, QString::fromLocal8Bit(e.what()));
    }
    MailTestReport r;
    r.code = result.code;
    if (result.ok()) {
        r.ok = true;
        r.text = connectSuccessText(settings.host);
        return r;
    }
    r.text = smtpFailureMessage(result.code);
    r.caption = QString::fromLatin1(SmtpFailureCaption);
    r.icon = PromptIcon::Warning;
    return r;
}

} // namespace gw::options
