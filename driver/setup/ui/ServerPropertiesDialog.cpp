/*
 * Edits one server entry of the server list. The constructor reads the entry's IP, Port and TryIP
 * keys into the fields, and every text change re-runs updateButtons, so Find Port and OK are
 * enabled only while the fields they need are filled. findPort gets a search plan from the session
 * layer before it probes. save packs the fields into a ServerEdit and leaves the decision to
 * saveServerDefinition, which may put yes/no questions to the user through a callback. On success
 * the stored name is kept for serverName(); otherwise a warning is shown and focus moves to the
 * field the outcome names.
 */
#include "ServerPropertiesDialog.h"

#include "driver/session/Probe.h"
#include "driver/session/ServerDefinition.h"
#include "driver/session/ServerList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qn::setup {
namespace {

// Wraps a field's text as a std::string, the form every session-layer call here takes.
std::string str(const QLineEdit *e) { return e->text().toStdString(); }

} // namespace

ServerPropertiesDialog::ServerPropertiesDialog(QWidget *parent, const QString &server)
    : DialogBase(parent, 28001), original_(server) {
    setWindowTitle(QStringLiteral("Quill Net Server Properties"));
    setObjectName("dlgServerProperties");
    name_ = namedField(this, "txtServerName", 1003, 255);
    address_ = namedField(this, "txtNetworkAddress", 1001, 255);
    port_ = namedField(this, "txtServerPort", 10005, 10);
    findPort_ = namedButton(this, QStringLiteral("&Find Port"), "cmdFindPort", 1008);
    storeIp_ = new QCheckBox(QStringLiteral("Store IP Address for faster connections"), this);
    storeIp_->setObjectName("chkStoreIp");
    storeIp_->setProperty("controlId", 1010);

    auto *form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("Server &Name:"), name_), name_);
    form->addRow(buddyLabel(QStringLiteral("Network &Address:"), address_), address_);
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(port_);
    portRow->addWidget(findPort_);
    form->addRow(buddyLabel(QStringLiteral("Server &Port:"), port_), portRow);
    form->addRow(QString(), storeIp_);
    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    ok_->setObjectName("cmdOk");
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
    addHelpButton(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Keys missing from the entry fall back to Port "4545" and TryIP "Yes". The box is ticked only
    // when the value starts with an upper-case 'Y', so "Yes" ticks it while "yes" and "No" do not.
    const qn::session::ServerList list;
    const std::string s = server.toStdString();
    name_->setText(server);
    address_->setText(QString::fromStdString(list.readKey(s, "IP")));
    port_->setText(QString::fromStdString(list.readKey(s, "Port", "4545")));
    storeIp_->setChecked(list.readKey(s, "TryIP", "Yes").rfind('Y', 0) == 0);

    // Each edit of name, address or port re-evaluates the buttons, so their enabled state always
    // follows the current text.
    for (QLineEdit *e : {name_, address_, port_})
        connect(e, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    connect(findPort_, &QPushButton::clicked, this, [this] { findPort(); });
    connect(ok_, &QPushButton::clicked, this, [this] { save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Run once after loading, so the buttons match the loaded text before the user types anything.
    updateButtons();
}

void ServerPropertiesDialog::updateButtons() {
    // Find Port needs a name and an address; OK also needs a port. For example, with name and
    // address filled and port empty, Find Port is enabled and OK is not.
    const bool named = !name_->text().isEmpty() && !address_->text().isEmpty();
    findPort_->setEnabled(named);
    ok_->setEnabled(named && !port_->text().isEmpty());
}

void ServerPropertiesDialog::findPort() {
    const auto plan = qn::session::planPortSearch(str(address_), str(name_), str(port_));
    // A non-zero messageNumber means the plan rejected the inputs. The warning is shown and the
    // user is returned to the port field without any probing.
    if (plan.messageNumber != 0) {
        gw::prompt().message(text(plan.messageNumber), driverCaption(), gw::PromptIcon::Warning);
        port_->setFocus();
        return;
    }
    // The user must answer Yes to question 39 before the search runs; No leaves the port field
    // untouched.
    if (gw::prompt().message(text(39), driverCaption(), gw::PromptIcon::Question, gw::PromptButtons::YesNo) !=
        gw::PromptAnswer::Yes)
        return;
    if (plan.name.empty())
        return;
    // The wait cursor covers only the blocking search and is restored before any message box
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int found = qn::session::findServerPort(plan.name, plan.low, plan.high, qn::session::kFindPortSeconds);
    QApplication::restoreOverrideCursor();
    // A result of 0 means no port answered between plan.low and plan.high. Message 38 then reports
    // the server name and that range; otherwise the found port replaces the field's text.
    if (found == 0)
        gw::prompt().message(text(38, {QString::fromStdString(plan.name), QString::number(plan.low),
                                       QString::number(plan.high)}),
                             driverCaption(), gw::PromptIcon::Information);
    else
        port_->setText(QString::number(found));
}

void ServerPropertiesDialog::save() {
    qn::session::ServerList list;
    qn::session::ServerEdit edit;
    edit.originalName = original_.toStdString();
    edit.name = str(name_);
    edit.address = str(address_);
    edit.portField = str(port_);
    edit.storeAddress = storeIp_->isChecked();
    // Turns a message number and its string arguments into a Yes/No prompt, so
    // saveServerDefinition can ask its questions without knowing about Qt. It returns true only
    // for Yes.
    auto ask = [](int number, const std::vector<std::string> &args) {
        QStringList fields;
        for (const std::string &a : args)
            fields << QString::fromStdString(a);
        return gw::prompt().message(text(number, fields), driverCaption(), gw::PromptIcon::Question,
                                    gw::PromptButtons::YesNo) == gw::PromptAnswer::Yes;
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto outcome = qn::session::saveServerDefinition(list, edit, ask);
    QApplication::restoreOverrideCursor();
    // The name kept comes from the outcome, not from the field.
    if (outcome.saved) {
        savedName_ = QString::fromStdString(outcome.name);
        accept();
        return;
    }
    // On failure a warning appears only when the outcome carries a message number. Any focus value
    // other than the three listed leaves focus where it is.
    if (outcome.messageNumber != 0)
        gw::prompt().message(text(outcome.messageNumber), driverCaption(), gw::PromptIcon::Warning);
    using Focus = qn::session::SaveOutcome::Focus;
    if (outcome.focus == Focus::Name)
        name_->setFocus();
    else if (outcome.focus == Focus::Address)
        address_->setFocus();
    else if (outcome.focus == Focus::Port)
        port_->setFocus();
}

} // namespace qn::setup
