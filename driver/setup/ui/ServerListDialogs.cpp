/*
 * Two list dialogs built on DialogBase. The server manager shows the stored server names, rebuilt
 * from a fresh ServerList after every change; Add and Edit run the properties dialog modally and,
 * when it is accepted, reselect the name it saved, while Delete asks first and then removes the
 * entry. The data source dialog starts empty: its caller must run load, which asks the target
 * server for its data source names and warns on failure. In both, OK or a double-click records the
 * selected name and accepts, and with no selection it rejects.
 */
#include "ServerListDialogs.h"

#include "ServerPropertiesDialog.h"

#include "driver/session/ServerList.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qn::setup {
namespace {

void selectText(QListWidget *list, const QString &value) {
    // The match is exact and case-sensitive; with no match the current item is left alone, which
    // after a clear means nothing is selected.
    const auto found = list->findItems(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        list->setCurrentItem(found.first());
}

} // namespace

ServerManagerDialog::ServerManagerDialog(QWidget *parent, const QString &server) : DialogBase(parent, 28003) {
    setWindowTitle(QStringLiteral("Quill Net Server Manager"));
    setObjectName("dlgServerManager");
    list_ = new QListWidget(this);
    list_->setObjectName("lstServers");
    list_->setProperty("controlId", 1012);
    auto *label = new QLabel(QStringLiteral("Server List"), this);
    label->setBuddy(list_);
    auto *add = namedButton(this, QStringLiteral("&Add..."), "cmdAdd", 1013);
    edit_ = namedButton(this, QStringLiteral("&Edit..."), "cmdEdit", 1014);
    delete_ = namedButton(this, QStringLiteral("&Delete"), "cmdDelete", 1015);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {add, edit_, delete_})
        side->addWidget(b);
    side->addStretch();
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("cmdOk");
    addHelpButton(buttons);
    auto *row = new QHBoxLayout;
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(label);
    listColumn->addWidget(list_);
    row->addLayout(listColumn);
    row->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);

    connect(add, &QPushButton::clicked, this, [this] { addServer(); });
    connect(edit_, &QPushButton::clicked, this, [this] { editServer(); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteServer(); });
    connect(ok, &QPushButton::clicked, this, [this] { choose(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    refill(server);
}

void ServerManagerDialog::refill(const QString &select) {
    list_->clear();
    const qn::session::ServerList servers;
    // ServerList positions run from 1 to count.
    for (int i = 1, n = servers.count(); i <= n; ++i)
        list_->addItem(QString::fromStdString(servers.nameAt(i)));
    // updateButtons runs explicitly so that Edit and Delete match the new selection even if no
    // row-change signal fired.
    selectText(list_, select);
    updateButtons();
}

void ServerManagerDialog::updateButtons() {
    const bool selected = list_->currentItem() != nullptr;
    edit_->setEnabled(selected);
    delete_->setEnabled(selected);
}

void ServerManagerDialog::runProperties(const QString &server) {
    ServerPropertiesDialog properties(this, server);
    // A cancelled properties dialog leaves the list untouched; an accepted one may have changed
    // the stored servers, so the list is reread with the saved name selected.
    if (properties.exec() == QDialog::Accepted)
        refill(properties.serverName());
}

void ServerManagerDialog::addServer() { runProperties(QString()); }

void ServerManagerDialog::editServer() {
    if (list_->currentItem())
        runProperties(list_->currentItem()->text());
}

void ServerManagerDialog::deleteServer() {
    if (!list_->currentItem())
        return;
    const QString name = list_->currentItem()->text();
    // String 53 names the server in the question; any answer other than Yes keeps the server.
    if (gw::prompt().message(text(53, {name}), driverCaption(), gw::PromptIcon::Question,
                             gw::PromptButtons::YesNo) != gw::PromptAnswer::Yes)
        return;
    qn::session::ServerList servers;
    servers.remove(name.toStdString());
    // Refilling with no name leaves nothing selected, which disables Edit and Delete.
    refill(QString());
}

void ServerManagerDialog::choose() {
    // OK with no selection closes the dialog as rejected, so chosen_ is written only on accept.
    if (!list_->currentItem()) {
        reject();
        return;
    }
    chosen_ = list_->currentItem()->text();
    accept();
}

ServerDataSourcesDialog::ServerDataSourcesDialog(QWidget *parent, const ServerTarget &target,
                                                 const QString &current)
    : DialogBase(parent, 28002), target_(target), current_(current) {
    setWindowTitle(QStringLiteral("%1 Data Sources").arg(QString::fromStdString(target.serverName)));
    setObjectName("dlgServerDataSources");
    list_ = new QListWidget(this);
    list_->setObjectName("lstDataSources");
    list_->setProperty("controlId", 1011);
    auto *label = new QLabel(QStringLiteral("Select a Data Source"), this);
    label->setBuddy(list_);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("cmdOk");
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
    addHelpButton(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { choose(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool ServerDataSourcesDialog::load() {
    std::vector<std::string> names;
    std::string error;
    // On failure, an empty error falls back to string 61 for the warning, and the list stays
    // empty.
    if (!serverDataSources(target_, names, error)) {
        gw::prompt().message(error.empty() ? text(61) : QString::fromStdString(error), driverCaption(),
                             gw::PromptIcon::Warning);
        return false;
    }
    for (const std::string &n : names)
        list_->addItem(QString::fromStdString(n));
    // The current name wins when the server offers it; otherwise the first row is selected, and an
    // empty list leaves no selection, so OK rejects.
    selectText(list_, current_);
    if (!list_->currentItem() && list_->count() > 0)
        list_->setCurrentRow(0);
    return true;
}

void ServerDataSourcesDialog::choose() {
    if (!list_->currentItem()) {
        reject();
        return;
    }
    chosen_ = list_->currentItem()->text();
    accept();
}

} // namespace qn::setup
