/*
 * Builds and runs both the data source setup dialog and the connect prompt over one SetupRecord;
 * setupMode decides whether the name, description, caching and bulk-row controls exist at all. The
 * caller constructs the dialog, then calls prepare, which fills defaults and fields and may ask
 * about a server missing from the list, and shows the dialog only if prepare returns true. The
 * "..." buttons open the server manager, the server data source chooser and the plugin file
 * picker. confirm validates the fields, writes them back into the record, copies the chosen
 * server's list definition in and, in setup mode, registers the data source. openingServer_ is the
 * server the record named, and checkServerChanged guards it.
 */
#include "SetupDialog.h"

#include "ServerListDialogs.h"

#include "driver/setup/core/DataSource.h"
#include "driver/setup/core/ServerCheck.h"
#include "driver/session/ServerList.h"
#include "driver/wire/Plugin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qn::setup {
namespace {

QPushButton *dots(QWidget *parent, const char *name, int id) {
    QPushButton *b = namedButton(parent, QStringLiteral("..."), name, id);
    b->setFixedWidth(32);
    return b;
}

// The field gets stretch 1 and the button none, so the field takes the spare width and the button
// keeps its fixed 32 pixels.
QHBoxLayout *withButton(QWidget *w, QPushButton *b) {
    auto *row = new QHBoxLayout;
    row->addWidget(w, 1);
    row->addWidget(b);
    return row;
}



QString q(const std::string &s) { return QString::fromStdString(s); }
std::string s(const QString &q) { return q.toStdString(); }

// "Encryption DLLs (*.QEX)|*.qex|" in Qt's filter form.
QString pluginFilter() {
    // Message 55 is split on '|'. "Encryption DLLs (*.QEX)|*.qex|" gives the parts "Encryption
    // DLLs (*.QEX)", "*.qex" and "", which become "Encryption DLLs (*.QEX) (*.qex *.QEX)". With
    // fewer than two parts the text is used unchanged.
    const QStringList parts = text(55).split('|');
    return parts.size() >= 2 ? QStringLiteral("%1 (%2 *.QEX)").arg(parts[0], parts[1]) : text(55);
}

bool pluginAccepted(const QString &name) {
    // checkPlugin decides; a refusal shows warning 58 under caption 57. Both the browse loop and
    // confirm rely on this one check.
    if (qn::checkPlugin(s(name)))
        return true;
    gw::prompt().message(text(58), text(57), gw::PromptIcon::Warning);
    return false;
}

} // namespace

// The constructor only builds widgets; prepare fills them. Outside setup mode, name_,
// description_, getData_, dataDict_ and bulkRows_ stay null, so every later use sits behind
// setupMode() or a null check.
SetupDialog::SetupDialog(QWidget *parent, SetupRecord &record) : DialogBase(parent, 28000), record_(record) {
    setWindowTitle(driverCaption());
    setObjectName(setupMode() ? "dlgSetup" : "dlgConnectPrompt");
    auto *layout = new QVBoxLayout(this);
    if (setupMode()) {
        auto *top = new QFormLayout;
        name_ = namedField(this, "txtDataSourceName", 10001, 32);
        description_ = namedField(this, "txtDescription", 10002, 255);
        top->addRow(buddyLabel(QStringLiteral("Data Source &Name:"), name_), name_);
        top->addRow(buddyLabel(QStringLiteral("&Description:"), description_), description_);
        layout->addLayout(top);
    }
    auto *group = new QGroupBox(QStringLiteral("Quill Net Server"), this);
    // Kept so that showEvent can tell the labels inside the group box from those outside it.
    group_ = group;
    group->setObjectName("grpServer");
    server_ = new QComboBox(group);
    server_->setObjectName("cmbServer");
    server_->setProperty("controlId", 1004);
    servers_ = dots(group, "cmdServers", 1005);
    serverDsn_ = namedField(group, "txtServerDsn", 10004, 32);
    serverDsns_ = dots(group, "cmdServerDsns", 1006);
    auto *groupForm = new QFormLayout(group);
    groupForm->addRow(buddyLabel(QStringLiteral("&Server:"), server_), withButton(server_, servers_));
    groupForm->addRow(buddyLabel(QStringLiteral("Server D&ata Source:"), serverDsn_), withButton(serverDsn_, serverDsns_));
    layout->addWidget(group);

    user_ = namedField(this, "txtUser", 1007, 255);
    password_ = namedField(this, "txtPassword", 1008, 255);
    password_->setEchoMode(QLineEdit::Password);
    encryption_ = namedField(this, "txtEncryption", 1010, 255);
    browse_ = dots(this, "cmdBrowseEncryption", 1011);
    timeout_ = namedField(this, "txtTimeout", 1009, 10);
    auto *rest = new QFormLayout;
    rest->addRow(buddyLabel(QStringLiteral("&User Name:"), user_), user_);
    rest->addRow(buddyLabel(QStringLiteral("&Password:"), password_), password_);
    rest->addRow(buddyLabel(QStringLiteral("&Encryption DLL:"), encryption_), withButton(encryption_, browse_));
    rest->addRow(buddyLabel(QStringLiteral("&Timeout (seconds):"), timeout_), timeout_);
    layout->addLayout(rest);
    if (setupMode()) {
        getData_ = new QCheckBox(QStringLiteral("Allow &GetData Caching"), this);
        getData_->setObjectName("chkGetData");
        getData_->setProperty("controlId", 1023);
        dataDict_ = new QCheckBox(QStringLiteral("Allo&w Dictionary Caching"), this);
        dataDict_->setObjectName("chkDataDict");
        dataDict_->setProperty("controlId", 1024);
        layout->addWidget(getData_);
        layout->addWidget(dataDict_);
        bulkRows_ = namedField(this, "txtBulkRowset", 0, 10);
        bulkRows_->setToolTip(QStringLiteral("Rows the server sends per block while results are read; 0 reads row "
                                             "by row."));
        auto *bulk = new QFormLayout;
        bulk->addRow(buddyLabel(QStringLiteral("&Bulk rows per block (0 = off):"), bulkRows_), bulkRows_);
        layout->addLayout(bulk);
    }
    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    ok_->setObjectName("cmdOk");
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
    addHelpButton(buttons);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(servers_, &QPushButton::clicked, this, [this] { manageServers(); });
    connect(serverDsns_, &QPushButton::clicked, this, [this] { chooseServerDataSource(); });
    connect(browse_, &QPushButton::clicked, this, [this] { chooseEncryption(); });
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // name_ exists only in setup mode.
    if (name_)
        connect(name_, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    connect(serverDsn_, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    // fillServers blocks this signal while it refills the list and calls updateButtons itself
    // instead.
    connect(server_, &QComboBox::currentTextChanged, this, [this] { updateButtons(); });
}

void SetupDialog::showEvent(QShowEvent *event) {
    DialogBase::showEvent(event);
    // Runs once, on the first show, because label positions are meaningful only after layout. Both
    // modes always create labels inside the group (Server) and outside it (User Name and others),
    // so both lists have a first element.
    if (aligned_)
        return;
    aligned_ = true;
    // The three forms share one label column, so their fields line up; the group box's
    // inset is known once the dialog has its geometry.
    QList<QLabel *> outer, inner;
    for (QLabel *l : findChildren<QLabel *>())
        (l->parentWidget() == group_ ? inner : outer).append(l);
    // The inset is the horizontal gap between the first group label and the first outer label. For
    // example, with an inset of 12, a widest outer label of 100 and a widest inner label of 95,
    // labelWidth becomes 107. Outer labels then get a minimum of 107 and inner labels 95, so all
    // field columns start at the same x.
    const int inset = inner.first()->mapTo(this, QPoint()).x() - outer.first()->mapTo(this, QPoint()).x();
    int labelWidth = 0;
    for (QLabel *l : outer)
        labelWidth = std::max(labelWidth, l->sizeHint().width());
    for (QLabel *l : inner)
        labelWidth = std::max(labelWidth, l->sizeHint().width() + inset);
    for (QLabel *l : outer)
        l->setMinimumWidth(labelWidth);
    for (QLabel *l : inner)
        l->setMinimumWidth(labelWidth - inset);
}

bool SetupDialog::prepare() {
    // loadMissingSlots fills the record from the stored data source first. Only slots that are
    // still empty then get the defaults Port "4545", Timeout "0" and TryIp "No".
    const std::string dsn = record_.get(kDsn);
    loadMissingSlots(record_, dsn);
    if (record_.get(kPort).empty())
        record_.set(kPort, "4545", false);
    if (record_.get(kTimeout).empty())
        record_.set(kTimeout, "0", false);
    if (record_.get(kTryIp).empty())
        record_.set(kTryIp, "No", false);
    if (setupMode()) {
        name_->setText(q(dsn));
        description_->setText(q(record_.get(kDescription)));
        // The name cannot be edited for the default data source. The caching boxes are cleared
        // only when the value starts with '0', so an empty value ticks them. An empty bulk value
        // shows kDefaultBulkRowset.
        name_->setEnabled(!record_.defaultFlag);
        getData_->setChecked(record_.get(kAllowGetData).rfind('0', 0) != 0);
        dataDict_->setChecked(record_.get(kAllowDataDict).rfind('0', 0) != 0);
        const std::string bulk = record_.get(kBulkRowset);
        bulkRows_->setText(bulk.empty() ? QString::number(kDefaultBulkRowset) : q(bulk));
    }
    serverDsn_->setText(q(record_.get(kServerDsn)));
    user_->setText(q(record_.get(kUid)));
    password_->setText(q(record_.get(kPwd)));
    encryption_->setText(q(record_.get(kEncryption)));
    timeout_->setText(q(record_.get(kTimeout)));
    openingServer_ = q(record_.get(kServerName));

    qn::session::ServerList list;
    // A position of 0 means the record's server is missing from the list, whose entries are
    // numbered from 1. Setup mode asks Yes/No/Cancel: Cancel ends prepare with false, Yes adds the
    // server from the record, and No clears openingServer_ so no server is selected. The connect
    // prompt takes Yes without asking.
    if (!openingServer_.isEmpty() && list.positionOf(s(openingServer_)) == 0) {
        const Choice c = setupMode() ? askYesNoCancel(text(50, {openingServer_, openingServer_}), text(48))
                                     : Choice::Yes;
        if (c == Choice::Cancel)
            return false;
        if (c == Choice::Yes)
            addServerFromRecord(list, s(openingServer_), record_);
        else
            openingServer_.clear();
    }
    fillServers(openingServer_);
    updateButtons();
    return true;
}

// Index -1, meaning nothing is selected, gives an empty name, which disables OK and the server
// data source button.
QString SetupDialog::selectedServer() const { return server_->currentIndex() >= 0 ? server_->currentText() : QString(); }

void SetupDialog::fillServers(const QString &select) {
    const QSignalBlocker block(server_);
    server_->clear();
    const qn::session::ServerList list;
    for (int i = 1, n = list.count(); i <= n; ++i)
        server_->addItem(q(list.nameAt(i)));
    // The match is exact and case-sensitive, so selecting "Main" when the list holds "main"
    // selects nothing.
    server_->setCurrentIndex(select.isEmpty() ? -1 : server_->findText(select, Qt::MatchExactly | Qt::MatchCaseSensitive));
    updateButtons();
}

void SetupDialog::updateButtons() {
    // OK needs a data source name (in setup mode only), a server data source and a selected
    // server; the data source chooser needs only a server.
    const bool selected = !selectedServer().isEmpty();
    const bool named = !setupMode() || !name_->text().isEmpty();
    ok_->setEnabled(named && !serverDsn_->text().isEmpty() && selected);
    serverDsns_->setEnabled(selected);
}

Choice SetupDialog::checkServerChanged() {
    qn::session::ServerList list;
    const std::string server = s(openingServer_);
    // No means the record still agrees with the list entry and nothing is asked. Otherwise a fresh
    // name is proposed, and setup mode asks with message 47, which shows the old and new names. A
    // Yes whose add fails returns Yes but leaves the opening server, the record and the combo box
    // as they were.
    if (serverUnchanged(list, server, record_))
        return Choice::No;
    const std::string fresh = newServerName(list, server);
    const Choice c = setupMode() ? askYesNoCancel(text(47, {openingServer_, q(fresh)}), text(48)) : Choice::Yes;
    if (c == Choice::Yes && addServerFromRecord(list, fresh, record_)) {
        openingServer_ = q(fresh);
        record_.set(kServerName, fresh, false);
        fillServers(openingServer_);
    }
    return c;
}

void SetupDialog::chooseEncryption() {
    // Loops until the picker is cancelled or an accepted plugin is chosen. A rejected pick does
    // not change the field, so each retry opens in the same folder: the driver directory when the
    // field is empty, otherwise the folder of the current path.
    for (;;) {
        const QString current = encryption_->text();
        const QString folder =
            current.isEmpty() ? q(qn::driverDirectory()) : QFileInfo(current).absolutePath();
        const auto chosen = gw::prompt().openFile(text(56), folder, pluginFilter());
        if (!chosen)
            return;
        if (pluginAccepted(*chosen)) {
            encryption_->setText(*chosen);
            return;
        }
    }
}

void SetupDialog::manageServers() {
    // Cancel in the server-changed check leaves the manager closed. After the manager closes the
    // list is refilled, because it may have changed. The manager's choice is selected on OK;
    // otherwise the previous selection is kept if it still exists.
    if (!openingServer_.isEmpty() && selectedServer() == openingServer_ && checkServerChanged() == Choice::Cancel)
        return;
    ServerManagerDialog manager(this, selectedServer());
    const bool chosen = manager.exec() == QDialog::Accepted;
    fillServers(chosen ? manager.chosenServer() : selectedServer());
}

void SetupDialog::chooseServerDataSource() {
    const QString server = selectedServer();
    if (server.isEmpty())
        return;
    ServerTarget target;
    target.serverName = s(server);
    target.user = s(user_->text());
    target.password = s(password_->text());
    target.encryption = s(encryption_->text());
    // For the opening server, the address, port and stored IP come from the record, which can
    // differ from the list entry. For any other server they come from the list. In both cases the
    // stored IP is passed only when TryIP starts with 'Y'.
    if (server == openingServer_) {
        target.networkAddr = record_.get(kNetworkAddr);
        target.port = record_.get(kPort);
        if (record_.get(kTryIp).rfind('Y', 0) == 0)
            target.storedIp = record_.get(kStoredIp);
    } else {
        const qn::session::ServerList list;
        const auto def = list.definition(target.serverName);
        target.networkAddr = def.ip;
        target.port = def.port;
        if (def.tryIP.rfind('Y', 0) == 0)
            target.storedIp = def.storedIP;
    }
    ServerDataSourcesDialog chooser(this, target, serverDsn_->text());
    // When load fails it has already told the user, so the chooser is never shown.
    if (chooser.load() && chooser.exec() == QDialog::Accepted)
        serverDsn_->setText(chooser.chosenDataSource());
}

void SetupDialog::confirm() {
    // The bulk row count reuses the timeout check, and an empty count is allowed.
    if (!validTimeout(s(timeout_->text()))) {
        gw::prompt().message(text(2), driverCaption(), gw::PromptIcon::Warning);
        timeout_->setFocus();
        return;
    }
    // Empty leaves the driver's default.
    if (setupMode() && !bulkRows_->text().trimmed().isEmpty() && !validTimeout(s(bulkRows_->text()))) {
        gw::prompt().message("The number of bulk rows must be a positive number, or zero to read row by row.",
                             driverCaption(), gw::PromptIcon::Warning);
        bulkRows_->setFocus();
        return;
    }
    // These fields are written into the record before the server-changed check. A Cancel there
    // therefore keeps the dialog open with the record already holding them.
    if (setupMode()) {
        record_.set(kBulkRowset, s(bulkRows_->text().trimmed()), true);
        record_.set(kDsn, s(name_->text()), true);
        record_.set(kDescription, s(description_->text()), true);
        record_.set(kAllowGetData, getData_->isChecked() ? "1" : "0", true);
        record_.set(kAllowDataDict, dataDict_->isChecked() ? "1" : "0", true);
    }
    record_.set(kServerDsn, s(serverDsn_->text()), true);
    record_.set(kUid, s(user_->text()), true);
    record_.set(kPwd, s(password_->text()), true);
    record_.set(kTimeout, s(timeout_->text().trimmed()), true);
    if (!openingServer_.isEmpty() && selectedServer() == openingServer_ && checkServerChanged() == Choice::Cancel)
        return;
    const std::string server = s(selectedServer());
    // The server name is stored before the plugin check, so a rejected plugin still leaves the new
    // server name in the record.
    record_.set(kServerName, server, true);
    if (!pluginAccepted(encryption_->text())) {
        encryption_->setFocus();
        return;
    }
    record_.set(kEncryption, s(encryption_->text()), true);
    // The selected server's list entry overwrites the record's address, TryIP, port and stored IP,
    // so the record follows the list from here on.
    const qn::session::ServerList list;
    const auto def = list.definition(server);
    record_.set(kNetworkAddr, def.ip, true);
    record_.set(kTryIp, def.tryIP, true);
    record_.set(kPort, def.port, true);
    record_.set(kStoredIp, def.storedIP, true);
    // A data source that could not be written ends the dialog without success.
    if (setupMode() && writeDataSource(record_) != WriteResult::Written) {
        gw::prompt().message(QStringLiteral("The data source could not be registered with the ODBC installer."),
                             driverCaption(), gw::PromptIcon::Warning);
        reject();
        return;
    }
    accept();
}

} // namespace qn::setup
