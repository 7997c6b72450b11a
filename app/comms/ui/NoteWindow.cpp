/*
 * Implements the single note window and runNoteCommand, which prepares it. runNoteCommand checks
 * the buyer fields and mail settings, composes the note, opens or reuses the window, installs the
 * caller's hooks and fills it. send() builds an SMTP message from the edited fields and hands it
 * to client_. onProgress and onFinished then drive the status bar and re-enable the send commands.
 * A successful send calls writeDate with the note kind, and closing the window runs any stored
 * after-close action once.
 */
#include "NoteWindow.h"

#include "MailSettings.h"
#include "NoteSend.h"

#include "core/DateText.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "ToolbarIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

namespace gw {

namespace {
// The QPointer clears itself when the WA_DeleteOnClose window is deleted, so the next open()
// builds a new window.
QPointer<NoteWindow> theWindow;
}

NoteWindow* NoteWindow::current()
{
    return theWindow.data();
}

NoteWindow* NoteWindow::open(QWidget* parent, std::function<void(bool modal)> openOptions)
{
    // An existing window is returned as it is, and the openOptions argument is not stored on it.
    // runNoteCommand sets the hooks again after open() returns.
    if (theWindow)
        return theWindow;
    auto* w = new NoteWindow(parent);
    w->hooks_.openOptions = std::move(openOptions);
    // When the mail settings are refused, the window is deleted without ever being shown, and
    // theWindow stays unset.
    if (!w->load()) {
        delete w;
        return nullptr;
    }
    theWindow = w;
    return w;
}

NoteWindow::NoteWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(QStringLiteral("Automatic Note"));
    setAttribute(Qt::WA_DeleteOnClose);
    // With a parent, the Qt::Window flag keeps this a separate top-level window instead of a child
    // widget.
    if (parent)
        setWindowFlag(Qt::Window);
    build();
    connect(&client_, &SmtpClient::progress, this, &NoteWindow::onProgress);
    connect(&client_, &SmtpClient::finished, this, &NoteWindow::onFinished);
}

NoteWindow::~NoteWindow() = default;

bool NoteWindow::load()
{
    const NoteRefusal refusal = checkMailSettings(values().RemoteSMTPHost, values().RemoteSMTPPort);
    if (refusal == NoteRefusal::None)
        return true;
    prompt().message(noteRefusalText(refusal), QLatin1String(MissingInformationCaption), PromptIcon::Warning);
    // Missing host or port settings open the options panel modeless (false). The missing-sender
    // case in send() opens it modal.
    if (hooks_.openOptions)
        hooks_.openOptions(false);
    return false;
}

void NoteWindow::build()
{
    auto* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* exitMenu = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    exitMenu->setObjectName(QStringLiteral("mnuExit"));
    auto* actions = menuBar()->addMenu(QStringLiteral("&Actions"));
    // The hook is read when the command is triggered, so hooks set after build() still take
    // effect.
    QAction* spellMenu = actions->addAction(QStringLiteral("&Spell Check"), this, [this] {
        if (hooks_.spellCheck)
            hooks_.spellCheck();
    });
    spellMenu->setObjectName(QStringLiteral("mnuSpellCheck"));
    menuSend_ = actions->addAction(QStringLiteral("S&end"), this, &NoteWindow::send);
    menuSend_->setObjectName(QStringLiteral("mnuSend"));

    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("tbToolBar"));
    bar->setMovable(false);
    // The toolbar button triggers the menu action, so both run the same hook. fill() enables both
    // of them by object name.
    QAction* spell = bar->addAction(toolbarIcon(QStringLiteral("SpellCheck")), QStringLiteral("Spell Check"),
                                    spellMenu, &QAction::trigger);
    spell->setObjectName(QStringLiteral("SpellCheck"));
    sendAction_ = bar->addAction(toolbarIcon(QStringLiteral("AutoMail")), QStringLiteral("Send"), this,
                                 &NoteWindow::send);
    sendAction_->setObjectName(QStringLiteral("SendEmail"));
    bar->addSeparator();
    QAction* exit = bar->addAction(toolbarIcon(QStringLiteral("Exit")), QStringLiteral("Exit"), this,
                                   &QWidget::close);
    exit->setObjectName(QStringLiteral("Exit"));

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    auto field = [&](int row, const char* label, const char* name) {
        auto* l = new QLabel(QLatin1String(label), central);
        auto* e = new QLineEdit(central);
        e->setObjectName(QLatin1String(name));
        l->setBuddy(e);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    to_ = field(0, "To:", "txtTo");
    date_ = field(1, "Date:", "txtDate");
    date_->setReadOnly(true);
    cc_ = field(2, "cc:", "txtCarbon");
    subject_ = field(3, "Subject:", "txtSubject");
    note_ = new QTextEdit(central);
    note_->setObjectName(QStringLiteral("rtbNote"));
    // Rich text is refused, so toPlainText() in send() returns exactly what the user sees.
    note_->setAcceptRichText(false);
    note_->setMinimumSize(520, 260);
    grid->addWidget(note_, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    send_ = new QPushButton(QStringLiteral("&Send"), central);
    send_->setObjectName(QStringLiteral("cmdSend"));
    send_->setDefault(true);
    send_->setAutoDefault(true);
    abort_ = new QPushButton(QStringLiteral("&Abort"), central);
    abort_->setObjectName(QStringLiteral("cmdAbort"));
    abort_->setEnabled(false);
    buttons->addWidget(send_);
    buttons->addWidget(abort_);
    grid->addLayout(buttons, 5, 0, 1, 2);
    setCentralWidget(central);
    connect(send_, &QPushButton::clicked, this, &NoteWindow::send);
    connect(abort_, &QPushButton::clicked, this, &NoteWindow::abortSend);

    msg_ = new QLabel(this);
    msg_->setObjectName(QStringLiteral("Msg"));
    statusBar()->addWidget(msg_, 1);
    resize(640, 520);
}

void NoteWindow::fill(const ComposedNote& note, const QString& dateText)
{
    setWindowTitle(note.caption);
    to_->setText(note.to);
    cc_->setText(note.cc);
    date_->setText(dateText);
    subject_->setText(note.subject);
    note_->setPlainText(note.body);
    // kind_ decides which date writeDate records after a successful send.
    kind_ = note.kind;
    for (const char* name : {"mnuSpellCheck", "SpellCheck"})
        if (QAction* a = findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(bool(hooks_.spellCheck));
    setStatus(QString());
}

bool NoteWindow::isSending() const
{
    return client_.isRunning();
}

QString NoteWindow::status() const
{
    return msg_->text();
}

void NoteWindow::setStatus(const QString& text)
{
    msg_->setText(text);
    emit statusChanged(text);
}

void NoteWindow::send()
{
    if (client_.isRunning())
        return;
    const QString sender = storedSender();
    // A blank or whitespace-only sender stops the send. The message is shown and the options panel
    // opens modal so the address can be entered.
    if (sender.trimmed().isEmpty()) {
        prompt().message(QLatin1String(MissingSenderText), QLatin1String(MissingInformationCaption),
                         PromptIcon::Warning);
        if (hooks_.openOptions)
            hooks_.openOptions(true);
        return;
    }
    NoteMail mail;
    mail.sender = sender;
    mail.to = to_->text();
    mail.cc = cc_->text();
    mail.subject = subject_->text();
    mail.text = note_->toPlainText();
    // The date text and message id are made fresh for each send, and the id is derived from the
    // sender.
    const SmtpMessage message =
        noteMessage(mail, SmtpClient::dateText(), SmtpClient::newMessageId(sender));
    // All three send commands are disabled and Abort is enabled until onFinished reverses this, on
    // success or on failure.
    send_->setEnabled(false);
    sendAction_->setEnabled(false);
    menuSend_->setEnabled(false);
    abort_->setEnabled(true);
    client_.send(currentMailSettings(), message);
}

void NoteWindow::abortSend()
{
    client_.abort();
}

void NoteWindow::onProgress(SmtpStage stage, int index)
{
    const QString text = noteSendStatus(stage, index);
    // Stages without status text leave the status bar unchanged.
    if (text.isEmpty())
        return;
    // The status is set to empty before the new text, so statusChanged listeners see an empty
    // status between two stages.
    setStatus(QString());
    setStatus(text);
}

void NoteWindow::onFinished(const SmtpResult& result)
{
    send_->setEnabled(true);
    sendAction_->setEnabled(true);
    menuSend_->setEnabled(true);
    abort_->setEnabled(false);
    if (!result.ok()) {
        showStandardError(result.code, QLatin1String(NoteSendErrorSource), noteSendErrorDescription(result));
        emit sendFinished(false);
        return;
    }
    QApplication::beep();
    // The date written is the time the send finished, under the kind that fill() stored.
    if (hooks_.writeDate)
        hooks_.writeDate(kind_, QDateTime::currentDateTime());
    emit sendFinished(true);
}

void NoteWindow::closeEvent(QCloseEvent* event)
{
    // Any send still under way is aborted before the window closes.
    client_.abort();
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && afterClose_) {
        // The action is moved out and cleared before it is called, so it runs at most once.
        const auto run = std::move(afterClose_);
        afterClose_ = nullptr;
        run();
    }
}

NoteWindow* runNoteCommand(NoteKind kind, NoteCommandContext& c)
{
    NoteSettings settings = NoteSettings::current();
    NoteBuyerFields& f = c.fields;
    // Refusals fall into two groups. Field refusals (no e-mail, bad sale price, payment cleared
    // missing) focus the offending field. All other refusals point to the options panel.
    NoteRefusal refusal = checkNote(kind, f, settings);
    const bool fieldRefusal = refusal == NoteRefusal::MissingEmail || refusal == NoteRefusal::BadSalePrice
        || refusal == NoteRefusal::MissingPaymentCleared;
    if (fieldRefusal) {
        prompt().message(noteRefusalText(refusal), QLatin1String(MissingInformationCaption), PromptIcon::Warning);
        if (c.focusField)
            c.focusField(noteRefusalField(refusal));
        return nullptr;
    }
    // Empty shipping and insurance costs on the winning note become a zero amount as currency
    // text, so the composed note shows an amount instead of a blank.
    if (kind == NoteKind::WinningConfirmation) {
        if (f.shippingCost.isEmpty())
            f.shippingCost = currencyText(Money());
        if (f.insuranceCost.isEmpty())
            f.insuranceCost = currencyText(Money());
    }
    if (refusal != NoteRefusal::None) {
        prompt().message(noteRefusalText(refusal), QLatin1String(MissingInformationCaption), PromptIcon::Warning);
        if (c.openOptions)
            c.openOptions(false);
        return nullptr;
    }
    // Only the winning note saves the record first. Its amounts are then shown as currency in
    // c.fields, which the caller sees because the context is passed by reference.
    if (kind == NoteKind::WinningConfirmation) {
        if (c.saveRecord)
            c.saveRecord();
        showAmounts(f);
    }
    const ComposedNote note = composeNote(kind, f, c.item, settings);
    // open() returns nullptr when the mail settings are refused; the message has been shown and
    // nothing more happens.
    NoteWindow* w = NoteWindow::open(c.parent, c.openOptions);
    if (!w)
        return nullptr;
    // The hooks are set on every run, replacing those of an earlier note in the reused window.
    w->hooks().openOptions = c.openOptions;
    w->hooks().writeDate = c.writeDate;
    w->hooks().spellCheck = c.spellCheck;
    w->fill(note, toGeneralDate(QDateTime::currentDateTime()));
    const Qt::WindowModality modality = note.modal ? Qt::ApplicationModal : Qt::NonModal;
    // The composed note decides modality. The window changes only when the wanted modality differs
    // from its current one.
    if (w->windowModality() != modality) {
        const bool shown = w->isVisible();
        if (shown)
            w->hide(); // modality takes effect when shown
        w->setWindowModality(modality);
    }
    // Only the shipped note gets an after-close action. Any other kind clears an action left over
    // from an earlier note.
    w->setAfterClose(kind == NoteKind::ItemShipped ? c.afterShippedClosed : std::function<void()>());
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace gw
