// The server manager, the server properties and the server's data source list.
#include "DialogFixture.h"

#include "LoopbackPorts.h"
#include "ServerProcess.h"

#include "driver/setup/ui/ServerListDialogs.h"
#include "driver/setup/ui/ServerPropertiesDialog.h"
#include "driver/setup/ui/SetupDialog.h"

#include <QCheckBox>
#include <QListWidget>


namespace {

using namespace qn::setup;
using namespace qn::test;
using gw::PromptAnswer;
using gw::PromptButtons;
using gw::PromptIcon;

// setHelpFile makes each Help button visible when its dialog is built, and each click opens the
// page with that dialog's help context as the fragment; the expected list follows the click order,
// which is properties 28001, data sources 28002, then manager 28003.
TEST_F(DialogTest, EachServerDialogHasItsHelpContext) {
    setHelpFile("/opt/h.html");
    ServerPropertiesDialog properties(nullptr, QString());
    ServerDataSourcesDialog sources(nullptr, ServerTarget{}, QString());
    ServerManagerDialog manager(nullptr, QString());
    for (QWidget *dialog : {static_cast<QWidget *>(&properties), static_cast<QWidget *>(&sources),
                            static_cast<QWidget *>(&manager)})
        child<QPushButton>(dialog, "cmdHelp")->click();
    EXPECT_EQ(prompts.browserOpenings(),
              (QStringList{"file:///opt/h.html#28001", "file:///opt/h.html#28002", "file:///opt/h.html#28003"}));
}

TEST_F(DialogTest, ManagerEnablesEditAndDeleteOnlyWithASelection) {
    addServer("Office", {"10.0.0.1", "4545", "Yes", ""});
    addServer("Lab", {"10.0.0.2", "4545", "No", ""});
    // Passing "Lab" preselects that row through an exact, case-sensitive match, which is why Edit
    // starts enabled.
    ServerManagerDialog manager(nullptr, "Lab");
    EXPECT_EQ(manager.windowTitle(), "Quill Net Server Manager");
    auto *list = child<QListWidget>(&manager, "lstServers");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentItem()->text(), "Lab");
    auto *edit = child<QPushButton>(&manager, "cmdEdit");
    auto *del = child<QPushButton>(&manager, "cmdDelete");
    EXPECT_TRUE(edit->isEnabled());
    // Row -1 clears the selection; currentRowChanged drives updateButtons, so both Edit and Delete
    // turn off.
    list->setCurrentRow(-1);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(del->isEnabled());

    list->setCurrentRow(0);
    // Each expected prompt is queued before the click that raises it; answering No returns before
    // ServerList is touched, so both rows remain.
    prompts.expectMessage("Delete the Office server?", caption(), PromptIcon::Question, PromptButtons::YesNo,
                          PromptAnswer::No);
    del->click();
    EXPECT_EQ(list->count(), 2);
    list->setCurrentRow(0);
    prompts.expectMessage("Delete the Office server?", caption(), PromptIcon::Question, PromptButtons::YesNo,
                          PromptAnswer::Yes);
    del->click();
    ASSERT_EQ(list->count(), 1);
    // ServerList positions start at 1, as the manager's refill loop shows, so the test reads
    // position 0 as Office being gone.
    EXPECT_EQ(qn::session::ServerList().positionOf("Office"), 0);

    // OK without a selection ends like Cancel; with one it hands the server back.
    list->setCurrentRow(-1);
    child<QPushButton>(&manager, "cmdOk")->click();
    EXPECT_EQ(manager.result(), QDialog::Rejected);
    list->setCurrentRow(0);
    child<QPushButton>(&manager, "cmdOk")->click();
    EXPECT_EQ(manager.result(), QDialog::Accepted);
    // After the deletion only Lab remains, so row 0 is Lab and that is the name handed back.
    EXPECT_EQ(manager.chosenServer(), "Lab");
}

TEST_F(DialogTest, ManagerAddsAServerThroughThePropertiesDialog) {
    ServerManagerDialog manager(nullptr, QString());
    const int port = unusedPort();
    // The callback receives the properties dialog that cmdAdd opens modally, fills it and presses
    // its OK from inside that dialog's own event loop.
    whenModal([port](QWidget *properties) {
        properties->findChild<QLineEdit *>("txtServerName")->setText("New");
        properties->findChild<QLineEdit *>("txtNetworkAddress")->setText("127.0.0.1");
        // unusedPort gives a port with no listener, so the dialog's reachability check fails and
        // raises the "Continue anyway?" question that is answered Yes below.
        properties->findChild<QLineEdit *>("txtServerPort")->setText(QString::number(port));
        // Unchecking Store IP is what makes the saved definition's tryIP read No.
        properties->findChild<QCheckBox *>("chkStoreIp")->setChecked(false);
        properties->findChild<QPushButton *>("cmdOk")->click();
    }, &manager);
    prompts.expectMessage(QString("Unable to locate ODBC Internet Server at '127.0.0.1', port %1, attempt timed out "
                                  "or failed. Continue anyway?")
                              .arg(port),
                          caption(), PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
    child<QPushButton>(&manager, "cmdAdd")->click();
    auto *list = child<QListWidget>(&manager, "lstServers");
    ASSERT_EQ(list->count(), 1);
    // runProperties refills the manager and selects the name the properties dialog reports, so the
    // new server is the current row.
    EXPECT_EQ(list->currentItem()->text(), "New");
    const auto def = qn::session::ServerList().definition("New");
    EXPECT_EQ(def.port, std::to_string(port));
    EXPECT_EQ(def.tryIP, "No");
}

TEST_F(DialogTest, PropertiesDefaultsEnablementAndRefusals) {
    addServer("Office", {"10.0.0.1", "4545", "Yes", ""});
    ServerPropertiesDialog properties(nullptr, QString());
    EXPECT_EQ(properties.windowTitle(), "Quill Net Server Properties");
    auto *name = child<QLineEdit>(&properties, "txtServerName");
    auto *address = child<QLineEdit>(&properties, "txtNetworkAddress");
    auto *port = child<QLineEdit>(&properties, "txtServerPort");
    auto *ok = child<QPushButton>(&properties, "cmdOk");
    auto *find = child<QPushButton>(&properties, "cmdFindPort");
    // A blank properties dialog starts with port 4545 and Store IP checked; OK needs name, address
    // and port, while Find Port needs only name and address, as the next steps show.
    EXPECT_EQ(port->text(), "4545");
    EXPECT_TRUE(child<QCheckBox>(&properties, "chkStoreIp")->isChecked());
    EXPECT_EQ(child<QCheckBox>(&properties, "chkStoreIp")->text(), "Store IP Address for faster connections");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(find->isEnabled());
    name->setText("Office");
    address->setText("127.0.0.1");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(find->isEnabled());
    port->clear();
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(find->isEnabled());

    // A non-numeric port is refused with a warning before any search question is asked.
    port->setText("x1");
    prompts.expectMessage("Invalid Server Port. The Port must be a positive number.", caption(), PromptIcon::Warning,
                          PromptButtons::Ok, PromptAnswer::Ok);
    find->click();
    // Declining the long-search warning leaves the port field as typed.
    port->setText("80");
    prompts.expectMessage("Warning: This operation may take a few minutes. Continue?", caption(),
                          PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::No);
    find->click();
    EXPECT_EQ(port->text(), "80");

    // A new server may not take an existing name.
    const int free = unusedPort();
    port->setText(QString::number(free));
    // The two prompts come in this order: the failed reachability check is answered before the
    // duplicate-name check refuses the save, so Office's stored address stays 10.0.0.1.
    prompts.expectMessageStartingWith("Unable to locate ODBC Internet Server", caption(), PromptIcon::Question,
                                      PromptButtons::YesNo, PromptAnswer::Yes);
    prompts.expectMessage("A server with that name already exists. Type another name.", caption(),
                          PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    ok->click();
    EXPECT_NE(properties.result(), QDialog::Accepted);
    EXPECT_EQ(qn::session::ServerList().definition("Office").ip, "10.0.0.1");
}

TEST_F(DialogTest, FindPortFindsARunningServer) {
    // The start port mixes in the process id so that parallel test processes are unlikely to pick
    // the same ports.
    ServerProcess server("", {"--port", std::to_string(freePortFrom(20000 + int(getpid() % 9000)))});
    ServerPropertiesDialog properties(nullptr, QString());
    child<QLineEdit>(&properties, "txtServerName")->setText("Here");
    child<QLineEdit>(&properties, "txtNetworkAddress")->setText("127.0.0.1");
    // The search covers the given port - 5 to + 65.
    child<QLineEdit>(&properties, "txtServerPort")->setText(QString::number(server.port() - 60));
    prompts.expectMessage("Warning: This operation may take a few minutes. Continue?", caption(),
                          PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
    child<QPushButton>(&properties, "cmdFindPort")->click();
    // Example: with the server on 25060 the field holds 25000, the search covers 24995 to 25065,
    // meets the listener and writes 25060 back.
    EXPECT_EQ(child<QLineEdit>(&properties, "txtServerPort")->text(), QString::number(server.port()));
}

TEST_F(DialogTest, FindPortSaysWhenNoServerAnswers) {
    // A centre whose whole search range has no listener, so every probe is refused at once.
    int centre = 21000 + int(getpid() % 5000);
    // Each pass tests the 71 ports centre-5 through centre+65, a port counting as clear when
    // freePortFrom returns it unchanged; the step adds 71 even after a clear pass, so windows
    // never overlap, e.g. 21000 checks 20995..21065, then 21071 checks 21066..21136.
    for (bool clear = false; !clear; centre += 71) {
        clear = true;
        for (int port = centre - 5; port <= centre + 65 && clear; ++port)
            clear = freePortFrom(port) == port;
    }
    // Undo the last increment, which ran after the window was already found clear.
    centre -= 71;
    ServerPropertiesDialog properties(nullptr, QString());
    child<QLineEdit>(&properties, "txtServerName")->setText("Nowhere");
    child<QLineEdit>(&properties, "txtNetworkAddress")->setText("127.0.0.1");
    child<QLineEdit>(&properties, "txtServerPort")->setText(QString::number(centre));
    prompts.expectMessage("Warning: This operation may take a few minutes. Continue?", caption(),
                          PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
    prompts.expectMessage(QString("No Quill Net server was found on 127.0.0.1 between port %1 and %2.")
                              .arg(centre - 5)
                              .arg(centre + 65),
                          caption(), PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    child<QPushButton>(&properties, "cmdFindPort")->click();
    // Finding nothing leaves the typed centre in the port field.
    EXPECT_EQ(child<QLineEdit>(&properties, "txtServerPort")->text(), QString::number(centre));
}

TEST_F(DialogTest, DataSourceListShowsWhatTheServerOffersOrWhyNot) {
    // The server's own data sources live in the same private folder.
    writeFile(privateOdbcDir() + "/odbcinst.ini",
              "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
    // odbc.ini defines three data sources, but the server below exposes only srvdb and other, so
    // hidden must not appear in the list.
    writeFile(privateOdbcDir() + "/odbc.ini", "[srvdb]\nDriver=SQLite3\nDatabase=" + privateOdbcDir() +
                                                  "/t.db\n[other]\nDriver=SQLite3\nDatabase=" + privateOdbcDir() +
                                                  "/u.db\n[hidden]\nDriver=SQLite3\n");
    ServerProcess server("Expose = srvdb, other\n");
    ServerTarget target{"Office", "127.0.0.1", "", std::to_string(server.port()), "", "", ""};
    {
        ServerDataSourcesDialog list(nullptr, target, "other");
        EXPECT_EQ(list.windowTitle(), "Office Data Sources");
        // The constructor only builds the widgets; the names arrive when load is called.
        ASSERT_TRUE(list.load());
        auto *names = child<QListWidget>(&list, "lstDataSources");
        ASSERT_EQ(names->count(), 2);
        QStringList shown;
        for (int i = 0; i < names->count(); ++i)
            shown << names->item(i)->text();
        // The server's order is not relied on, so the names are sorted before comparing.
        shown.sort();
        EXPECT_EQ(shown, (QStringList{"other", "srvdb"}));
        // The current name "other" is preselected by exact match in place of the first row.
        EXPECT_EQ(names->currentItem()->text(), "other");
        child<QPushButton>(&list, "cmdOk")->click();
        EXPECT_EQ(list.chosenDataSource(), "other");
    }
    // The setup dialog's "..." beside the server data source asks the chosen server.
    addServer("Office", {"127.0.0.1", std::to_string(server.port()), "No", ""});
    // This DSN's ServerDSN of srvdb is what the list preselects when opened from the setup dialog.
    writeDsn("sales", {{"ServerDSN", "srvdb"}, {"ServerName", "Office"}, {"NetworkAddr", "127.0.0.1"},
                       {"ServerPort", std::to_string(server.port()).c_str()}, {"TryIP", "No"}});
    SetupRecord record;
    // ODBC attribute strings are null-separated and end with an empty entry, so the literal adds
    // its own terminator after DSN=sales.
    prepareRecord(record, nullptr, kConfigDsn, "Quill Net Internet Driver", "DSN=sales\0");
    SetupDialog setup(nullptr, record);
    ASSERT_TRUE(setup.prepare());
    whenModal([](QWidget *list) {
        EXPECT_EQ(list->windowTitle(), "Office Data Sources");
        auto *names = list->findChild<QListWidget *>("lstDataSources");
        EXPECT_EQ(names->currentItem()->text(), "srvdb");
        names->setCurrentItem(names->findItems("other", Qt::MatchExactly).first());
        list->findChild<QPushButton *>("cmdOk")->click();
    });
    // Choosing other in the nested list dialog writes it back to txtServerDsn.
    child<QPushButton>(&setup, "cmdServerDsns")->click();
    EXPECT_EQ(child<QLineEdit>(&setup, "txtServerDsn")->text(), "other");

    // With nothing listening on the port, load shows the connection-refused warning and returns
    // false.
    target.port = std::to_string(unusedPort());
    ServerDataSourcesDialog refused(nullptr, target, QString());
    prompts.expectMessage("Communication error: The connection was refused. Check that the Quill Net Server is "
                          "active, accepting connections, and of the correct version (WSAECONNREFUSED).",
                          caption(), PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_FALSE(refused.load());
}

} // namespace
