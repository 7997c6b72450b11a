/*
 * Runs the program's options dialog as one shared window that is reused while open and can be
 * shown modeless or modal on a chosen page. load fills the choice lists and reads stored options
 * into state_, and toWidgets copies that state onto the controls. fromWidgets copies the controls
 * back, and apply passes state_ to options::applyOptions; two flags skip state_ and go straight to
 * settings. eventFilter tidies a field when it loses focus and filters keys in the numeric and
 * money fields. The mail and FTP tests both apply the screen first, then connect and report the
 * outcome through prompt().
 */
#include "OptionsWindow.h"

#include "FtpClient.h"
#include "FtpTransfer.h"
#include "ItemsWindow.h"
#include "OptionLists.h"
#include "OptionRules.h"
#include "OptionsMailTest.h"

#include "MailSettings.h"
#include "SmtpClient.h"

#include "core/OptionsPanel.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace gw {

namespace {

// A function-local static holds the single panel. QPointer turns null when the window is deleted
// on close, so current() and showPanel then see no panel and a new one is built.
QPointer<OptionsWindow>& panel()
{
    static QPointer<OptionsWindow> p;
    return p;
}

// Sets the wait cursor for one scope and restores it on every exit, exceptions included. Copying
// is disabled because a copy would restore the cursor a second time for a single set.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void setChecked(QAbstractButton* b, bool on)
{
    b->setChecked(on);
}

// A key that inserts text (not Backspace, Delete, arrows or shortcuts).
bool typesText(const QKeyEvent* k)
{
    // A Ctrl, Alt or Meta combination counts as a shortcut even when it carries text.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = k->text();
    // An empty text, such as from Shift alone, or a control character, such as from Backspace,
    // does not count as typing.
    return !t.isEmpty() && t.at(0).isPrint();
}

} // namespace

OptionsWindow::OptionsWindow(QWidget* parent) : QDialog(parent)
{
    // Closing deletes the window, which also clears the pointer in panel().
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
}

OptionsWindow::~OptionsWindow() = default;

OptionsWindow* OptionsWindow::current()
{
    return panel().data();
}

// Only a newly built window calls load(), so an open panel keeps its unsaved edits. The tab value
// is cast to the 1-based page number that selectTab expects. In modal mode exec() blocks and the
// window is gone on return, so the caller gets null and must not keep a pointer.
OptionsWindow* OptionsWindow::showPanel(QWidget* parent, std::optional<OptionsTab> tab, bool modal)
{
    OptionsWindow* w = panel().data();
    if (!w) {
        w = new OptionsWindow(parent);
        panel() = w;
        w->load();
    }
    if (tab)
        w->selectTab(static_cast<int>(*tab));
    if (modal) {
        if (w->isVisible())
            w->hide(); // a shown window does not become modal
        w->exec();
        return nullptr; // closed (and deleted) by now
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// Refills the four choice lists and sets each to no selection before toWidgets picks the stored
// indexes. Region and country signals are blocked during the refill and reset, so their change
// handlers do not run on a half-filled list.
void OptionsWindow::load()
{
    WaitCursor wait;
    region_->blockSignals(true);
    country_->blockSignals(true);
    region_->clear();
    for (const auto& r : options::Regions)
        region_->addItem(QString::fromLatin1(r.text));
    country_->clear();
    for (const char* c : options::Countries)
        country_->addItem(QString::fromLatin1(c));
    auctionLength_->clear();
    for (const char* a : options::AuctionLengths)
        auctionLength_->addItem(QString::fromLatin1(a));
    imageLocation_->clear();
    for (const char* l : options::ImageLocations)
        imageLocation_->addItem(QString::fromLatin1(l));
    region_->setCurrentIndex(-1);
    country_->setCurrentIndex(-1);
    auctionLength_->setCurrentIndex(-1);
    imageLocation_->setCurrentIndex(-1);
    region_->blockSignals(false);
    country_->blockSignals(false);

    // loadOptions fills state_, and toWidgets then shows it on the controls.
    options::loadOptions(state_);
    toWidgets();
    // Only page 1 is left visible. currentFrame is set to 1 so that a later selectTab(1) returns
    // early.
    for (int n = 1; n <= 10; ++n)
        frames_->widget(n - 1)->setVisible(n == 1);
    frames_->setCurrentIndex(0);
    strip_->blockSignals(true);
    strip_->setCurrentRow(0);
    strip_->blockSignals(false);
    state_.currentFrame = 1;
}

QWidget* OptionsWindow::frame(int n) const
{
    // Page numbers are 1-based: frame(10) gives widget 9, and frame(0) or frame(11) gives null.
    return n >= 1 && n <= 10 ? frames_->widget(n - 1) : nullptr;
}

// Out-of-range page numbers are ignored. The strip row is changed with its signals blocked, so its
// change signal cannot call back in here.
void OptionsWindow::selectTab(int n)
{
    if (n < 1 || n > 10)
        return;
    if (strip_->currentRow() != n - 1) {
        strip_->blockSignals(true);
        strip_->setCurrentRow(n - 1);
        strip_->blockSignals(false);
    }
    if (n == state_.currentFrame)
        return;
    frames_->setCurrentIndex(n - 1);
    state_.currentFrame = n;
}

void OptionsWindow::toWidgets()
{
    const options::OptionsState& s = state_;
    ftpUserid_->setText(s.ftpUserid);
    ftpPassword_->setText(s.ftpPassword);
    remoteHost_->setText(s.remoteHost);
    remotePort_->setText(s.remotePort);
    imageLoc_->setText(s.imageLoc);
    auctionDir_->setText(s.auctionDir);
    setPair(uploadRelative_, uploadAbsolute_, s.uploadRelative, s.uploadAbsolute);
    setChecked(passive_, s.passive);
    // These two options are read from settings, not from state_. A missing FTPSecure value counts
    // as 0, which is off, and a missing UnderlineMisspelt flag counts as on.
    ftpSecure_->setChecked(readWhole(keys::FTPSecure).value_or(0) == 1);
    underlineMisspelt_->setChecked(readFlag(keys::UnderlineMisspelt).value_or(true));
    smtpHost_->setText(s.smtpHost);
    smtpPort_->setText(s.smtpPort);
    smtpSecurity_->setCurrentIndex(s.smtpSecurityIndex);
    smtpUserid_->setText(s.smtpUserid);
    smtpPassword_->setText(s.smtpPassword);
    smtpTimeout_->setText(s.smtpTimeout);

    sendFrom_->setText(s.sendFrom);
    cc_->setText(s.defaultCC);
    payMsg_->setPlainText(s.payMsg);
    for (std::size_t i = 0; i < 4; ++i)
        sendAddress_[i]->setText(s.sendAddress[i]);
    recdMsg_->setPlainText(s.recdMsg);
    closing_->setText(s.closing);
    signature_->setText(s.signature);

    homePage_->setText(s.homePage);
    ebayStart_->setText(s.ebayStartPage);
    leaveFeedback_->setText(s.ebayLeaveFeedback);
    viewFeedback_->setText(s.ebayViewFeedback);
    sellerReport_->setText(s.ebaySellerReport);
    listing_->setText(s.ebayListing);
    for (std::size_t i = 0; i < 10; ++i) {
        linkName_[i]->setText(s.linkName[i]);
        linkUrl_[i]->setText(s.linkUrl[i]);
    }

    userEmail_->setText(s.userEmail);
    ebayPassword_->setText(s.ebayPassword);
    location_->setText(s.location);
    region_->setCurrentIndex(s.regionIndex);
    country_->setCurrentIndex(s.countryIndex);
    {
        const QSignalBlocker keep(feedback_); // a longer stored text is shown whole, not cut
        feedback_->setPlainText(s.feedback);
    }
    picImageUrl_->setText(s.picImageUrl);

    setChecked(proxy_, s.useProxy);
    setProxyShown(s.useProxy);
    proxyServer_->setText(s.proxyServer);
    proxyPort_->setText(s.proxyPort);

    for (std::size_t i = 0; i < 9; ++i)
        setChecked(payment_[i], s.payment[i]);
    for (std::size_t i = 0; i < 4; ++i)
        setChecked(shipping_[i], s.shipping[i]);
    for (std::size_t i = 0; i < 9; ++i)
        setChecked(otherCountries_[i], s.otherCountry[i]);
    // setDestination also stores the value in state_ and updates which other-country boxes are
    // enabled.
    setDestination(s.destination);

    reserveBid_->setText(s.reserveBid);
    minimumBid_->setText(s.minimumBid);
    auctionLength_->setCurrentIndex(s.auctionLengthIndex);
    imageLocation_->setCurrentIndex(s.imageLocationIndex);
    setChecked(defaultCounters_, s.defaultCounters);

    honestyEmail_->setText(s.honestyEmail);
    honestyPass_->setText(s.honestyPass);
    honestyDays_->setText(s.honestyDays);

    setChecked(yesPast_, s.showPast);
    pastDays_->setText(s.pastDays);
    setPair(afEvery_, afOnce_, s.retrieveEveryTime, s.retrieveOnce);
    setPair(newCat_, oldCat_, s.newCat, s.oldCat);
    // Moves the cursor to the start of each field so a long path or address shows its beginning.
    for (QLineEdit* e : {ftpUserid_, imageLoc_, homePage_, ebayStart_, leaveFeedback_, viewFeedback_,
                         sellerReport_, listing_})
        e->setCursorPosition(0);
}

void OptionsWindow::fromWidgets()
{
    // The inverse of toWidgets, except that region, country and destination are not read here. The
    // FTP-secure and misspelling flags are never part of state_; apply writes them.
    options::OptionsState& s = state_;
    s.ftpUserid = ftpUserid_->text();
    s.ftpPassword = ftpPassword_->text();
    s.remoteHost = remoteHost_->text();
    s.remotePort = remotePort_->text();
    s.imageLoc = imageLoc_->text();
    s.auctionDir = auctionDir_->text();
    s.uploadRelative = uploadRelative_->isChecked();
    s.uploadAbsolute = uploadAbsolute_->isChecked();
    s.passive = passive_->isChecked();
    s.smtpHost = smtpHost_->text();
    s.smtpPort = smtpPort_->text();
    s.smtpSecurityIndex = smtpSecurity_->currentIndex();
    s.smtpUserid = smtpUserid_->text();
    s.smtpPassword = smtpPassword_->text();
    s.smtpTimeout = smtpTimeout_->text();

    s.sendFrom = sendFrom_->text();
    s.defaultCC = cc_->text();
    s.payMsg = payMsg_->toPlainText();
    for (std::size_t i = 0; i < 4; ++i)
        s.sendAddress[i] = sendAddress_[i]->text();
    s.recdMsg = recdMsg_->toPlainText();
    s.closing = closing_->text();
    s.signature = signature_->text();

    s.homePage = homePage_->text();
    s.ebayStartPage = ebayStart_->text();
    s.ebayLeaveFeedback = leaveFeedback_->text();
    s.ebayViewFeedback = viewFeedback_->text();
    s.ebaySellerReport = sellerReport_->text();
    s.ebayListing = listing_->text();
    for (std::size_t i = 0; i < 10; ++i) {
        s.linkName[i] = linkName_[i]->text();
        s.linkUrl[i] = linkUrl_[i]->text();
    }

    s.userEmail = userEmail_->text();
    s.ebayPassword = ebayPassword_->text();
    s.location = location_->text();
    s.feedback = feedback_->toPlainText();
    s.picImageUrl = picImageUrl_->text();

    s.useProxy = proxy_->isChecked();
    s.proxyServer = proxyServer_->text();
    s.proxyPort = proxyPort_->text();

    for (std::size_t i = 0; i < 9; ++i)
        s.payment[i] = payment_[i]->isChecked();
    for (std::size_t i = 0; i < 4; ++i)
        s.shipping[i] = shipping_[i]->isChecked();
    for (std::size_t i = 0; i < 9; ++i)
        s.otherCountry[i] = otherCountries_[i]->isChecked();

    s.reserveBid = reserveBid_->text();
    s.minimumBid = minimumBid_->text();
    s.defaultCounters = defaultCounters_->isChecked();

    s.honestyEmail = honestyEmail_->text();
    s.honestyPass = honestyPass_->text();
    s.honestyDays = honestyDays_->text();

    s.pastDays = pastDays_->text();
    s.retrieveEveryTime = afEvery_->isChecked();
    s.retrieveOnce = afOnce_->isChecked();
    s.newCat = newCat_->isChecked();
    s.oldCat = oldCat_->isChecked();
    // The list choices and the destination are kept in the state as they change.
    s.auctionLengthIndex = auctionLength_->currentIndex();
    s.imageLocationIndex = imageLocation_->currentIndex();
}

void OptionsWindow::setPair(QRadioButton* first, QRadioButton* second, bool firstOn, bool secondOn)
{
    // Neither may be chosen (a value that failed to load); an exclusive group would refuse.
    QButtonGroup* g = first->group();
    // first->group() is null when the buttons are not in a group, and then no exclusivity is
    // changed.
    if (g)
        g->setExclusive(false);
    first->setChecked(firstOn);
    // When both flags are set the first button wins: (true, true) checks first and unchecks
    // second.
    second->setChecked(secondOn && !firstOn);
    if (g)
        g->setExclusive(true);
}

void OptionsWindow::setProxyShown(bool on)
{
    // Each label is shown or hidden together with its field.
    for (QWidget* w : std::initializer_list<QWidget*>{proxyServerLabel_, proxyServer_, proxyPortLabel_, proxyPort_})
        w->setVisible(on);
}

void OptionsWindow::setDestination(options::Destination d)
{
    // state_ is updated before the loop below, so otherCountriesEnabled() reflects the new
    // destination.
    state_.destination = d;
    QButtonGroup* g = homeCountry_->group();
    // Exclusivity is lifted so that a value matching none of the three buttons can leave all of
    // them unchecked.
    g->setExclusive(false);
    homeCountry_->setChecked(d == options::Destination::HomeCountryOnly);
    internationally_->setChecked(d == options::Destination::Internationally);
    homeAndOthers_->setChecked(d == options::Destination::HomeCountryPlus);
    g->setExclusive(true);
    for (QCheckBox* c : otherCountries_)
        c->setEnabled(state_.otherCountriesEnabled());
}

void OptionsWindow::leaveField(QObject* field)
{
    using namespace options;
    // Only line edits are tidied; any other widget is ignored.
    auto* e = qobject_cast<QLineEdit*>(field);
    if (!e)
        return;
    // Each listed field is rewritten through its options helper. The SMTP timeout is parsed to a
    // number of seconds and then written back as digits.
    if (e == imageLoc_)
        e->setText(imageLocOnLeave(e->text()));
    else if (e == auctionDir_)
        e->setText(auctionDirOnLeave(e->text()));
    else if (e == honestyDays_)
        e->setText(honestyDaysOnLeave(e->text()));
    else if (e == pastDays_)
        e->setText(pastDaysOnLeave(e->text()));
    else if (e == reserveBid_ || e == minimumBid_)
        e->setText(moneyOnLeave(e->text()));
    else if (e == smtpTimeout_)
        e->setText(QString::number(smtpTimeoutSeconds(e->text())));
    // The same fields as at the end of toWidgets go back to showing the start of their text.
    if (e == ftpUserid_ || e == imageLoc_ || e == homePage_ || e == ebayStart_ || e == leaveFeedback_
        || e == viewFeedback_ || e == sellerReport_ || e == listing_)
        e->setCursorPosition(0);
}

bool OptionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Focus loss is never consumed; the field is tidied and the event goes on.
    if (event->type() == QEvent::FocusOut) {
        leaveField(watched);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* k = static_cast<QKeyEvent*>(event);
    // Keys that do not type text, such as arrows, Backspace or shortcuts, are always let through.
    if (!typesText(k))
        return false;
    const QChar c = k->text().at(0);
    if (watched == ftpUserid_ && options::warnsInUserid(c)) {
        prompt().message(options::useridWarningText(), QString::fromLatin1(options::UseridWarningCaption),
                         PromptIcon::Warning, PromptButtons::Ok);
        return false; // the character is still typed
    }
    const bool digitsOnly =
        watched == honestyDays_ || watched == pastDays_ || watched == proxyPort_ || watched == smtpTimeout_;
    const bool money = watched == reserveBid_ || watched == minimumBid_;
    // A rejected key beeps and is consumed. For example, typing 'a' in pastDays_ leaves the text
    // unchanged.
    if ((digitsOnly && !options::isDigitKey(c)) || (money && !options::isMoneyKey(c))) {
        QApplication::beep();
        return true;
    }
    return false;
}

void OptionsWindow::apply()
{
    // OK by the Enter key leaves the focused field without a focus change.
    leaveField(focusWidget());
    // Screen values go into state_ before options::applyOptions receives it.
    fromWidgets();
    options::applyOptions(state_);
    writeSetting(keys::FTPSecure, ftpSecure_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    writeFlag(keys::UnderlineMisspelt, underlineMisspelt_->isChecked());
    // The six web address fields are reloaded from state_ after applyOptions, so they show
    // whatever it left in state_.
    for (auto [edit, text] : {std::pair{homePage_, &state_.homePage}, {ebayStart_, &state_.ebayStartPage},
                              {leaveFeedback_, &state_.ebayLeaveFeedback}, {viewFeedback_, &state_.ebayViewFeedback},
                              {sellerReport_, &state_.ebaySellerReport}, {listing_, &state_.ebayListing}})
        edit->setText(*text);
    // The field shows the honesty-days text in the form that honestyDaysStored gives back.
    honestyDays_->setText(options::honestyDaysStored(honestyDays_->text()));
}

void OptionsWindow::ok()
{
    // Runs before apply, so it sees state_ as last loaded or applied, not the edits still on
    // screen.
    options::removeStaleForms(state_, values().ProgramDir);
    apply();
    accept();
}

void OptionsWindow::testMail()
{
    // testing_ blocks a second test while the first one is running.
    if (testing_)
        return;
    options::MailTestReport report;
    {
        // Window events run during the test; the panel must not close under it.
        testing_ = true;
        // Disabling the window stops edits during the test, and closeEvent refuses to close while
        // testing_ is set.
        setEnabled(false);
        WaitCursor wait;
        apply(); // the test always uses what is on screen
        SmtpClient client;
        // currentMailSettings is read after apply, so the test uses the values just applied.
        report = options::testMailConnection(client, currentMailSettings());
        setEnabled(true);
        testing_ = false;
    }
    // The message is shown after the block ends, so the normal cursor is back and the window is
    // enabled again.
    prompt().message(report.text, report.caption, report.icon, PromptButtons::Ok);
}

void OptionsWindow::closeEvent(QCloseEvent* event)
{
    // An ignored close event leaves the window open until the mail test ends.
    if (testing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void OptionsWindow::testFtp()
{
    // code and host are declared outside the block so the result can be reported after the wait
    // cursor is gone.
    int code = 0;
    QString host;
    {
        WaitCursor wait;
        apply(); // the test always stores what is on screen
        const FtpSettings settings = ftpSettingsFromProgram();
        host = settings.host;
        FtpClient client;
        // The client is disconnected whatever code the connection attempt returned.
        code = client.connectToHost(settings);
        client.disconnectFromHost();
    }
    // Only ftpcode::Ok counts as success; any other code is turned into a warning by
    // ftpErrorMessage.
    if (code == ftpcode::Ok)
        prompt().message(QStringLiteral("The attempt to connect to ") + host + QStringLiteral(" was successful."));
    else
        prompt().message(ftpErrorMessage(code), QString::fromLatin1(FtpErrorCaption), PromptIcon::Warning,
                         PromptButtons::Ok);
}

void OptionsWindow::showHostDirHelp()
{
    prompt().message(options::hostDirHelpText(), QString::fromLatin1(options::HostDirHelpCaption),
                     PromptIcon::Information, PromptButtons::Ok);
}

void OptionsWindow::showWebRootHelp()
{
    prompt().message(options::webRootHelpText(), QString::fromLatin1(options::WebRootHelpCaption),
                     PromptIcon::Information, PromptButtons::Ok);
}

void OptionsWindow::openPageLocations()
{
    // Builds the page address from the program's stored home page and opens it in the browser.
    prompt().openInBrowser(options::pageLocationsAddress(values().HomePage));
}

void connectOptionsCommands(ItemsWindow& window)
{
    // If the items window is destroyed, the QPointer turns null and a later panel is created with
    // no parent.
    QPointer<ItemsWindow> parent(&window);
    // The options hook opens the panel modeless with no tab argument.
    window.hooks().options = [parent] { OptionsWindow::showPanel(parent.data()); };
    // Registers an opener that other code can call with a chosen tab and modal flag.
    setOptionsPanelOpener([parent](OptionsTab tab, bool modal) {
        OptionsWindow::showPanel(parent.data(), tab, modal);
    });
}

} // namespace gw
