/*
 * Provides the single "Ending an Auction" window, which edits the current item's sale and buyer
 * fields and offers the buyer note and feedback commands. Fields are line edits plus one notes
 * box, kept in fields_ by end-field index. changed_ marks the fields the user edited, and loading_
 * keeps text set by code in the notes box from counting as an edit. The window follows
 * values().CurrentItemId: when it opens or is activated it saves the previous item and loads the
 * new one, and it saves again on close. Note commands receive callbacks that hold a guarded
 * pointer, because the window can close while a note runs.
 */
#include "EndAuctionWindow.h"

#include "CleanupWindow.h"
#include "EndFeedback.h"
#include "MainWindowSpelling.h"
#include "NoteSend.h"
#include "NoteWindow.h"

#include "ItemDatabase.h"
#include "ToolbarIcons.h"
#include "core/DateText.h"
#include "core/Helpers.h"
#include "core/OptionsPanel.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>

namespace gw {

namespace {

// The pointer is cleared when the window, deleted on close, is destroyed, so open() builds a fresh
// one next time.
QPointer<EndAuctionWindow>& theWindow()
{
    static QPointer<EndAuctionWindow> w;
    return w;
}

// The window's own pictures are not drawn; a picture of the same family stands in.
QIcon pictureFor(const char* key)
{
    static const std::map<QString, QString> standIn = {
        {"HighBid", "AutoMail"},      {"NoRes", "AutoMail"},  {"PaymentRecd", "AutoMail"},
        {"Shipped", "Upload"},        {"LeaveFeed", "Remotely"}, {"ViewFeed", "ViewListing"},
        {"Exit", "Exit"},             {"AutoFill", "AddItem"},
    };
    const QIcon own = toolbarIcon(QLatin1String(key));
    if (!own.isNull())
        return own;
    const auto it = standIn.find(QLatin1String(key));
    return it == standIn.end() ? QIcon() : toolbarIcon(it->second);
}

bool isAmount(int index)
{
    // 11, 28 and 29 are the sale price, shipping cost and insurance cost fields, as noteFields
    // shows.
    return index == 11 || index == 28 || index == 29;
}

} // namespace

EndAuctionWindow* EndAuctionWindow::current()
{
    return theWindow().data();
}

EndAuctionWindow* EndAuctionWindow::open(QWidget* parent)
{
    // An existing window is reused. Either way, showCurrentItem switches it to the current item
    // before it is brought to the front.
    EndAuctionWindow* w = theWindow();
    if (!w) {
        w = new EndAuctionWindow(parent);
        theWindow() = w;
    }
    w->showCurrentItem();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

EndAuctionWindow::EndAuctionWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmEndingAuction"));
    setWindowTitle(QStringLiteral("Ending an Auction"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        setWindowFlag(Qt::Window);
    build();
}

EndAuctionWindow::~EndAuctionWindow() = default;

void EndAuctionWindow::build()
{
    auto* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("mnuExit"));
    auto* email = menuBar()->addMenu(QStringLiteral("&Email"));
    auto* feedbackMenu = menuBar()->addMenu(QStringLiteral("Feed&back"));
    QAction* autoFill = menuBar()->addAction(QStringLiteral("AutoFill"));
    autoFill->setObjectName(QStringLiteral("mnuAutoFill"));
    autoFill->setVisible(false);
    autoFill->setEnabled(false);

    struct Cmd {
        const char* menuName;
        const char* menuText;
        const char* key;
        const char* picture;
        const char* tip;
        std::function<void()> run;
    };
    // Each command appears both in a menu and on the toolbar. Both actions go into buyerCommands_,
    // so updateCommands enables or disables the pair together.
    const Cmd notes[] = {
        {"mnuNotifyWinner", "&Notify Winner", "NotifyWinner", "HighBid", "Notify Winner",
         [this] { runNote(NoteKind::WinningConfirmation); }},
        {"mnuPaymentReceived", "&Payment Received", "PaymentReceived", "PaymentRecd", "Payment Received",
         [this] { runNote(NoteKind::PaymentReceived); }},
        {"mnuItemShipped", "&Item Shipped", "ItemShipped", "Shipped", "Item Shipped",
         [this] { runNote(NoteKind::ItemShipped); }},
        {"mnuDidntMakeReserve", "&Didn't Make Reserve", "DidntMakeReserve", "NoRes", "Didn't Make Reserve",
         [this] { runNote(NoteKind::DidntMakeReserve); }},
    };
    const Cmd feedbacks[] = {
        {"mnuFeedbackLeave", "&Leave", "FeedbackLeave", "LeaveFeed", "Leave Feedback", [this] { leaveFeedback(); }},
        {"mnuFeedbackView", "&View", "FeedbackView", "ViewFeed", "View Feedback", [this] { viewFeedback(); }},
    };
    std::map<QString, QAction*> menuActions;
    for (const Cmd& c : notes) {
        QAction* a = email->addAction(QLatin1String(c.menuText), this, c.run);
        a->setObjectName(QLatin1String(c.menuName));
        buyerCommands_.push_back(a);
        menuActions[QLatin1String(c.key)] = a;
    }
    for (const Cmd& c : feedbacks) {
        QAction* a = feedbackMenu->addAction(QLatin1String(c.menuText), this, c.run);
        a->setObjectName(QLatin1String(c.menuName));
        buyerCommands_.push_back(a);
        menuActions[QLatin1String(c.key)] = a;
    }

    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto button = [&](const char* key, const char* picture, const QString& text, const QString& tip,
                      std::function<void()> run) {
        QAction* a = bar->addAction(pictureFor(picture), text);
        a->setObjectName(QLatin1String(key));
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    auto buyerButton = [&](const Cmd& c, const QString& text) {
        buyerCommands_.push_back(button(c.key, c.picture, text, QLatin1String(c.tip), c.run));
    };
    // Toolbar order differs from menu order: Winner, No Reserve, Paid, Shipped.
    buyerButton(notes[0], QStringLiteral("Winner"));
    buyerButton(notes[3], QStringLiteral("No Reserve"));
    buyerButton(notes[1], QStringLiteral("Paid"));
    buyerButton(notes[2], QStringLiteral("Shipped"));
    bar->addSeparator();
    buyerButton(feedbacks[0], QStringLiteral("Leave"));
    buyerButton(feedbacks[1], QStringLiteral("View"));
    bar->addSeparator();
    QAction* fill = button("AutoFill", "AutoFill", QStringLiteral("AutoFill"),
                           QStringLiteral("Automatically fill in the buyer and sale price."), [] {});
    fill->setEnabled(false);
    bar->addSeparator();
    button("Close", "Exit", QStringLiteral("Close"), QStringLiteral("Close"), [this] { close(); });

    setCentralWidget(buildFields());
    // Runs after the fields exist, so the buyer commands start in whatever state the empty buyer
    // field gives them.
    updateCommands();
}

QWidget* EndAuctionWindow::buildFields()
{
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setHorizontalSpacing(8);
    // Column 3 stays empty as a gap of at least 24 px. It separates the left block (label, edit
    // and Now button in columns 0 to 2) from the buyer block, which starts at column 4.
    grid->setColumnMinimumWidth(3, 24);
    // index selects the end field, which supplies the label, data column and length limit. row and
    // col place the label, with the edit one column to its right. now adds a button in the next
    // column that fills in the current date and time.
    auto addLine = [&](int index, int row, int col, bool now) {
        const EndField* f = endField(index);
        auto* l = new QLabel(QLatin1String(f->label), central);
        l->setObjectName(QStringLiteral("lblLabels"));
        auto* e = new QLineEdit(central);
        e->setObjectName(QStringLiteral("txtFields"));
        e->setProperty("Index", index);
        e->setProperty("DataField", QLatin1String(f->column));
        // A limit of zero or less leaves the edit's default maximum length.
        if (f->limit > 0)
            e->setMaxLength(f->limit);
        l->setBuddy(e);
        grid->addWidget(l, row, col);
        grid->addWidget(e, row, col + 1);
        // textEdited fires only for user edits, not for setText, so text set by load or
        // setFieldText never marks a line edit changed here.
        connect(e, &QLineEdit::textEdited, this, [this, index] { changed_[index] = true; });
        if (isAmount(index)) {
            // On leaving an amount field, its text is rewritten in amountShownText's form, but
            // only when that form differs from what was typed.
            connect(e, &QLineEdit::editingFinished, this, [this, e, index] {
                const QString shown = amountShownText(e->text());
                if (shown != e->text())
                    setFieldText(index, shown);
            });
        }
        // Only shipping and insurance get the key filter in eventFilter; the sale price does not.
        if (index == 28 || index == 29)
            e->installEventFilter(this);
        if (now) {
            auto* b = new QPushButton(QStringLiteral("Now"), central);
            b->setObjectName(QStringLiteral("cmdNow%1").arg(index));
            b->setAutoDefault(false);
            b->setMaximumWidth(48);
            connect(b, &QPushButton::clicked, this,
                    [this, index] { setFieldText(index, toGeneralDate(QDateTime::currentDateTime())); });
            grid->addWidget(b, row, col + 2);
        }
        fields_[index] = e;
        return e;
    };
    // Sale on the left, buyer on the right.
    addLine(11, 0, 0, false);
    addLine(14, 1, 0, false);
    addLine(15, 2, 0, true);
    addLine(25, 3, 0, true);
    addLine(26, 4, 0, true);
    addLine(27, 5, 0, false);
    addLine(28, 6, 0, false);
    addLine(29, 7, 0, false);
    addLine(1, 8, 0, false);
    auto* notesLabel = new QLabel(QStringLiteral("Notes:"), central);
    notesLabel->setObjectName(QStringLiteral("lblLabels"));
    auto* notes = new QPlainTextEdit(central);
    notes->setObjectName(QStringLiteral("txtFields"));
    notes->setProperty("Index", 0);
    notes->setProperty("DataField", QStringLiteral("TransNotes"));
    notes->setMinimumHeight(70);
    notesLabel->setBuddy(notes);
    // Unlike textEdited, textChanged also fires for setPlainText, so loading_ keeps loaded or
    // programmatic notes from counting as a user change.
    connect(notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            changed_[0] = true;
    });
    fields_[0] = notes;
    grid->addWidget(notesLabel, 9, 0, Qt::AlignTop);
    grid->addWidget(notes, 9, 1, 2, 2);

    QLineEdit* mail = addLine(16, 0, 4, false);
    addLine(17, 1, 4, false);
    addLine(18, 2, 4, false);
    addLine(19, 3, 4, false);
    addLine(20, 4, 4, false);
    addLine(21, 5, 4, false);
    addLine(22, 6, 4, false);
    addLine(23, 7, 4, false);
    addLine(24, 8, 4, false);
    // Any text change in the buyer e-mail edit updates the commands, including text set during
    // load.
    connect(mail, &QLineEdit::textChanged, this, &EndAuctionWindow::updateCommands);
    feedback_ = new QCheckBox(QStringLiteral("Feedback Complete?"), central);
    feedback_->setObjectName(QStringLiteral("chkFeedbackComplete"));
    connect(feedback_, &QCheckBox::clicked, this, [this] { feedbackChanged_ = true; });
    grid->addWidget(feedback_, 9, 5, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(10, 1);
    resize(720, 420);
    return central;
}

QWidget* EndAuctionWindow::field(int index) const
{
    const auto it = fields_.find(index);
    return it == fields_.end() ? nullptr : it->second;
}

QString EndAuctionWindow::fieldText(int index) const
{
    QWidget* w = field(index);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    return QString();
}

void EndAuctionWindow::setFieldText(int index, const QString& text, bool changed)
{
    // The previous value is restored rather than reset to false. When load has already set
    // loading_, it therefore stays true after each nested call.
    const bool was = loading_;
    loading_ = true;
    QWidget* w = field(index);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    loading_ = was;
    if (changed)
        changed_[index] = true;
}

void EndAuctionWindow::updateCommands()
{
    const bool on = buyerCommandsEnabled(fieldText(BuyerEmailIndex));
    for (QAction* a : buyerCommands_)
        a->setEnabled(on);
}

void EndAuctionWindow::load(qint64 id)
{
    id_ = id;
    Database* db = values().ItemDatabase;
    std::optional<EndFields> f;
    bool feedbackDone = false;
    // With no database or an id of 0 or less, every field is cleared and feedback is unchecked. A
    // database error also leaves the fields empty after its message.
    if (db && id > 0) {
        try {
            f = loadEndFields(*db, id);
            feedbackDone = loadFeedbackComplete(*db, id);
        } catch (const DbException& e) {
            showStandardError(e.error().number, e.error().source, e.error().description);
        }
    }
    loading_ = true;
    for (const EndField& ef : endAuctionFields())
        setFieldText(ef.index, f ? f->at(ef.index).text : QString(), false);
    feedback_->setChecked(feedbackDone);
    loading_ = false;
    // Right after a load nothing counts as changed, so a later save writes only fields the user
    // touches.
    changed_.clear();
    feedbackChanged_ = false;
    updateCommands();
}

void EndAuctionWindow::showCurrentItem()
{
    const qint64 wanted = values().CurrentItemId;
    // For the same id nothing is reloaded, so unsaved edits survive reactivation. The previous
    // item is saved only if it was a real item (id above 0).
    if (wanted != id_) {
        if (id_ > 0)
            save();
        load(wanted);
    }
    // Amounts are reformatted on every call, even when the item did not change.
    showAmountsAsCurrency();
}

void EndAuctionWindow::showAmountsAsCurrency()
{
    for (int i : AmountIndexes) {
        const QString t = fieldText(i);
        if (const auto m = fieldAmount(t); m && currencyText(*m) != t)
            setFieldText(i, currencyText(*m), changed_[i]);
    }
}

bool EndAuctionWindow::save()
{
    Database* db = values().ItemDatabase;
    // With no database or no item, nothing is written and the result is false.
    if (!db || id_ <= 0)
        return false;
    EndFields f;
    for (const EndField& ef : endAuctionFields())
        f[ef.index] = EndFieldState{fieldText(ef.index), changed_[ef.index]};
    const SaveResult r = saveEndFields(*db, id_, f,
                                       feedbackChanged_ ? std::optional<bool>(feedback_->isChecked()) : std::nullopt);
    // The texts and changed flags are read back from f as they stand after saveEndFields.
    // Rewritten texts are shown without being marked edited, and each field keeps the changed flag
    // f holds.
    for (const EndField& ef : endAuctionFields())
        if (f[ef.index].text != fieldText(ef.index))
            setFieldText(ef.index, f[ef.index].text, false);
    for (const auto& [index, state] : f)
        changed_[index] = state.changed;
    // feedbackChanged_ is cleared only on full success, so after a failed save the feedback state
    // is offered again next time.
    if (r.ok())
        feedbackChanged_ = false;
    for (const SaveFailure& failure : r.failures) {
        // A failure flagged as an incorrect value gets a plain message; all other failures use the
        // standard error display.
        if (failure.incorrectValue())
            prompt().message(failure.message());
        else
            showStandardError(failure.number, failure.source, failure.description);
    }
    return r.ok();
}

NoteBuyerFields EndAuctionWindow::noteFields() const
{
    NoteBuyerFields n;
    n.buyerEmail = fieldText(16);
    n.buyerName = fieldText(17);
    n.buyerStreet1 = fieldText(18);
    n.buyerStreet2 = fieldText(19);
    n.buyerStreet3 = fieldText(20);
    n.buyerCity = fieldText(21);
    n.buyerState = fieldText(22);
    n.buyerZip = fieldText(23);
    n.salePrice = fieldText(11);
    n.shippingCost = fieldText(28);
    n.insuranceCost = fieldText(29);
    n.datePaymentClrd = fieldText(26);
    return n;
}

void EndAuctionWindow::runNote(NoteKind kind)
{
    // The id is captured now. The callbacks check self, because the window can be closed while the
    // note command runs.
    QPointer<EndAuctionWindow> self(this);
    const qint64 id = id_;
    NoteCommandContext c;
    c.fields = noteFields();
    c.item.ebayId = values().CurrentEbayId;
    c.item.shortDescription = values().CurrentShortDescription;
    c.parent = this;
    c.openOptions = [](bool modal) {
        openOptionsPanel(modal ? OptionsTab::Email : OptionsTab::Connections, modal);
    };
    c.focusField = [self](const QString& column) {
        if (!self)
            return;
        if (const EndField* f = endFieldByColumn(column))
            if (QWidget* w = self->field(f->index))
                w->setFocus();
    };
    c.saveRecord = [self] {
        if (!self)
            return;
        // Empty shipping and insurance fields become a zero amount in currency form before the
        // record is saved.
        for (int i : {28, 29})
            if (self->fieldText(i).isEmpty())
                self->setFieldText(i, currencyText(Money()));
        self->save();
        self->showAmountsAsCurrency();
    };
    c.writeDate = [self, id](NoteKind k, const QDateTime& when) {
        // If the window still shows the same item, the date goes into its field and is saved with
        // the rest. If the user has moved to another item, or the window is gone, the date is
        // written straight to the database for the captured id.
        if (self && self->id_ == id) {
            self->setFieldText(endFieldByColumn(noteDateColumn(k))->index, toGeneralDate(when));
            self->save();
            return;
        }
        if (Database* db = values().ItemDatabase) {
            try {
                writeNoteDate(*db, id, k, when);
            } catch (const DbException& e) {
                showStandardError(e.error().number, e.error().source, e.error().description);
            }
        }
    };
    c.spellCheck = noteSpellCheckCommand();
    QWidget* owner = parentWidget();
    // The owner is captured by value, so the clean-up window can still open on it after this
    // window has closed.
    c.afterShippedClosed = [owner] { CleanupWindow::open(owner, false); };
    runNoteCommand(kind, c);
    if (self && kind == NoteKind::WinningConfirmation)
        for (int i : {28, 29})
            if (self->fieldText(i).isEmpty())
                self->setFieldText(i, currencyText(Money()));
}

void EndAuctionWindow::viewFeedback()
{
    OpenInBrowser(viewFeedbackAddress(values().EbayViewFeedback, fieldText(BuyerEmailIndex)));
}

bool EndAuctionWindow::leaveFeedback(const QString& buyerId)
{
    // An empty buyerId falls back to the buyer field's text.
    const QString buyer = buyerId.isEmpty() ? fieldText(BuyerEmailIndex) : buyerId;
    const LeaveFeedbackResult r =
        gw::leaveFeedback(FeedbackValues::current(buyer), values().EbayLeaveFeedback, values().ProgramDir);
    // If nothing was written, the check box is left alone. Otherwise feedbackChanged_ makes the
    // next save store the checked state.
    if (!r.written)
        return false;
    feedback_->setChecked(true);
    feedbackChanged_ = true;
    return true;
}

void EndAuctionWindow::closeEvent(QCloseEvent* event)
{
    // The result of save is ignored, so the window closes even when the save fails.
    save();
    QMainWindow::closeEvent(event);
}

void EndAuctionWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Reactivating the window picks up any item the main window selected in the meantime.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showCurrentItem();
}

bool EndAuctionWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        // Only a single printable character or a backspace is checked; keys with empty text, such
        // as arrows, pass through, and so do Ctrl or Alt combinations. A rejected character beeps
        // and is swallowed.
        const bool typed = t.size() == 1 && (t[0].isPrint() || t[0] == u'\b');
        if (typed && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !amountKeyAccepted(t[0])) {
            QApplication::beep();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace gw
