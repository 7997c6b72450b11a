/*
 * Supplies what the setup dialogs share: string-table text with its %s and %d fields filled, the
 * driver caption, the help page location, a QDialog base that routes the Help button, F1 and
 * What's This requests to one showHelp, and small factories that tag controls with an object name
 * and a controlId property. The help page is looked up once beside the driver library and can be
 * replaced with setHelpFile; showHelp opens it in the browser with the dialog's help context as
 * the URL fragment.
 */
#include "DialogBase.h"

#include "driver/odbc/StringTable.h"
#include "driver/wire/Plugin.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace qn::setup {
namespace {

QString &helpPath() {
    // The lambda runs once, on the first call; a missing file leaves the path empty, which hides
    // Help buttons.
    static QString path = [] {
        const QString beside = QString::fromStdString(qn::driverDirectory()) + "/quillnet-help.html";
        return QFileInfo::exists(beside) ? beside : QString();
    }();
    return path;
}

} // namespace

QString text(int id, const QStringList &fields) {
    QString t = QString::fromStdString(qn::odbc::stringEntry(id));
    for (const QString &f : fields) {
        // Each field fills whichever of %s or %d comes first; placeholders left over stay as
        // written and surplus fields are dropped, e.g. string 53 with {"Office"} gives "Delete the
        // Office server?".
        const int s = t.indexOf("%s"), d = t.indexOf("%d");
        const int at = s < 0 ? d : (d < 0 ? s : std::min(s, d));
        if (at < 0)
            break;
        t.replace(at, 2, f);
    }
    return t;
}

QString driverCaption() { return text(4); }

QString helpFile() { return helpPath(); }
void setHelpFile(const QString &path) { helpPath() = path; }

DialogBase::DialogBase(QWidget *parent, int helpContext) : QDialog(parent), helpContext_(helpContext) {}

void DialogBase::addHelpButton(QDialogButtonBox *box) {
    auto *help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName("cmdHelp");
    help->setProperty("controlId", 999);
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(); });
    box->addButton(help, QDialogButtonBox::HelpRole);
    // Visibility is fixed when the button is built, so a later setHelpFile neither shows nor hides
    // existing buttons.
    help->setVisible(!helpFile().isEmpty());
}

void DialogBase::showHelp() {
    // While F11 or Z is held down, a help request shows a version message in place of the page.
    if (f11Held_ || zHeld_) {
        gw::prompt().message(QStringLiteral("Version %1.%2.%3.").arg("1", "02", "0001"), QStringLiteral("ZZ"));
        return;
    }
    if (helpFile().isEmpty())
        return;
    QUrl url = QUrl::fromLocalFile(helpFile());
    url.setFragment(QString::number(helpContext_));
    gw::prompt().openInBrowser(url.toString());
}

void DialogBase::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F11)
        f11Held_ = true;
    else if (event->key() == Qt::Key_Z)
        zHeld_ = true;
    // F1 is consumed here and never reaches QDialog.
    if (event->key() == Qt::Key_F1) {
        showHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogBase::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F11)
        f11Held_ = false;
    else if (event->key() == Qt::Key_Z)
        zHeld_ = false;
    QDialog::keyReleaseEvent(event);
}

bool DialogBase::event(QEvent *event) {
    if (event->type() == QEvent::WhatsThis || event->type() == QEvent::EnterWhatsThisMode) {
        showHelp();
        return true;
    }
    return QDialog::event(event);
}

QLineEdit *namedField(QWidget *parent, const char *name, int id, int maxLength) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setProperty("controlId", id);
    e->setMaxLength(maxLength);
    return e;
}

QPushButton *namedButton(QWidget *parent, const QString &label, const char *name, int id) {
    auto *b = new QPushButton(label, parent);
    b->setObjectName(name);
    b->setProperty("controlId", id);
    b->setAutoDefault(false);
    return b;
}

QLabel *buddyLabel(const QString &text, QWidget *buddy) {
    auto *l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}

Choice askYesNoCancel(const QString &message, const QString &caption) {
    switch (gw::prompt().message(message, caption, gw::PromptIcon::Question, gw::PromptButtons::YesNoCancel)) {
    case gw::PromptAnswer::Yes:
        return Choice::Yes;
    case gw::PromptAnswer::No:
        return Choice::No;
    default:
        return Choice::Cancel;
    }
}

} // namespace qn::setup
