#pragma once
// Test Mail Connection without a window: connect with the stored mail settings, disconnect,
// and say how it went in the panel's words.

#include "core/Prompt.h"

#include "SmtpClient.h"

#include <QString>

namespace gw::options {

struct MailTestReport {
    bool ok = false;
    QString text;
    QString caption; // empty: the program's caption
    PromptIcon icon = PromptIcon::None;
    int code = 0;    // the client's result code, 0 on success
};

// Runs the connection test against `settings` with `client` (blocking; window events are
// processed meanwhile when an event loop runs). Never throws: an error the client raises
// becomes the "Attempting to connect to ..." message with the standard error text.
MailTestReport testMailConnection(SmtpClient& client, const SmtpSettings& settings);

} // namespace gw::options
