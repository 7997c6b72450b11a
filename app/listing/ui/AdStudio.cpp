/*
 * Ad Studio is one shared dialog, reached through instance(), that edits the themes of a themeset
 * and the listing's message boxes; previewListing builds a listing from its session. The widgets
 * mirror a session: control handlers write into session_.shown or session_.texts and call
 * edited(), and showState() copies the session back into every widget. While it does so, showing_
 * is set, so the signals its writes set off do not mark the session changed. Commands that change
 * the session, such as choosing a theme, uploading or saving, go through run(), which redraws
 * afterwards. Closing or cancelling only hides the dialog, so the instance and its unsaved edits
 * last until destroyInstance().
 */
#include "AdStudio.h"

#include "core/Helpers.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>

namespace gw {

namespace {

// A QPointer clears itself when the dialog is deleted by any means, so exists() turns false and
// the next instance() call builds a new dialog.
QPointer<AdStudio>& theInstance()
{
    static QPointer<AdStudio> instance;
    return instance;
}

// The keys are in slot order, so the index of a key is its slot and slotOfCallerKey is the inverse
// of callerKey.
const char* const CallerKeys[ThemeSlots] = {"ThemeHeading", "ThemeSubheading", "ThemeLongDescription", "ThemePayment",
                                            "ThemeTax", "ThemeNoReserve", "ThemeSeeOther"};

QString cssColor(quint32 bgr)
{
    return QLatin1Char('#') + HtmlColor(bgr);
}

// The message text of a box: slots 1, 3, 4, 5, 6; nullptr for the two samples.
QString* messageText(MessageTexts& t, int slot)
{
    switch (slot) {
    case 1: return &t.subHeading;
    case 3: return &t.paymentOptions;
    case 4: return &t.taxMessage;
    case 5: return &t.reserveMessage;
    case 6: return &t.seeOtherLink;
    default: return nullptr;
    }
}

} // namespace

// The widgets must exist before connectControls looks up buttons by object name. load fills the
// session, and showState then copies it into the widgets while showing_ suppresses the change
// marks that the new connections would otherwise set.
AdStudio::AdStudio(const QString& programDir, QWidget* parent) : QDialog(parent), session_(programDir)
{
    build();
    connectControls();
    session_.load();
    showState();
}

AdStudio::~AdStudio() = default;

// The folder and parent are used only on the call that creates the dialog; later calls return the
// same dialog and ignore the parent.
AdStudio& AdStudio::instance(QWidget* parent)
{
    QPointer<AdStudio>& p = theInstance();
    if (!p)
        p = new AdStudio(values().ProgramDir, parent);
    return *p;
}

bool AdStudio::exists()
{
    return !theInstance().isNull();
}

void AdStudio::destroyInstance()
{
    delete theInstance().data();
}

QString AdStudio::callerKey(int slot)
{
    // Any slot outside 0 to ThemeSlots-1 gives an empty key, for example callerKey(7) or
    // callerKey(-1).
    return slot >= 0 && slot < ThemeSlots ? QString::fromLatin1(CallerKeys[slot]) : QString();
}

int AdStudio::slotOfCallerKey(const QString& key)
{
    for (int i = 0; i < ThemeSlots; ++i)
        if (key == QLatin1String(CallerKeys[i]))
            return i;
    return -1;
}

QString AdStudio::listText(int slot) const
{
    return listText_.at(slot)->toPlainText();
}

void AdStudio::setListText(int slot, const QString& text)
{
    listText_.at(slot)->setPlainText(text);
}

void AdStudio::connectControls()
{
    connect(tabs_, &QTabBar::currentChanged, this, &AdStudio::showTab);
    cmbThemes_->installEventFilter(this);
    // activated is emitted only for the user's choice, not when showState sets the current index.
    connect(cmbThemes_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { run([this, i] { session_.selectTheme(i); }); });

    for (int i = 0; i < ThemeSlots; ++i) {
        // For slots 0 and 2 messageText gives nullptr, so their text is never stored in the
        // session texts.
        connect(listText_[i], &QPlainTextEdit::textChanged, this, [this, i] {
            if (QString* t = messageText(session_.texts, i))
                *t = listText_[i]->toPlainText();
            edited();
        });
        connect(swatch_[i], &QPushButton::clicked, this, [this, i] { chooseSlotColor(i); });
        connect(fontButton_[i], &QPushButton::clicked, this, [this, i] { chooseFont(i); });
    }

    // Pairs each path box with the ThemeValues member it edits, its Find button's object name, and
    // whether the button browses for sound files.
    struct PathBox {
        QLineEdit* box;
        QString ThemeValues::*field;
        const char* find;
        bool sound;
    };
    const PathBox paths[] = {{background_, &ThemeValues::backgroundImage, "cmdFind", false},
                             {sound_, &ThemeValues::soundFile, "cmdFindSound", true},
                             {border_, &ThemeValues::borderImage, "cmdFindBorderImg", false},
                             {title_, &ThemeValues::titleImage, "cmdFindTitleImg", false},
                             {inline_, &ThemeValues::inlineImage, "cmdFindInlineImg", false}};
    for (const PathBox& p : paths) {
        connect(p.box, &QLineEdit::textChanged, this, [this, p](const QString& text) {
            session_.shown.*(p.field) = text;
            edited();
        });
        auto* find = findChild<QPushButton*>(QString::fromLatin1(p.find));
        connect(find, &QPushButton::clicked, this, [this, p] { findFile(p.box, p.sound); });
    }

    const std::pair<QCheckBox*, bool ThemeValues::*> switches[] = {
        {loop_, &ThemeValues::loop},           {borderTop_, &ThemeValues::borderTop},
        {borderBottom_, &ThemeValues::borderBottom}, {titleLeft_, &ThemeValues::titleLeft},
        {titleRight_, &ThemeValues::titleRight}, {inlineOn_, &ThemeValues::inlineOn}};
    for (const auto& [box, field] : switches) {
        // clicked is not emitted by setChecked in showState, so only the user's clicks reach this
        // handler.
        connect(box, &QCheckBox::clicked, this, [this, box = box, field = field] {
            session_.shown.*field = box->isChecked();
            edited();
        });
    }
    connect(tableColor_, &QPushButton::clicked, this, &AdStudio::chooseTableColor);
    connect(cellAlign_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        session_.shown.cellAlignment = t;
        edited();
    });
    connect(borderWidth_, &QSlider::valueChanged, this, [this](int v) {
        session_.shown.borderWidth = v;
        edited();
    });
    connect(findChild<QPushButton*>(QStringLiteral("cmdUploadMedia")), &QPushButton::clicked, this,
            [this] { run([this] { session_.uploadMedia(); }); });
    connect(findChild<QPushButton*>(QStringLiteral("cmdOK")), &QPushButton::clicked, this, [this] {
        run([this] { session_.save(); });
        hide();
    });
    connect(findChild<QPushButton*>(QStringLiteral("cmdApply")), &QPushButton::clicked, this,
            [this] { run([this] { session_.save(); }); });
    // Cancel hides the dialog through reject without undoing anything in the session.
    connect(findChild<QPushButton*>(QStringLiteral("cmdCancel")), &QPushButton::clicked, this, &AdStudio::reject);
}

void AdStudio::edited()
{
    // showing_ is true only while showState runs, so only user edits mark the session changed.
    if (!showing_)
        session_.markChanged();
}

void AdStudio::run(const std::function<void()>& command)
{
    command();
    showState();
}

void AdStudio::showTab(int index)
{
    for (int i = 0; i < 3; ++i)
        frames_[i]->setVisible(i == index);
}

void AdStudio::showState()
{
    showing_ = true;
    const ThemeValues& v = session_.shown;
    {
        // Refilling the list emits index-change signals; the blocker keeps them from reaching any
        // listener.
        const QSignalBlocker block(cmbThemes_);
        cmbThemes_->clear();
        cmbThemes_->addItems(session_.names());
        cmbThemes_->setCurrentIndex(session_.selectedIndex());
    }
    borderWidth_->setValue(v.borderWidth);
    cellAlign_->setCurrentText(v.cellAlignment);
    tableColor_->setStyleSheet(QStringLiteral("background-color: %1;").arg(cssColor(v.tableColor)));
    const std::pair<QLineEdit*, QString> paths[] = {{background_, v.backgroundImage}, {sound_, v.soundFile},
                                                    {border_, v.borderImage},         {title_, v.titleImage},
                                                    {inline_, v.inlineImage}};
    // Only text that differs is set, so a box the user is typing in keeps its cursor.
    for (const auto& [box, text] : paths)
        if (box->text() != text)
            box->setText(text);
    loop_->setChecked(v.loop);
    borderTop_->setChecked(v.borderTop);
    borderBottom_->setChecked(v.borderBottom);
    titleLeft_->setChecked(v.titleLeft);
    titleRight_->setChecked(v.titleRight);
    inlineOn_->setChecked(v.inlineOn);
    for (int i = 0; i < ThemeSlots; ++i) {
        swatch_[i]->setStyleSheet(QStringLiteral("background-color: %1;").arg(cssColor(v.styles[i].color)));
        fontName_[i]->setText(v.styles[i].font);
        fontName_[i]->setCursorPosition(0); // the start of a long name shows
        if (const QString* t = messageText(session_.texts, i); t && listText_[i]->toPlainText() != *t)
            listText_[i]->setPlainText(*t);
    }
    styleBoxes();
    showing_ = false;
}

void AdStudio::styleBoxes()
{
    const ThemeValues& v = session_.shown;
    for (int i = 0; i < ThemeSlots; ++i) {
        const TextStyle& s = v.styles[i];
        QFont f(s.font);
        // QFont ignores a point size of zero or less, so such a size is shown at 1 point.
        f.setPointSizeF(s.size > 0 ? s.size : 1);
        f.setBold(s.bold);
        f.setItalic(s.italic);
        listText_[i]->setFont(f);
        listText_[i]->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; }")
                                        .arg(cssColor(v.tableColor), cssColor(s.color)));
    }
}

void AdStudio::chooseFont(int slot)
{
    TextStyle& s = session_.shown.styles[slot];
    FontChoice initial;
    initial.family = s.font;
    // The dialog is offered a whole number of points: 8.25 becomes 8.0.
    initial.pointSize = double(int(s.size));
    initial.bold = s.bold;
    initial.italic = s.italic;
    initial.color = s.color;
    const auto chosen = prompt().chooseFont(initial);
    if (!chosen)
        return;
    s.font = chosen->family;
    s.size = chosen->pointSize;
    s.bold = chosen->bold;
    s.italic = chosen->italic;
    session_.markChanged();
    showState();
}

void AdStudio::chooseSlotColor(int slot)
{
    const auto c = prompt().chooseColor(session_.shown.styles[slot].color);
    if (!c)
        return;
    session_.shown.styles[slot].color = *c;
    session_.markChanged();
    showState();
}

void AdStudio::chooseTableColor()
{
    const auto c = prompt().chooseColor(session_.shown.tableColor);
    if (!c)
        return;
    session_.shown.tableColor = *c;
    session_.markChanged();
    showState();
}

void AdStudio::findFile(QLineEdit* box, bool sound)
{
    // Each filter is made of description|pattern pairs joined by bars.
    const QString filter =
        sound ? QStringLiteral("Internet Sound Files (*.wav; *.mid; *.au)|*.wav; *.mid; *.au;|All Files (*.*)|*.*")
              : QStringLiteral("Internet Image Files (*.gif; *.jpg; *.jpeg)|*.gif; *.jpg; *.jpeg;|All Files (*.*)|*.*");
    const auto file = prompt().openFile(QString(), QString(), filter);
    // Setting the text sets off the box's textChanged handler, which stores the path in the
    // session and marks it changed.
    if (file)
        box->setText(*file);
}

bool AdStudio::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == cmbThemes_) {
        // Entering the theme list by mouse or keyboard; focus coming back after the question's
        // own box closes is no new entry (answering No would otherwise ask again at once).
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool entered = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                             reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        if (entered && session_.changed())
            run([this] { session_.askToSaveChanges(); });
    } else if (event->type() == QEvent::FocusOut && !showing_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* box = qobject_cast<QLineEdit*>(watched);
        // Losing focus to another window or to a popup is not counted, so opening a file or menu
        // from the box does not clear it.
        if (box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !session_.pathAcceptable(box->text())) {
            // Clearing the box stores an empty path in the session through its textChanged
            // handler.
            box->clear();
            box->setFocus();
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < ThemeSlots; ++i) {
            if (watched == listText_[i]->viewport()) {
                listText_[i]->selectAll();
                if (openEditor)
                    openEditor(callerKey(i), listText_[i]->toPlainText());
                // The event is consumed so the box's own double-click selection does not run;
                // without an openEditor hook the text is only selected.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AdStudio::closeEvent(QCloseEvent* event)
{
    // The close is refused and the dialog only hidden, so the shared instance keeps its state for
    // the next time it is shown.
    event->ignore();
    hide();
}

void AdStudio::reject()
{
    hide();
}

ListingResult previewListing(const ListingItem& item, bool remote, QWidget* parent)
{
    // The preview flag is set before the listing is built.
    listingRunState().preview = true;
    // A dialog created here is left hidden, because neither instance nor the constructor shows it.
    AdStudio& studio = AdStudio::instance(parent);
    const ListingResult r = GenerateListing(studio.session().listingInput(item, remote, false));
    // An empty listing text, as when a blank short description stops it, opens no browser.
    if (!r.text.isEmpty())
        OpenInBrowser(values().programFile(QLatin1String(listing::ListingFile)));
    return r;
}

} // namespace gw
