// `gavwis2 note` and `gavwis2 mail-test`: a buyer note composed (and sent) and the mail
// connection tested, without a window.

#include "CommandLine.h"
#include "CommandSets.h"

#include "BuyerNotes.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "MailSettings.h"
#include "NoteSend.h"
#include "SmtpClient.h"

#include "core/ProgramDir.h"
#include "core/ProgramValues.h"
#include "core/SettingCopies.h"

#include <QDir>

namespace gw::cli {

namespace {

// The parsed note options. item stays -1 and kind stays empty until they are given, and
// parseNoteOptions reads those values as missing.
struct NoteOptions {
    qint64 item = -1;
    std::optional<NoteKind> kind;
    bool send = false;
    QString database;
};

// Reads args left to right, and each value option consumes the next argument. An option given last
// with no value falls through to the unexpected-argument error. A repeated option overwrites the
// earlier one, so `--item 3 --item 5` gives 5. On false one message has been written to err, and
// the caller returns a usage error.
bool parseNoteOptions(const QStringList& args, NoteOptions& o, QTextStream& err)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--send")) {
            o.send = true;
        } else if (a == QLatin1String("--item") && hasValue) {
            bool ok = false;
            // ok rejects text such as "12a". Negative IDs are refused as well, because -1 is what
            // marks the item as not given.
            o.item = args[++i].toLongLong(&ok);
            if (!ok || o.item < 0) {
                err << "gavwis2 note: --item takes an item ID, not \"" << args[i] << "\"\n";
                return false;
            }
        } else if (a == QLatin1String("--kind") && hasValue) {
            o.kind = parseNoteKind(args[++i]);
            if (!o.kind) {
                err << "gavwis2 note: --kind is one of WinningConfirmation, PaymentReceived, ItemShipped, "
                       "DidntMakeReserve\n";
                return false;
            }
        } else if (a == QLatin1String("--database") && hasValue) {
            o.database = args[++i];
        } else {
            err << "gavwis2 note: unexpected argument \"" << a << "\"\n";
            return false;
        }
    }
    // The required options are checked only after the loop, so they may come in any order.
    if (o.item < 0 || !o.kind) {
        err << "gavwis2 note: --item and --kind are required\n";
        return false;
    }
    return true;
}

// Opens the item database shared and upgrades its schema before anything reads it. Either failure
// prints the database's description and yields null.
std::unique_ptr<Database> openItems(const QString& path, QTextStream& err)
{
    DbError error;
    auto db = Database::open(path, OpenMode::Shared, &error);
    if (!db) {
        err << error.description << '\n';
        return nullptr;
    }
    try {
        UpgradeItemsSchema(*db);
    } catch (const DbException& e) {
        err << e.error().description << '\n';
        return nullptr;
    }
    return db;
}

void printFailure(const SmtpResult& r, QTextStream& err)
{
    // The failure text carries CR LF line ends, which become plain line ends for the terminal. The
    // server's reply is added only when it holds more than whitespace.
    err << smtpFailureMessage(r.code).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << '\n';
    if (!r.serverReply.trimmed().isEmpty())
        err << "The server said: " << r.serverReply.trimmed() << '\n';
    err.flush();
}

// Order matters: parse, open, load the setting copies, read the record, check the preconditions,
// then print the note. Only with --send does it go on to mail the note and date the item, so a run
// without it changes neither the mailbox nor the record.
int runNote(const QStringList& args, Output& io)
{
    NoteOptions o;
    if (!parseNoteOptions(args, o, io.err))
        return UsageError;
    // Without --database, the gw2.mdb beside the program is used.
    const QString path = o.database.isEmpty() ? QDir(resolveProgramDir()).filePath(QStringLiteral("gw2.mdb"))
                                              : o.database;
    auto db = openItems(path, io.err);
    if (!db)
        return Failure;
    // Loaded before NoteSettings::current, which builds its settings from values().
    loadSettingCopies();
    std::optional<NoteRecord> record;
    try {
        record = loadNoteRecord(*db, o.item);
    } catch (const DbException& e) {
        io.err << e.error().description << '\n';
        return Failure;
    }
    // A record that is absent without an exception means no such item, which is a Failure and not
    // a usage error.
    if (!record) {
        io.err << "gavwis2 note: no item with ID " << o.item << '\n';
        return Failure;
    }
    const NoteSettings settings = NoteSettings::current();
    const NoteRefusal refusal = checkNote(*o.kind, record->fields, settings);
    if (refusal != NoteRefusal::None) {
        io.err << noteRefusalText(refusal) << '\n';
        return Failure;
    }
    // Only the winning note rewrites its amounts as currency before composing, as composeNote
    // expects for that kind. For example, an empty shipping cost is shown as "$0.00".
    if (*o.kind == NoteKind::WinningConfirmation)
        showAmounts(record->fields);
    const ComposedNote note = composeNote(*o.kind, record->fields, record->item, settings);
    // The note goes to standard output as header lines, a blank line and the body. The body keeps
    // its CR LF line ends.
    io.out << "Caption: " << note.caption << '\n'
           << "To: " << note.to << '\n'
           << "cc: " << note.cc << '\n'
           << "Subject: " << note.subject << '\n'
           << '\n'
           << note.body;
    io.out.flush();
    if (!o.send)
        return Success;

    // A sender is needed for the message and its ID, so a blank one stops here before any
    // connection is made.
    const QString sender = storedSender();
    if (sender.trimmed().isEmpty()) {
        io.err << MissingSenderText << '\n';
        return Failure;
    }
    const SmtpMessage message =
        noteMessage(noteMail(sender, note), SmtpClient::dateText(), SmtpClient::newMessageId(sender));
    SmtpClient client;
    // Progress lines go to standard error, leaving standard output holding only the note. Stages
    // whose status text is empty print nothing.
    QObject::connect(&client, &SmtpClient::progress, [&io](SmtpStage stage, int index) {
        const QString status = noteSendStatus(stage, index);
        if (!status.isEmpty()) {
            io.err << status << '\n';
            io.err.flush();
        }
    });
    // Blocks until the client reports a result.
    const SmtpResult r = client.sendAndWait(currentMailSettings(), message);
    if (!r.ok()) {
        printFailure(r, io.err);
        return Failure;
    }
    // The item is dated only after the server has accepted the mail. A database failure here still
    // returns Failure even though the mail has already gone.
    try {
        writeNoteDate(*db, o.item, *o.kind, QDateTime::currentDateTime());
    } catch (const DbException& e) {
        io.err << e.error().description << '\n';
        return Failure;
    }
    return Success;
}

// Runs the same host and port check that checkNote ends with, then only connects. Nothing is sent
// and no record is touched.
int runMailTest(const QStringList& args, Output& io)
{
    if (!args.isEmpty()) {
        io.err << "gavwis2 mail-test: takes no arguments\n";
        return UsageError;
    }
    loadSettingCopies();
    const NoteRefusal refusal = checkMailSettings(values().RemoteSMTPHost, values().RemoteSMTPPort);
    if (refusal != NoteRefusal::None) {
        io.err << noteRefusalText(refusal) << '\n';
        return Failure;
    }
    SmtpClient client;
    const SmtpResult r = client.testAndWait(currentMailSettings());
    if (!r.ok()) {
        printFailure(r, io.err);
        return Failure;
    }
    io.out << "The attempt to connect to " << values().RemoteSMTPHost << " was successful.\n";
    io.out.flush();
    return Success;
}

} // namespace

// Registers both commands with their usage text and summary. The note usage lists the same four
// kind names that parseNoteKind accepts.
void addMailCommands(Dispatcher& d)
{
    d.add({QStringLiteral("note"),
           QStringLiteral("--item ID --kind WinningConfirmation|PaymentReceived|ItemShipped|DidntMakeReserve "
                          "[--send] [--database FILE]"),
           QStringLiteral("compose a note to the item's buyer; with --send send it and date the item"), runNote});
    d.add({QStringLiteral("mail-test"), QString(), QStringLiteral("test the connection to the mail server"),
           runMailTest});
}

} // namespace gw::cli
