// `gavwis2 upload` and `gavwis2 remove-images`: the item's pictures to or from the web folder,
// with no window. Status lines go to stderr, and on a terminal one redrawn percentage line;
// a failure prints its message and the command exits non-zero.

#include "CommandLine.h"
#include "CommandSets.h"

#include "FtpCallers.h"
#include "FtpTransfer.h"
#include "ItemDatabase.h"
#include "ItemViews.h"
#include "RecordSet.h"

#include "core/ProgramDir.h"
#include "core/ProgramValues.h"
#include "core/SettingCopies.h"

#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace gw::cli {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void gwFtpCliInterrupt(int)
{
    interrupted.store(true);
}

// Ctrl+C while the scope lives stops the transfer (the file under way is cancelled, the
// rest skipped) and the command ends with 130.
class InterruptScope {
public:
    InterruptScope()
    {
        interrupted = false;
        struct sigaction sa {};
        sa.sa_handler = &gwFtpCliInterrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &previous_);
    }
    ~InterruptScope() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    struct sigaction previous_ {};
};

bool parseItem(const QString& command, const QStringList& args, qint64& item, QTextStream& err)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--item") && i + 1 < args.size()) {
            bool ok = false;
            item = args[++i].toLongLong(&ok);
            if (!ok || item < 0) {
                err << "gavwis2 " << command << ": --item takes an item ID, not \"" << args[i] << "\"\n";
                return false;
            }
        } else {
            err << "gavwis2 " << command << ": unexpected argument \"" << args[i] << "\"\n";
            return false;
        }
    }
    if (item < 0) {
        err << "gavwis2 " << command << ": --item ID is required\n";
        return false;
    }
    return true;
}

// The item's three picture paths, as stored; false (with the message) when there is no item.
bool itemPictures(const QString& command, qint64 id, std::array<QString, 3>& pictures, QTextStream& err)
{
    DbError error;
    const QString path = values().ProgramDir + QStringLiteral("/gw2.mdb");
    auto db = Database::open(path, OpenMode::Shared, &error);
    if (!db) {
        err << "gavwis2 " << command << ": cannot open " << path << ": " << error.description << '\n';
        return false;
    }
    auto rs = db->openRecordSet(viewQuery(ItemView::All));
    if (!rs->findFirst(Criteria::equals(QStringLiteral("ID"), id))) {
        err << "gavwis2 " << command << ": no item with ID " << id << '\n';
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const QVariant v = rs->value(QStringLiteral("Picture%1Path").arg(i + 1));
        pictures[static_cast<std::size_t>(i)] = v.isNull() ? QString() : v.toString();
    }
    return true;
}

int runTransfer(const QString& command, const QString& mode, const QStringList& args, Output& io)
{
    qint64 id = -1;
    if (!parseItem(command, args, id, io.err))
        return UsageError;
    values().ProgramDir = resolveProgramDir();
    loadSettingCopies();
    std::array<QString, 3> pictures;
    if (!itemPictures(command, id, pictures, io.err))
        return Failure;
    const bool upload = mode == QLatin1String(UploadImagesMode);
    if (upload) {
        const QString missing = missingPictureText(pictures);
        if (!missing.isEmpty()) {
            io.err << "gavwis2 " << command << ": " << missing << '\n';
            return Failure;
        }
    }
    if (const FtpMissing m = ftpMissingSetting(); m != FtpMissing::None) {
        io.err << "gavwis2 " << command << ": " << ftpMissingText(m, QStringLiteral("images")) << '\n';
        return Failure;
    }
    FtpTransferInput in = ftpInputFromProgram(mode);
    in.files = {};
    int count = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!pictures[i].trimmed().isEmpty()) {
            in.files[i + 1] = pictures[i];
            ++count;
        }
    }
    if (count == 0) {
        io.err << "gavwis2 " << command << ": item " << id << " has no pictures\n";
        return Success;
    }

    const bool terminal = isatty(fileno(stderr)) != 0;
    bool drawn = false;
    auto clearLine = [&] {
        if (drawn) {
            io.err << "\r\033[K";
            io.err.flush();
            drawn = false;
        }
    };
    FtpTransfer transfer;
    QObject::connect(&transfer, &FtpTransfer::statusLine, [&](const QString& line) {
        clearLine();
        io.err << line << '\n';
        io.err.flush();
    });
    if (terminal) {
        QObject::connect(&transfer, &FtpTransfer::progress, [&](int percent) {
            io.err << "\r\033[K" << percent << '%';
            io.err.flush();
            drawn = percent < 100;
            if (!drawn)
                io.err << "\r\033[K";
        });
    }
    QString shownError;
    QObject::connect(&transfer, &FtpTransfer::showError, [&](int code) {
        if (shownError.isEmpty())
            shownError = ftpCodeText(code);
    });
    InterruptScope scope;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (interrupted.load() && !transfer.stopped())
            transfer.stop();
    });
    watch.start(50);
    const FtpRunEnd end = transfer.run(in);
    watch.stop();
    clearLine();
    if (interrupted.load()) {
        io.err << "gavwis2 " << command << ": interrupted\n";
        return 130;
    }
    if (end == FtpRunEnd::ConnectFailed) {
        io.err << "gavwis2 " << command << ": " << ftpCodeText(transfer.errorFlag()) << '\n';
        return Failure;
    }
    if (transfer.failures() > 0) {
        io.err << "gavwis2 " << command << ": " << transfer.failures() << " of " << count << " files failed"
               << (shownError.isEmpty() ? QString() : QStringLiteral(" (") + shownError + QLatin1Char(')')) << '\n';
        return Failure;
    }
    return Success;
}

int runUpload(const QStringList& args, Output& io)
{
    return runTransfer(QStringLiteral("upload"), QString::fromLatin1(UploadImagesMode), args, io);
}

int runRemoveImages(const QStringList& args, Output& io)
{
    return runTransfer(QStringLiteral("remove-images"), QString::fromLatin1(RemoveImagesMode), args, io);
}

} // namespace

void addFtpCommands(Dispatcher& d)
{
    d.add({QStringLiteral("upload"), QStringLiteral("--item ID"),
           QStringLiteral("send the item's pictures to the web folder by FTP"), &runUpload});
    d.add({QStringLiteral("remove-images"), QStringLiteral("--item ID"),
           QStringLiteral("remove the item's pictures from the web folder"), &runRemoveImages});
}

} // namespace gw::cli
