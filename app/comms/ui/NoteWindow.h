#pragma once
// The note window (frmNote): one e-mail note to a buyer, edited and sent. The send runs on the
// mail client's worker, so the window keeps answering and Abort ends it; the status bar's
// "Msg" panel follows the exchange. One window at a time.

#include "BuyerNotes.h"
#include "SmtpClient.h"

#include <QDateTime>
#include <QMainWindow>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace gw {

struct NoteWindowHooks {
    std::function<void(bool modal)> openOptions; // the options panel
    std::function<void()> spellCheck;            // unset: the command is disabled
    // After a successful send: the kind's date into the end-of-auction field, then saved.
    std::function<void(NoteKind kind, const QDateTime& when)> writeDate;
};

class NoteWindow : public QMainWindow {
    Q_OBJECT
public:
    // The one note window, created on first use. nullptr when the mail settings refuse the
    // load (the message was shown and the options panel opened).
    static NoteWindow* open(QWidget* parent = nullptr, std::function<void(bool modal)> openOptions = {});
    static NoteWindow* current(); // the open window or nullptr

    ~NoteWindow() override;

    NoteWindowHooks& hooks() { return hooks_; }
    // Also enables the spell-check commands when their hook is set.
    void fill(const ComposedNote& note, const QString& dateText);
    void setNoteKind(NoteKind kind) { kind_ = kind; }
    NoteKind noteKind() const { return kind_; }

    // Run once when the window has closed (the shipped note opens the cleanup window).
    void setAfterClose(std::function<void()> run) { afterClose_ = std::move(run); }

    void send();
    void abortSend();
    bool isSending() const;
    QString status() const;

signals:
    void statusChanged(const QString& text);
    void sendFinished(bool sent);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit NoteWindow(QWidget* parent);
    bool load();
    void build();
    void setStatus(const QString& text);
    void onProgress(SmtpStage stage, int index);
    void onFinished(const SmtpResult& result);

    NoteWindowHooks hooks_;
    std::function<void()> afterClose_;
    NoteKind kind_ = NoteKind::WinningConfirmation;
    SmtpClient client_;
    QLineEdit* to_ = nullptr;
    QLineEdit* date_ = nullptr;
    QLineEdit* cc_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QTextEdit* note_ = nullptr;
    QLabel* msg_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* abort_ = nullptr;
    QAction* sendAction_ = nullptr;
    QAction* menuSend_ = nullptr;
};

// One of the four note commands over the end-of-auction window's record: the checks with
// their messages, the composition, and the note window filled and shown (modeless for the
// winning note). The end-of-auction window calls it; so can any other window.
struct NoteCommandContext {
    NoteBuyerFields fields; // in: as shown; out: the winning note's amounts as currency
    NoteItem item;
    std::function<void(const QString& column)> focusField;
    std::function<void()> saveRecord;    // the winning note's save step
    std::function<void(bool modal)> openOptions;
    std::function<void(NoteKind, const QDateTime&)> writeDate;
    std::function<void()> afterShippedClosed; // the cleanup window
    std::function<void()> spellCheck;
    QWidget* parent = nullptr;
};
NoteWindow* runNoteCommand(NoteKind kind, NoteCommandContext& context);

} // namespace gw
