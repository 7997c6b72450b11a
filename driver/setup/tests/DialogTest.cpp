// The data source setup dialog and the connect prompt.
#include "DialogFixture.h"

#include "driver/setup/ui/SetupDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>

namespace {

using namespace qn::setup;
using namespace qn::test;
using gw::PromptAnswer;
using gw::PromptButtons;
using gw::PromptIcon;

// The attribute literals carry their own embedded zeros; the default request is configure, so the
// record is not flagged as an add.
SetupRecord recordFor(const char *attributes, unsigned short request = kConfigDsn) {
    SetupRecord r;
    prepareRecord(r, nullptr, request, "Quill Net Internet Driver", attributes);
    return r;
}

// Office matches the sales data source's address, port and TryIP, so opening sales raises no
// changed-server question; Lab is a second server to switch to.
void officeWithSales() {
    addServer("Office", {"10.0.0.1", "4545", "Yes", "10.0.0.1"});
    addServer("Lab", {"lab.example", "5000", "No", ""});
    writeDsn("sales", {{"Description", "Sales data"},
                       {"ServerDSN", "srvsales"},
                       {"ServerName", "Office"},
                       {"NetworkAddr", "10.0.0.1"},
                       {"ServerPort", "4545"},
                       {"TryIP", "Yes"},
                       {"StoredIP", "10.0.0.7"},
                       {"UID", "me"},
                       {"PWD", "secret"},
                       {"AllowGetData", "0"}});
}

// The data source's keys fill the fields; Timeout has no key and shows 0, AllowGetData "0"
// unchecks its box, and the missing AllowDataDict leaves its box checked.
TEST_F(DialogTest, OpensWithTheDataSourceAndEnablesOkByTheRules) {
    officeWithSales();
    SetupRecord record = recordFor("DSN=sales\0");
    SetupDialog dialog(nullptr, record);
    ASSERT_TRUE(dialog.prepare());
    EXPECT_EQ(dialog.windowTitle(), caption());
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtDataSourceName")->text(), "sales");
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtDescription")->text(), "Sales data");
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtServerDsn")->text(), "srvsales");
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtUser")->text(), "me");
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtTimeout")->text(), "0");
    EXPECT_FALSE(child<QCheckBox>(&dialog, "chkGetData")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&dialog, "chkDataDict")->isChecked());
    EXPECT_EQ(child<QCheckBox>(&dialog, "chkGetData")->text(), "Allow &GetData Caching");
    EXPECT_EQ(child<QCheckBox>(&dialog, "chkDataDict")->text(), "Allo&w Dictionary Caching");
    auto *server = child<QComboBox>(&dialog, "cmbServer");
    // Both servers appear, with the data source's ServerName selected.
    EXPECT_EQ(server->count(), 2);
    EXPECT_EQ(server->currentText(), "Office");
    EXPECT_TRUE(child<QLineEdit>(&dialog, "txtDataSourceName")->isEnabled());

    auto *ok = child<QPushButton>(&dialog, "cmdOk");
    auto *dsns = child<QPushButton>(&dialog, "cmdServerDsns");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(dsns->isEnabled());
    // OK needs a server DSN, but the server data source button does not.
    child<QLineEdit>(&dialog, "txtServerDsn")->clear();
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(dsns->isEnabled());
    child<QLineEdit>(&dialog, "txtServerDsn")->setText("x");
    // An empty data source name also disables OK.
    child<QLineEdit>(&dialog, "txtDataSourceName")->clear();
    EXPECT_FALSE(ok->isEnabled());
    child<QLineEdit>(&dialog, "txtDataSourceName")->setText("sales");
    // With no server selected both buttons are disabled.
    server->setCurrentIndex(-1);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(dsns->isEnabled());
}

TEST_F(DialogTest, RenamingWritesTheNewSectionAndRemovesTheOld) {
    officeWithSales();
    SetupRecord record = recordFor("DSN=sales\0");
    SetupDialog dialog(nullptr, record);
    ASSERT_TRUE(dialog.prepare());
    child<QLineEdit>(&dialog, "txtDataSourceName")->setText("sales2");
    // Choosing Lab replaces the address, port and TryIP with Lab's definition, as the checks below
    // show.
    child<QComboBox>(&dialog, "cmbServer")->setCurrentText("Lab");
    child<QCheckBox>(&dialog, "chkDataDict")->setChecked(false);
    child<QPushButton>(&dialog, "cmdOk")->click();
    // Accepting writes section sales2; ServerDSN and AllowGetData come from the old section's
    // keys.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dataSourceKey("sales2", "ServerDSN"), "srvsales");
    EXPECT_EQ(dataSourceKey("sales2", "ServerName"), "Lab");
    EXPECT_EQ(dataSourceKey("sales2", "NetworkAddr"), "lab.example");
    EXPECT_EQ(dataSourceKey("sales2", "ServerPort"), "5000");
    EXPECT_EQ(dataSourceKey("sales2", "TryIP"), "No");
    EXPECT_EQ(dataSourceKey("sales2", "AllowGetData"), "0");
    EXPECT_EQ(dataSourceKey("sales2", "AllowDataDict"), "0");
    // The fallback "(gone)" comes back only when the key is missing, showing that section sales
    // was removed.
    EXPECT_EQ(dataSourceKey("sales", "ServerDSN", "(gone)"), "(gone)");
}

TEST_F(DialogTest, BulkRowsShowTheDefaultAndAreWrittenAsEntered) {
    officeWithSales();
    // tuned has BulkRowset 250; sales has none and shows kDefaultBulkRowset.
    writeDsn("tuned", {{"ServerDSN", "srvsales"}, {"ServerName", "Office"}, {"NetworkAddr", "10.0.0.1"},
                       {"ServerPort", "4545"}, {"TryIP", "Yes"}, {"BulkRowset", "250"}});
    struct Case {
        const char *dsn;
        const char *shown;    // the key's value, or the default without it
        const char *entered;  // nullptr: OK as shown
        const char *written;  // the key afterwards; "(none)" when absent
        bool accepted;
    } cases[] = {
        {"sales", "1000", nullptr, "1000", true},
        {"sales", "1000", "0", "0", true},
        {"tuned", "250", nullptr, "250", true},
        {"tuned", "250", "", "(none)", true}, // an empty key reads as none: the default
        {"tuned", "250", "many", "250", false},
    };
    for (const Case &c : cases) {
        // c_str's terminator plus the appended zero make the double-zero list, e.g.
        // "DSN=tuned\0\0".
        SetupRecord record = recordFor(std::string("DSN=").append(c.dsn).append(1, '\0').c_str());
        SetupDialog dialog(nullptr, record);
        ASSERT_TRUE(dialog.prepare());
        auto *rows = child<QLineEdit>(&dialog, "txtBulkRowset");
        EXPECT_EQ(rows->text(), c.shown) << c.dsn;
        if (c.entered)
            rows->setText(c.entered);
        if (!c.accepted)
            prompts.expectMessage("The number of bulk rows must be a positive number, or zero to read row by row.",
                                  caption(), PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
        child<QPushButton>(&dialog, "cmdOk")->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.dsn << " " << (c.entered ? c.entered : "");
        EXPECT_EQ(dataSourceKey(c.dsn, "BulkRowset", "(none)"), c.written) << c.dsn;
        // Back to how the case found it.
        SQLWritePrivateProfileString(c.dsn, "BulkRowset", c.dsn == std::string("tuned") ? "250" : nullptr,
                                     "odbc.ini");
    }
}

TEST_F(DialogTest, ANameTheInstallerRefusesEndsTheDialogWithoutSuccess) {
    officeWithSales();
    SetupRecord record = recordFor("DSN=sales\0");
    SetupDialog dialog(nullptr, record);
    ASSERT_TRUE(dialog.prepare());
    // SQLWriteDSNToIni refuses this name, so writeDataSource returns RegisterFailed before
    // removing anything.
    child<QLineEdit>(&dialog, "txtDataSourceName")->setText("bad;name");
    prompts.expectMessage("The data source could not be registered with the ODBC installer.", caption(),
                          PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    child<QPushButton>(&dialog, "cmdOk")->click();
    // The failure ends the dialog as rejected instead of keeping it open.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The old data source is left as it was.
    EXPECT_EQ(dataSourceKey("sales", "ServerDSN"), "srvsales");
}

TEST_F(DialogTest, TheDefaultDataSourceCannotBeRenamed) {
    officeWithSales();
    SetupRecord record = recordFor("DSN=Default\0");
    SetupDialog dialog(nullptr, record);
    ASSERT_TRUE(dialog.prepare());
    // prepareRecord set defaultFlag for Default, and the name field comes up disabled.
    EXPECT_FALSE(child<QLineEdit>(&dialog, "txtDataSourceName")->isEnabled());
}

TEST_F(DialogTest, AnInvalidTimeoutKeepsTheDialogOpen) {
    officeWithSales();
    SetupRecord record = recordFor("DSN=sales\0");
    SetupDialog dialog(nullptr, record);
    ASSERT_TRUE(dialog.prepare());
    // validTimeout rejects "-5" at its '-'; the changed description is not written because the
    // dialog does not accept.
    child<QLineEdit>(&dialog, "txtTimeout")->setText("-5");
    child<QLineEdit>(&dialog, "txtDescription")->setText("changed");
    prompts.expectMessage("Invalid Client Timeout value. The timeout value must be a positive number, or zero for "
                          "no timeout. ",
                          caption(), PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    child<QPushButton>(&dialog, "cmdOk")->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dataSourceKey("sales", "Description"), "Sales data");
}

TEST_F(DialogTest, AChangedServerOffersANewNumberedServer) {
    officeWithSales();
    // The definition moved to another port after the data source was made; Office_1 is taken.
    qn::session::ServerList list;
    // Office's port moves to 4600 while sales still has 4545, so serverUnchanged is false.
    list.writeKey("Office", "Port", "4600");
    // Office_1 has a Port, so newServerName offers Office_2.
    addServer("Office_1", {"10.9.9.9", "1", "No", ""});
    const QString question = "The Office server has changed since the data source was created. Select Yes to create "
                             "a new server 'Office_2', or No to use the current definition of the server in the data "
                             "source. ";
    {
        SetupRecord record = recordFor("DSN=sales\0");
        SetupDialog dialog(nullptr, record);
        ASSERT_TRUE(dialog.prepare());
        prompts.expectMessage(question, "Quill Net Server Changed", PromptIcon::Question, PromptButtons::YesNoCancel,
                              PromptAnswer::Cancel);
        child<QPushButton>(&dialog, "cmdOk")->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    SetupRecord record = recordFor("DSN=sales\0");
    SetupDialog dialog(nullptr, record);
    ASSERT_TRUE(dialog.prepare());
    prompts.expectMessage(question, "Quill Net Server Changed", PromptIcon::Question, PromptButtons::YesNoCancel,
                          PromptAnswer::Yes);
    child<QPushButton>(&dialog, "cmdOk")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dataSourceKey("sales", "ServerName"), "Office_2");
    // The data source keeps its own port 4545 rather than Office's new 4600.
    EXPECT_EQ(dataSourceKey("sales", "ServerPort"), "4545");
    const auto created = qn::session::ServerList().definition("Office_2");
    EXPECT_EQ(created.ip, "10.0.0.1");
    EXPECT_EQ(created.port, "4545");
    EXPECT_EQ(created.tryIP, "Yes");
    EXPECT_EQ(created.storedIP, "10.0.0.7");
}

TEST_F(DialogTest, ADeletedServerIsRecreatedOrTheDialogEnds) {
    // ServerName Gone has no entry in the server list, which SetUp cleared.
    writeDsn("orphan", {{"ServerDSN", "s"}, {"ServerName", "Gone"}, {"NetworkAddr", "h.example"},
                        {"ServerPort", "4700"}, {"TryIP", "No"}});
    const QString question =
        "The Gone server has been deleted since this data source was created. Recreate the Gone server?";
    {
        SetupRecord record = recordFor("DSN=orphan\0");
        SetupDialog dialog(nullptr, record);
        // The question comes during prepare, so it is scripted before prepare runs.
        prompts.expectMessage(question, "Quill Net Server Changed", PromptIcon::Question, PromptButtons::YesNoCancel,
                              PromptAnswer::Cancel);
        // Answering Cancel makes prepare return false.
        EXPECT_FALSE(dialog.prepare());
    }
    SetupRecord record = recordFor("DSN=orphan\0");
    SetupDialog dialog(nullptr, record);
    prompts.expectMessage(question, "Quill Net Server Changed", PromptIcon::Question, PromptButtons::YesNoCancel,
                          PromptAnswer::Yes);
    // Yes recreates Gone from the data source's address and port and selects it.
    ASSERT_TRUE(dialog.prepare());
    EXPECT_EQ(child<QComboBox>(&dialog, "cmbServer")->currentText(), "Gone");
    const auto def = qn::session::ServerList().definition("Gone");
    EXPECT_EQ(def.ip, "h.example");
    EXPECT_EQ(def.port, "4700");
}

TEST_F(DialogTest, TheConnectPromptAsksNothingAndHasNoNameFields) {
    officeWithSales();
    qn::session::ServerList().writeKey("Office", "Port", "4600");
    SetupRecord record = recordFor("DSN=sales\0");
    // setupMode 0 turns the same dialog into the connect prompt.
    record.setupMode = 0;
    // A given UID is shown instead of the section's "me".
    record.set(kUid, "given", true);
    SetupDialog dialog(nullptr, record);
    ASSERT_TRUE(dialog.prepare());
    EXPECT_EQ(dialog.findChild<QLineEdit *>("txtDataSourceName"), nullptr);
    EXPECT_EQ(dialog.findChild<QCheckBox *>("chkGetData"), nullptr);
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtUser")->text(), "given");
    child<QPushButton>(&dialog, "cmdOk")->click(); // the changed server is taken as Yes
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Only the record changes: Office_1 is free because no such section exists here, and the port
    // stays the data source's 4545.
    EXPECT_EQ(record.get(kServerName), "Office_1");
    EXPECT_EQ(record.get(kPort), "4545");
    EXPECT_EQ(record.get(kServerDsn), "srvsales");
    // Nothing is written by a prompt.
    EXPECT_EQ(dataSourceKey("sales", "ServerName"), "Office");
}

TEST_F(DialogTest, HelpOpensThePageAtTheDialogsContextOrIsHidden) {
    officeWithSales();
    {
        SetupRecord record = recordFor("DSN=sales\0");
        SetupDialog dialog(nullptr, record);
        // Without a help file, which SetUp clears, the Help button is hidden.
        EXPECT_TRUE(child<QPushButton>(&dialog, "cmdHelp")->isHidden());
    }
    setHelpFile("/opt/quillnet/quillnet-help.html");
    SetupRecord record = recordFor("DSN=sales\0");
    SetupDialog dialog(nullptr, record);
    auto *help = child<QPushButton>(&dialog, "cmdHelp");
    EXPECT_FALSE(help->isHidden());
    EXPECT_EQ(help->text(), "&Help");
    help->click();
    // Help opens the file as a URL with the dialog's fragment.
    EXPECT_EQ(prompts.browserOpenings(), QStringList{"file:///opt/quillnet/quillnet-help.html#28000"});
}

TEST_F(DialogTest, F1AsksForHelpAndF11OrZHeldShowTheVersion) {
    setHelpFile("/opt/quillnet/quillnet-help.html");
    SetupRecord record = recordFor("DSN=sales\0");
    SetupDialog dialog(nullptr, record);
    auto key = [&](QEvent::Type type, int k) {
        QKeyEvent e(type, k, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &e);
    };
    // F1 alone opens the help page, the first of the two openings checked below.
    key(QEvent::KeyPress, Qt::Key_F1);
    for (int held : {int(Qt::Key_F11), int(Qt::Key_Z)}) {
        // While F11 or Z is held, Help shows the version message instead of opening the page.
        key(QEvent::KeyPress, held);
        prompts.expectMessage("Version 1.02.0001.", "ZZ", PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
        child<QPushButton>(&dialog, "cmdHelp")->click();
        // Releasing the key ends the held state before the next key is tried.
        key(QEvent::KeyRelease, held);
    }
    // With both keys released, Help opens the page again, the second opening.
    child<QPushButton>(&dialog, "cmdHelp")->click();
    EXPECT_EQ(prompts.browserOpenings(), (QStringList{"file:///opt/quillnet/quillnet-help.html#28000",
                                                      "file:///opt/quillnet/quillnet-help.html#28000"}));
}

TEST_F(DialogTest, TheEncryptionLibraryMustPassThePluginCheck) {
    officeWithSales();
    SetupRecord record = recordFor("DSN=sales\0");
    SetupDialog dialog(nullptr, record);
    ASSERT_TRUE(dialog.prepare());
    const QString refusal =
        "Invalid Encryption DLL selected. Either the DLL cannot be found, or it is not compatible with Quill Net. ";
    // Scripted in order: the nonexistent file is refused, the picker runs again, and its cancel
    // leaves the field empty.
    prompts.expectOpenFile(QString("/nonexistent/none.qex"));
    prompts.expectMessage(refusal, "Invalid Encryption DLL", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    prompts.expectOpenFile(std::nullopt);
    child<QPushButton>(&dialog, "cmdBrowseEncryption")->click();
    // The refused path is not kept in the field.
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtEncryption")->text(), "");
    // The first prompt shown is the file picker, captioned Encryption DLL.
    ASSERT_EQ(prompts.shown().front().caption, "Encryption DLL");

    // The built plugin passes the check and fills the field.
    prompts.expectOpenFile(QString(QN_PLUGIN));
    child<QPushButton>(&dialog, "cmdBrowseEncryption")->click();
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtEncryption")->text(), QN_PLUGIN);

    // OK checks a typed name too and keeps the dialog open.
    child<QLineEdit>(&dialog, "txtEncryption")->setText("missing.qex");
    // A typed name bypasses the picker, but OK runs the same check on it.
    prompts.expectMessage(refusal, "Invalid Encryption DLL", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    child<QPushButton>(&dialog, "cmdOk")->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(DialogTest, TheServerButtonRunsTheManagerAndTakesItsChoice) {
    officeWithSales();
    SetupRecord record = recordFor("DSN=sales\0");
    SetupDialog dialog(nullptr, record);
    ASSERT_TRUE(dialog.prepare());
    // whenModal polls for the manager once the Servers button runs it modally; the click below
    // returns only after the manager closes.
    whenModal([](QWidget *manager) {
        auto *list = manager->findChild<QListWidget *>("lstServers");
        ASSERT_NE(list, nullptr);
        // The manager opens on the data source's server, Office.
        EXPECT_EQ(list->currentItem()->text(), "Office");
        // Row 1 is Lab, the second server added by officeWithSales.
        list->setCurrentRow(1);
        manager->findChild<QPushButton *>("cmdOk")->click();
    });
    child<QPushButton>(&dialog, "cmdServers")->click();
    // The manager's choice replaces the combo's selection.
    EXPECT_EQ(child<QComboBox>(&dialog, "cmbServer")->currentText(), "Lab");
}

} // namespace
