/*
 * Fills the leave-feedback form, writes it to a temporary file and opens it, and keeps the
 * clean-up window's saved choices and state. The page comes from a supplied fetcher or the
 * built-in fetch. CleanupChoices reads back the "1"/"0" flags that the three store functions
 * write. The buyer id lives in one function-local static shared by its getter and setter.
 */
#include "EndFeedback.h"

#include "AtomicFile.h"
#include "FetchPage.h"
#include "LeaveForm.h"

#include "core/Helpers.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gw {

namespace {

// A function-local static, so there is one id, created on first use and shared by cleanupBuyerId
// and setCleanupBuyerId for the life of the program.
QString& theCleanupBuyerId()
{
    static QString id;
    return id;
}

} // namespace

FeedbackValues FeedbackValues::current(const QString& buyerId)
{
    const ProgramValues& v = values();
    FeedbackValues f;
    f.userEmail = v.UserEmail;
    f.password = v.eBayPassword;
    f.buyerId = buyerId;
    f.ebayId = v.CurrentEbayId;
    f.feedback = v.Feedback;
    return f;
}


LeaveFeedbackResult leaveFeedback(const FeedbackValues& values, const QString& address, const QString& programDir,
                                  const FeedbackFetcher& fetch, bool open)
{
    LeaveFeedbackResult r;
    QString page;
    // A supplied fetcher gives no error text, so a blank page from it gets the generic message
    // below; the built-in fetch keeps its own error.
    if (fetch) {
        page = fetch(address, FetchLeaveForm);
    } else {
        const FetchResult f = fetchPageResult(address, FetchLeaveForm);
        page = f.text;
        r.error = f.error;
    }
    // Whitespace-only text counts as no page, and nothing is written.
    if (page.trimmed().isEmpty()) {
        if (r.error.isEmpty())
            r.error = QStringLiteral("No leave-feedback page came back from ") + address;
        return r;
    }
    r.path = QDir(programDir).filePath(QLatin1String(FeedbackTempFile));
    const QByteArray bytes =
        QByteArray("\xEF\xBB\xBF") + (fillLeaveFeedbackForm(page, values) + QStringLiteral("\r\n")).toUtf8();
    if (!writeFileAtomically(r.path, bytes, {}, false)) {
        r.error = QStringLiteral("Cannot write ") + r.path;
        return r;
    }
    // A page did come back, so any error text the fetch left is dropped once the file is written.
    r.error.clear();
    r.written = true;
    if (open)
        OpenInBrowser(r.path);
    return r;
}

CleanupChoices CleanupChoices::stored()
{
    CleanupChoices c;
    // An absent setting reads as 1, so each box starts ticked; any stored non-zero number also
    // means ticked.
    c.eraseLocal = readWhole32(keys::EraseHDImgs).value_or(1) != 0;
    c.eraseWeb = readWhole32(keys::EraseWebImgs).value_or(1) != 0;
    c.leaveFeedback = readWhole32(keys::LeaveFeedbackNow).value_or(1) != 0;
    return c;
}

void storeEraseLocal(bool on)
{
    writeSetting(keys::EraseHDImgs, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void storeEraseWeb(bool on)
{
    writeSetting(keys::EraseWebImgs, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void storeLeaveFeedbackNow(bool on)
{
    writeSetting(keys::LeaveFeedbackNow, on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString cleanupBuyerId()
{
    return theCleanupBuyerId();
}

void setCleanupBuyerId(const QString& id)
{
    theCleanupBuyerId() = id;
}

QString cleanupMissingSettingText()
{
    // Only host and port are checked here, in that order, and the first blank one decides the
    // text.
    if (values().RemoteHost.trimmed().isEmpty())
        return QStringLiteral(
            "A Remote Host must be specified on the options screen before sending messages. Message not sent.");
    if (values().RemotePort.trimmed().isEmpty())
        return QStringLiteral(
            "A Remote Port must be specified on the options screen before sending messages. Message not sent.");
    return QString();
}

QStringList eraseLocalPictures(const std::function<void(const QString& path)>& beforeDelete)
{
    QStringList tried;
    // Slots 1 to 3 only; a blank slot, or a path that is not an existing file, is skipped and left
    // out of the result.
    for (int n = 1; n <= 3; ++n) {
        const QString path = values().PictureFiles[static_cast<std::size_t>(n)].trimmed();
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        if (beforeDelete)
            beforeDelete(path);
        QFile::remove(path);
        // Added whether or not the remove succeeded, so the list holds attempts, not deletions.
        tried << path;
    }
    return tried;
}

} // namespace gw
