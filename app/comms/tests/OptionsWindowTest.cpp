// The Options panel as a window: its controls found by name, loading, tab switching, the
// field rules under real key and focus events, OK / Cancel, and opening from the main window.

#include "OptionRules.h"
#include "OptionsWindow.h"

#include "ItemBrowser.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"
#include "OptionsPeer.h"
#include "ScriptedPrompt.h"

#include "SmtpCodes.h"

#include "core/OptionsPanel.h"
#include "core/ProgramValues.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace gw::test {
namespace {

// Fixture for the window. SetUp resets the program values and points ProgramDir at a temporary
// directory, where the kept Start.htm and Leave.htm forms are looked for.
class OptionsWindowTest : public PromptTest {
protected:
    void SetUp() override
    {
        values() = ProgramValues();
        values().ProgramDir = dir.path();
    }
    // Deleting the open panel and clearing the opener means each test starts with no panel and
    // hasOptionsPanelOpener() false.
    void TearDown() override
    {
        if (OptionsWindow* w = OptionsWindow::current())
            delete w;
        setOptionsPanelOpener(nullptr);
    }
    // Opens the panel with no parent. A given tab selects the frame shown first.
    OptionsWindow* open(std::optional<OptionsTab> tab = std::nullopt)
    {
        OptionsWindow* w = OptionsWindow::showPanel(nullptr, tab);
        EXPECT_TRUE(w);
        return w;
    }
    // Controls that form an array share one object name and carry an "Index" property. An index of
    // -1 takes the first match by name. When nothing matches, the helper records a non-fatal
    // failure and returns nullptr.
    template <typename T>
    T* child(QWidget* w, const char* name, int index = -1)
    {
        for (T* c : w->findChildren<T*>(QLatin1String(name))) {
            if (index < 0 || c->property("Index").toInt() == index)
                return c;
        }
        ADD_FAILURE() << "no " << name << " " << index;
        return nullptr;
    }
    QString stored(const char* key)
    {
        return settingsFile.store().read(QStringLiteral("Gavelwise"), QStringLiteral("Options"),
                                         QString::fromLatin1(key), QStringLiteral("<absent>"));
    }
    // Sends a FocusOut straight to the widget, so a field's on-leave rule runs without a real
    // focus change or a shown window.
    static void leave(QWidget* w)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(w, &out);
    }

    QTemporaryDir dir;
};

TEST_F(OptionsWindowTest, EveryControlByNameWithFreshDefaults)
{
    OptionsWindow* w = open();
    EXPECT_EQ(w->objectName(), QStringLiteral("frmOptions"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Options"));
    const char* edits[] = {
        "txtFTPUserid", "txtFTPPassword", "txtRemoteHost", "txtRemotePort", "txtImageLoc", "txtAuctionDir",
        "txtRemoteSMTPHost", "txtRemoteSMTPPort", "txtSendFrom", "txtCC", "txtClosing", "txtSignature",
        "txtHomePage", "txtEbayStartPage", "txteBayLeaveFeedback", "txteBayViewFeedback", "txteBaySellerReport",
        "txteBayListing", "txtUserEmail", "txteBayPassword", "txtLocation", "txtPICImageURL", "txtProxyServer",
        "txtProxyPort", "txtReserveBid", "txtMinimumBid", "txtHonestyEmail", "txtHonestyPass", "txtHonestyDays",
        "txtPastDays",
    };
    for (const char* name : edits)
        EXPECT_TRUE(w->findChild<QLineEdit*>(QLatin1String(name))) << name;
    for (const char* name : {"txtPayMsg", "txtRecdMsg", "txtFeedback"})
        EXPECT_TRUE(w->findChild<QPlainTextEdit*>(QLatin1String(name))) << name;
    for (const char* name : {"optUploadRelative", "optUploadAbsolute", "optHomeCountry", "optInternationally",
                             "optHomeAndOthers", "optYesPast", "optAFEvery", "optAFOnce", "optNewCat", "optOldCat"})
        EXPECT_TRUE(w->findChild<QRadioButton*>(QLatin1String(name))) << name;
    for (const char* name : {"cmdOk", "cmdCancel", "cmdApply", "cmdTestFTP", "cmdTestMail", "cmdHelpWRL", "cmdHelpHUL"})
        EXPECT_TRUE(w->findChild<QPushButton*>(QLatin1String(name))) << name;
    // Arrays of controls share a name: 4 send addresses, 10 link names and URLs, 9 payment boxes,
    // 4 shipping boxes and 9 other-country boxes.
    EXPECT_EQ(w->findChildren<QLineEdit*>(QStringLiteral("txtSendAddress")).size(), 4);
    EXPECT_EQ(w->findChildren<QLineEdit*>(QStringLiteral("txtLinkName")).size(), 10);
    EXPECT_EQ(w->findChildren<QLineEdit*>(QStringLiteral("txtLinkURL")).size(), 10);
    EXPECT_EQ(w->findChildren<QCheckBox*>(QStringLiteral("chkPayment")).size(), 9);
    EXPECT_EQ(w->findChildren<QCheckBox*>(QStringLiteral("chkShipping")).size(), 4);
    EXPECT_EQ(w->findChildren<QCheckBox*>(QStringLiteral("chkOtherCountries")).size(), 9);

    EXPECT_EQ(child<QLineEdit>(w, "txtRemotePort")->text(), QStringLiteral("21"));
    EXPECT_EQ(child<QLineEdit>(w, "txtRemoteSMTPPort")->text(), QStringLiteral("25"));
    EXPECT_EQ(child<QLineEdit>(w, "txtProxyPort")->text(), QStringLiteral("80"));
    EXPECT_EQ(child<QLineEdit>(w, "txtPastDays")->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QLineEdit>(w, "txtReserveBid")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<QLineEdit>(w, "txtMinimumBid")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<QComboBox>(w, "cmbAuctionLength")->currentText(), QStringLiteral("7"));
    EXPECT_EQ(child<QComboBox>(w, "cmbImageLocation")->currentText(), QStringLiteral("Left"));
    // The 224 countries match the numbers seen in OptionsStateTest, where the last entry,
    // Zimbabwe, has index 223 and number 224.
    EXPECT_EQ(child<QComboBox>(w, "cmbCountry")->count(), 224);
    EXPECT_EQ(child<QComboBox>(w, "cmbCountry")->currentText(), QStringLiteral("United States"));
    EXPECT_EQ(child<QComboBox>(w, "cmbRegion")->count(), 54);
    EXPECT_EQ(child<QComboBox>(w, "cmbRegion")->currentText(), QStringLiteral("Do Not List Regionally"));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(child<QCheckBox>(w, "chkPayment", i)->isChecked(), i == 8) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(child<QCheckBox>(w, "chkShipping", i)->isChecked(), i == 3) << i;
    EXPECT_TRUE(child<QRadioButton>(w, "optHomeCountry")->isChecked());
    // With the default HomeCountryOnly, every other-country box is disabled.
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(child<QCheckBox>(w, "chkOtherCountries", i)->isEnabled()) << i;
    EXPECT_TRUE(child<QRadioButton>(w, "optUploadRelative")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(w, "optYesPast")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(w, "optAFOnce")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(w, "optNewCat")->isChecked());

    // Limits of the mapping table.
    EXPECT_EQ(child<QLineEdit>(w, "txtSendFrom")->maxLength(), 64);
    EXPECT_EQ(child<QLineEdit>(w, "txtUserEmail")->maxLength(), 64);
    EXPECT_EQ(child<QLineEdit>(w, "txteBayPassword")->maxLength(), 50);
    EXPECT_EQ(child<QLineEdit>(w, "txtLocation")->maxLength(), 100);
    EXPECT_EQ(child<QLineEdit>(w, "txtLinkName", 9)->maxLength(), 20);
    // The feedback box limits typing to 80 characters. After 79 a's, only "b" of "bcd" fits, and a
    // further "x" at the start is refused.
    auto* feedback = child<QPlainTextEdit>(w, "txtFeedback");
    feedback->setPlainText(QString(79, QChar('a')));
    QTest::keyClick(feedback, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(feedback, QStringLiteral("bcd"));
    EXPECT_EQ(feedback->toPlainText(), QString(79, QChar('a')) + QChar('b'));
    QTest::keyClick(feedback, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(feedback, QStringLiteral("x"));
    EXPECT_EQ(feedback->toPlainText(), QString(79, QChar('a')) + QChar('b')); // full: nothing more goes in

    EXPECT_TRUE(child<QPushButton>(w, "cmdTestFTP")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "cmdTestMail")->isEnabled());
    // Apply is hidden, and OK is the default button, so Enter in a field triggers OK.
    EXPECT_FALSE(child<QPushButton>(w, "cmdApply")->isVisible());
    EXPECT_TRUE(child<QPushButton>(w, "cmdOk")->isDefault());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(OptionsWindowTest, LongerStoredFeedbackIsNotCut)
{
    // 120 characters exceeds the 80 allowed for typing. The limit applies to keystrokes only, so a
    // longer stored text loads and is saved unchanged.
    const QString longText(120, QChar('f'));
    settingsFile.store().write("Gavelwise", "Options", "Feedback", longText);
    OptionsWindow* w = open();
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtFeedback")->toPlainText(), longText);
    child<QPushButton>(w, "cmdOk")->click();
    EXPECT_EQ(stored("Feedback"), longText);
}

TEST_F(OptionsWindowTest, PasswordsMaskedUnlessAsked)
{
    settingsFile.store().write("Gavelwise", "Options", "FTPPassword", "s3cret");
    OptionsWindow* w = open();
    const std::pair<const char*, const char*> pairs[] = {
        {"txtFTPPassword", "chkShowFTPPassword"},
        {"txteBayPassword", "chkShoweBayPassword"},
        {"txtHonestyPass", "chkShowHonestyPass"},
    };
    // Each password field starts masked, and its own check box switches the echo mode both ways.
    // The text is the stored value in either mode.
    for (const auto& [field, toggle] : pairs) {
        auto* e = child<QLineEdit>(w, field);
        auto* show = child<QCheckBox>(w, toggle);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << field;
        EXPECT_FALSE(show->isChecked());
        show->setChecked(true);
        EXPECT_EQ(e->echoMode(), QLineEdit::Normal) << field;
        show->setChecked(false);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << field;
    }
    EXPECT_EQ(child<QLineEdit>(w, "txtFTPPassword")->text(), QStringLiteral("s3cret"));
}

TEST_F(OptionsWindowTest, TabsShowOneFrameAtATime)
{
    OptionsWindow* w = open();
    // The strip holds 10 rows, and row r shows frame r + 1: row 6 is frame 7, and the Counters tab
    // is frame 9, row 8.
    auto* strip = child<QListWidget>(w, "tabOptions");
    ASSERT_EQ(strip->count(), 10);
    EXPECT_EQ(strip->item(6)->text(), QStringLiteral("Shipping/Payment Defaults"));
    EXPECT_EQ(strip->item(9)->text(), QStringLiteral("Misc."));
    EXPECT_EQ(w->currentFrame(), 1);
    strip->setCurrentRow(6);
    EXPECT_EQ(w->currentFrame(), 7);
    // isVisibleTo checks visibility within the window, which never has to be shown on screen.
    EXPECT_TRUE(w->frame(7)->isVisibleTo(w));
    EXPECT_FALSE(w->frame(1)->isVisibleTo(w));
    EXPECT_TRUE(child<QCheckBox>(w, "chkPayment", 0)->isVisibleTo(w));
    // A frame's title can differ from its tab's text, as "Miscellaneous" does from "Misc.".
    EXPECT_EQ(w->frame(10)->property("title").toString(), QStringLiteral("Miscellaneous"));
    // Opening the panel again on a tab switches the panel that is open.
    EXPECT_EQ(OptionsWindow::showPanel(nullptr, OptionsTab::Counters), w);
    EXPECT_EQ(w->currentFrame(), 9);
    EXPECT_EQ(strip->currentRow(), 8);
}

TEST_F(OptionsWindowTest, FieldRulesUnderKeysAndFocus)
{
    OptionsWindow* w = open();
    auto* userid = child<QLineEdit>(w, "txtFTPUserid");
    // One warning is queued before typing. Typing "me@isp" must raise exactly that warning, and
    // the text is still kept.
    prompts.expectMessage(options::useridWarningText(), QStringLiteral("Invalid Userid"), PromptIcon::Warning,
                          PromptButtons::Ok, PromptAnswer::Ok);
    QTest::keyClicks(userid, QStringLiteral("me@isp"));
    EXPECT_EQ(userid->text(), QStringLiteral("me@isp")); // warned, kept

    auto* days = child<QLineEdit>(w, "txtHonestyDays");
    days->clear();
    // Keystrokes that are not digits are dropped as typed, so "-4a5" becomes "45". On leaving, the
    // value is clamped to 30, and an empty field becomes "0".
    QTest::keyClicks(days, QStringLiteral("-4a5"));
    EXPECT_EQ(days->text(), QStringLiteral("45"));
    leave(days);
    EXPECT_EQ(days->text(), QStringLiteral("30"));
    days->clear();
    leave(days);
    EXPECT_EQ(days->text(), QStringLiteral("0"));

    auto* past = child<QLineEdit>(w, "txtPastDays");
    past->clear();
    leave(past);
    // Past days has a different empty value: it becomes "1", not "0".
    EXPECT_EQ(past->text(), QStringLiteral("1"));
    auto* port = child<QLineEdit>(w, "txtProxyPort");
    port->clear();
    // The port field keeps digits only, so "8x0:80" becomes "8080".
    QTest::keyClicks(port, QStringLiteral("8x0:80"));
    EXPECT_EQ(port->text(), QStringLiteral("8080"));

    auto* reserve = child<QLineEdit>(w, "txtReserveBid");
    QTest::keyClick(reserve, Qt::Key_End);
    // Deleting the only "0" empties the field, which is refilled with "0" at once.
    QTest::keyClick(reserve, Qt::Key_Backspace);
    EXPECT_EQ(reserve->text(), QStringLiteral("0")); // emptied: back to "0"
    reserve->selectAll();
    // Money keeps digits and one point, so "$12.3x4" becomes "12.34". On leaving, it is padded to
    // two decimals: "7.5" becomes "7.50".
    QTest::keyClicks(reserve, QStringLiteral("$12.3x4"));
    EXPECT_EQ(reserve->text(), QStringLiteral("12.34"));
    reserve->setText(QStringLiteral("7.5"));
    leave(reserve);
    EXPECT_EQ(reserve->text(), QStringLiteral("7.50"));

    auto* imageLoc = child<QLineEdit>(w, "txtImageLoc");
    imageLoc->setText(QStringLiteral(" http://h.example/pics "));
    leave(imageLoc);
    // On leaving, the web location is trimmed and given a trailing slash, and the cursor moves to
    // 0 so the start of the address stays in view.
    EXPECT_EQ(imageLoc->text(), QStringLiteral("http://h.example/pics/"));
    EXPECT_EQ(imageLoc->cursorPosition(), 0);
    auto* dirField = child<QLineEdit>(w, "txtAuctionDir");
    // On leaving, the upload directory loses leading slashes and gains a trailing one: "/pics/"
    // becomes "pics/", and a lone backslash becomes empty.
    for (const auto& [in, out] : {std::pair{"/pics/", "pics/"}, {"\\", ""}, {"pics", "pics/"}}) {
        dirField->setText(QString::fromLatin1(in));
        leave(dirField);
        EXPECT_EQ(dirField->text(), QString::fromLatin1(out)) << in;
    }
}

TEST_F(OptionsWindowTest, ProxyAndDestinationSwitchTheirControls)
{
    OptionsWindow* w = open(OptionsTab::Proxies);
    auto* proxy = child<QCheckBox>(w, "chkProxy");
    auto* server = child<QLineEdit>(w, "txtProxyServer");
    auto* serverLabel = child<QLabel>(w, "lblProxyServer");
    // The proxy server, port and their labels stay hidden until the proxy box is checked. Each
    // click toggles them.
    EXPECT_FALSE(server->isVisibleTo(w));
    EXPECT_FALSE(serverLabel->isVisibleTo(w));
    proxy->click();
    EXPECT_TRUE(server->isVisibleTo(w));
    EXPECT_TRUE(child<QLabel>(w, "lblProxyPort")->isVisibleTo(w));
    proxy->click();
    EXPECT_FALSE(child<QLineEdit>(w, "txtProxyPort")->isVisibleTo(w));

    // selectTab(7) shows the shipping and payment frame.
    w->selectTab(7);
    auto* europe = child<QCheckBox>(w, "chkOtherCountries", 1);
    // The other-country boxes are enabled only under "home and others". Leaving that choice
    // disables them but keeps their checks, which OK still stores (index 1 under "OtherCountry1").
    child<QRadioButton>(w, "optHomeAndOthers")->click();
    EXPECT_TRUE(europe->isEnabled());
    europe->click();
    child<QRadioButton>(w, "optInternationally")->click();
    EXPECT_FALSE(europe->isEnabled());
    EXPECT_TRUE(europe->isChecked()); // kept, and stored
    child<QPushButton>(w, "cmdOk")->click();
    EXPECT_EQ(stored("ShippingDestination"), QStringLiteral("Internationally"));
    EXPECT_EQ(stored("OtherCountry1"), QStringLiteral("1"));
}

TEST_F(OptionsWindowTest, OkStoresAndRefreshesCancelStoresNothing)
{
    {
        OptionsWindow* w = open();
        child<QLineEdit>(w, "txtRemoteSMTPHost")->setText(QStringLiteral("  mail.example  "));
        child<QComboBox>(w, "cmbCountry")->setCurrentText(QStringLiteral("Zimbabwe"));
        child<QComboBox>(w, "cmbRegion")->setCurrentText(QStringLiteral("CA-Los Angeles"));
        child<QLineEdit>(w, "txtLinkName", 9)->setText(QStringLiteral("Ten"));
        child<QLineEdit>(w, "txtHomePage")->setText(QStringLiteral(" http://home.example/ "));
        auto* days = child<QLineEdit>(w, "txtHonestyDays");
        days->setText(QStringLiteral("45"));
        // The field never receives a FocusOut before OK.
        days->setFocus(); // OK by Enter: the field never lost the focus
        child<QPushButton>(w, "cmdOk")->click();
    }
    // Runs the events posted by the close. The check accepts either no panel at all or a hidden
    // one.
    QApplication::processEvents();
    EXPECT_FALSE(OptionsWindow::current() && OptionsWindow::current()->isVisible());
    EXPECT_EQ(stored("RemoteSMTPHost"), QStringLiteral("mail.example"));
    EXPECT_EQ(values().RemoteSMTPHost, QStringLiteral("mail.example"));
    EXPECT_EQ(stored("Country"), QStringLiteral("Zimbabwe"));
    EXPECT_EQ(stored("CountryNum"), QStringLiteral("224"));
    EXPECT_EQ(stored("Region"), QStringLiteral("CA-Los Angeles"));
    EXPECT_EQ(stored("RegionNum"), QStringLiteral("1"));
    EXPECT_EQ(stored("LinkName 10"), QStringLiteral("Ten"));
    // "45" was stored as "30": OK applied the clamp even though the field never lost focus.
    EXPECT_EQ(stored("HonestyDays"), QStringLiteral("30"));
    EXPECT_EQ(values().HomePage, QStringLiteral("http://home.example/"));
    EXPECT_EQ(stored("UploadAbsolute"), QStringLiteral("False"));

    // Cancel: nothing stored.
    OptionsWindow* w = open();
    // A new panel loads from the store, so the choice stored by OK shows again.
    EXPECT_EQ(child<QComboBox>(w, "cmbCountry")->currentText(), QStringLiteral("Zimbabwe"));
    child<QLineEdit>(w, "txtRemoteSMTPHost")->setText(QStringLiteral("other.example"));
    child<QPushButton>(w, "cmdCancel")->click();
    QApplication::processEvents();
    EXPECT_EQ(stored("RemoteSMTPHost"), QStringLiteral("mail.example"));
}

TEST_F(OptionsWindowTest, UnderliningMisspeltWordsCanBeSwitchedOff)
{
    {
        OptionsWindow* w = open(OptionsTab::Misc);
        auto* box = child<QCheckBox>(w, "chkUnderlineMisspelt");
        // The box is checked while the key was never stored. OK stores "False" once it is
        // unchecked, and a new panel loads it unchecked.
        EXPECT_TRUE(box->isChecked()); // on while never stored
        box->click();
        child<QPushButton>(w, "cmdOk")->click();
    }
    QApplication::processEvents();
    EXPECT_EQ(stored("UnderlineMisspelt"), QStringLiteral("False"));
    OptionsWindow* w = open(OptionsTab::Misc);
    EXPECT_FALSE(child<QCheckBox>(w, "chkUnderlineMisspelt")->isChecked());
    child<QPushButton>(w, "cmdCancel")->click();
}

TEST_F(OptionsWindowTest, KeptFormsDeletedOnOkWhenTheirAddressWasTyped)
{
    // The ASSERT returns from the lambda only. The forms sit in ProgramDir, the fixture's
    // temporary directory.
    auto make = [this](const char* name) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("form");
    };
    make("Start.htm");
    make("Leave.htm");
    OptionsWindow* w = open();
    child<QPushButton>(w, "cmdOk")->click(); // nothing typed: both kept
    EXPECT_TRUE(QFile::exists(dir.filePath("Start.htm")));
    EXPECT_TRUE(QFile::exists(dir.filePath("Leave.htm")));
    // Lets the panel closed by OK finish closing before open() asks for a new one.
    QApplication::processEvents();

    w = open();
    // A keystroke that edits the field, followed by Cancel, must delete no form.
    QTest::keyClick(child<QLineEdit>(w, "txteBayLeaveFeedback"), Qt::Key_Backspace);
    child<QPushButton>(w, "cmdCancel")->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("Leave.htm"))); // Cancel deletes nothing
    QApplication::processEvents();

    w = open();
    // Tabbing through the start page field changes nothing, so Start.htm survives. Typing in the
    // leave-feedback field makes only Leave.htm stale.
    QTest::keyClick(child<QLineEdit>(w, "txtEbayStartPage"), Qt::Key_Tab); // moving through: no edit
    QTest::keyClick(child<QLineEdit>(w, "txteBayLeaveFeedback"), Qt::Key_End);
    QTest::keyClicks(child<QLineEdit>(w, "txteBayLeaveFeedback"), QStringLiteral("x"));
    child<QPushButton>(w, "cmdOk")->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("Start.htm")));
    EXPECT_FALSE(QFile::exists(dir.filePath("Leave.htm")));
    QApplication::processEvents();

    w = open();
    // Switching the category style also makes the start form stale, so OK deletes Start.htm.
    child<QRadioButton>(w, "optOldCat")->click(); // the category style makes the start form stale
    child<QPushButton>(w, "cmdOk")->click();
    EXPECT_FALSE(QFile::exists(dir.filePath("Start.htm")));
    EXPECT_EQ(stored("NewCat"), QStringLiteral("False"));
}

TEST_F(OptionsWindowTest, HelpButtonsAndPageLocationsNote)
{
    values().HomePage = QStringLiteral("http://maker.example/");
    OptionsWindow* w = open();
    prompts.expectMessage(options::hostDirHelpText(), QStringLiteral("Host Upload Directory Help"),
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    child<QPushButton>(w, "cmdHelpHUL")->click();
    prompts.expectMessage(options::webRootHelpText(), QStringLiteral("Web Root Location Help"),
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    child<QPushButton>(w, "cmdHelpWRL")->click();
    // Whatever the link target ("#"), the note opens HomePage followed by "URLSetup.htm". The
    // prompt script records the opening instead of launching a browser.
    auto* note = child<QLabel>(w, "lblWebPageLocPointer");
    emit note->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(prompts.browserOpenings(), QStringList{QStringLiteral("http://maker.example/URLSetup.htm")});
}

TEST_F(OptionsWindowTest, TestMailConnectionStoresFirstAndReports)
{
    Peer peer({});
    ASSERT_FALSE(peer.port().isEmpty());
    OptionsWindow* w = open();
    child<QLineEdit>(w, "txtRemoteSMTPHost")->setText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>(w, "txtRemoteSMTPPort")->setText(peer.port());
    prompts.expectMessage(QStringLiteral("The attempt to connect to 127.0.0.1 was successful."), QString(),
                          PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    // The click first stores the panel, then tests and reports. The panel is enabled again
    // afterwards.
    child<QPushButton>(w, "cmdTestMail")->click();
    EXPECT_TRUE(w->isEnabled());
    // The test stored what was on screen; Cancel keeps it.
    child<QPushButton>(w, "cmdCancel")->click();
    EXPECT_EQ(stored("RemoteSMTPPort"), peer.port());

    Peer refusing({"--mode", "fail", "--stage", "greeting", "--code", "421"});
    ASSERT_FALSE(refusing.port().isEmpty());
    QApplication::processEvents();
    w = open();
    child<QLineEdit>(w, "txtRemoteSMTPPort")->setText(refusing.port());
    prompts.expectMessage(smtpFailureMessage(smtpcode::ServerNotAvailable), QStringLiteral("Connection failed"),
                          PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    // A refusal reports with the caption "Connection failed" and a warning icon, while success
    // reports with neither.
    child<QPushButton>(w, "cmdTestMail")->click();
}

TEST_F(OptionsWindowTest, MailSecurityLoginAndTimeOut)
{
    OptionsWindow* w = open();
    auto* security = child<QComboBox>(w, "cmbSMTPSecurity");
    // Security starts at index 0. The SMTP password field is masked like the other passwords.
    EXPECT_EQ(security->currentIndex(), 0); // off by default
    EXPECT_EQ(child<QLineEdit>(w, "txtSMTPPassword")->echoMode(), QLineEdit::Password);
    auto* timeout = child<QLineEdit>(w, "txtSMTPTimeout");
    EXPECT_EQ(timeout->text(), QStringLiteral("60"));
    timeout->clear();
    // The timeout field keeps digits only, so "9x99" becomes "999". On leaving, it is clamped to
    // 600.
    QTest::keyClicks(timeout, QStringLiteral("9x99"));
    EXPECT_EQ(timeout->text(), QStringLiteral("999"));
    leave(timeout);
    EXPECT_EQ(timeout->text(), QStringLiteral("600"));
    // Index 1 is stored as "STARTTLS", and the userid is trimmed. A new panel loads index 1 again.
    security->setCurrentIndex(1);
    child<QLineEdit>(w, "txtSMTPUserid")->setText(QStringLiteral(" seller "));
    child<QLineEdit>(w, "txtSMTPPassword")->setText(QStringLiteral("pw"));
    child<QPushButton>(w, "cmdOk")->click();
    EXPECT_EQ(stored("SMTPSecurity"), QStringLiteral("STARTTLS"));
    EXPECT_EQ(stored("SMTPUserid"), QStringLiteral("seller"));
    EXPECT_EQ(stored("SMTPPassword"), QStringLiteral("pw"));
    EXPECT_EQ(stored("SMTPTimeout"), QStringLiteral("600"));
    QApplication::processEvents();
    w = open();
    EXPECT_EQ(child<QComboBox>(w, "cmbSMTPSecurity")->currentIndex(), 1);
}

TEST_F(OptionsWindowTest, LoadFailureMessageAndTheOtherControlsStillLoad)
{
    settingsFile.store().write("Gavelwise", "Options", "Country", "Atlantis");
    settingsFile.store().write("Gavelwise", "Options", "RemoteHost", "ftp.example");
    // The prompt for the unknown country comes while the panel opens. The RemoteHost field loads
    // regardless.
    prompts.expectMessage(QString::fromLatin1(options::IncorrectValueText), QStringLiteral("Incorrect Option Value"),
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    OptionsWindow* w = open();
    EXPECT_EQ(child<QComboBox>(w, "cmbCountry")->currentIndex(), -1);
    EXPECT_EQ(child<QLineEdit>(w, "txtRemoteHost")->text(), QStringLiteral("ftp.example"));
    child<QPushButton>(w, "cmdOk")->click();
    // OK with no country selected writes the stored "Atlantis" back instead of overwriting it.
    EXPECT_EQ(stored("Country"), QStringLiteral("Atlantis")); // never lost
}

TEST_F(OptionsWindowTest, OpenerShowsOnePanelOnTheAskedTab)
{
    EXPECT_FALSE(hasOptionsPanelOpener());
    // With no opener installed, openOptionsPanel does nothing and no panel appears.
    openOptionsPanel(OptionsTab::Email); // no panel library installed: nothing happens
    EXPECT_FALSE(OptionsWindow::current());

    QTemporaryDir dbDir;
    DbError error;
    // The created database is closed by reset() before it is opened shared, which the items window
    // needs.
    auto created = Database::create(dbDir.filePath("gw2.mdb"), &error);
    ASSERT_TRUE(created);
    createItemsTable(*created, true);
    created.reset();
    auto db = Database::open(dbDir.filePath("gw2.mdb"), OpenMode::Shared, &error);
    ASSERT_TRUE(db);
    {
        ItemBrowser browser(*db);
        ItemsWindow window(browser);
        // Connecting the Options commands installs the opener that openOptionsPanel uses.
        connectOptionsCommands(window);
        window.load();
        QAction* command = window.command(QStringLiteral("mnuOptions"));
        ASSERT_TRUE(command);
        EXPECT_TRUE(command->isEnabled());
        command->trigger();
        OptionsWindow* w = OptionsWindow::current();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->currentFrame(), 1);
        // The panel opened from the menu starts on frame 1 and has the items window as its parent.
        EXPECT_EQ(w->parentWidget(), &window);

        // Opening again on a tab reuses the one panel and moves it to frame 5.
        openOptionsPanel(OptionsTab::AutomatedEntry);
        EXPECT_EQ(OptionsWindow::current(), w); // one panel only
        EXPECT_EQ(w->currentFrame(), 5);
        command->trigger(); // the menu keeps the tab of an open panel
        EXPECT_EQ(w->currentFrame(), 5);

        // Modal: the call returns once the panel is closed.
        QTimer::singleShot(0, [] {
            OptionsWindow* modal = OptionsWindow::current();
            ASSERT_TRUE(modal);
            EXPECT_TRUE(modal->isModal());
            EXPECT_EQ(modal->currentFrame(), 2);
            modal->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
        openOptionsPanel(OptionsTab::Email, true);
        QApplication::processEvents();
        EXPECT_FALSE(OptionsWindow::current() && OptionsWindow::current()->isVisible());
    }
}

} // namespace
} // namespace gw::test
