/*
 * Shows a modal dialog with a menu bar, a toolbar and a large plain-text editor that starts with
 * the caller's text. The File menu's Exit item and the toolbar's Exit button both run exitScreen,
 * which passes the edited text to the stored deliver callback and accepts the dialog. runBigInput
 * turns a caller key into a target through bigInputTarget, picks the matching callback from
 * BigInputTargets and runs the dialog until it closes.
 */
#include "BigInputWindow.h"

#include "ItemsWindowRules.h"
#include "ToolbarIcons.h"

#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace gw {

BigInputWindow::BigInputWindow(const QString& text, std::function<void(const QString&)> deliver, QWidget* parent)
    : QDialog(parent), deliver_(std::move(deliver))
{
    setObjectName(QStringLiteral("frmBigInput"));
    setWindowTitle(QStringLiteral("Full Screen Input Form"));
    setModal(true);

    auto* menus = new QMenuBar(this);
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    QAction* exitItem = file->addAction(QStringLiteral("E&xit"));
    exitItem->setObjectName(QStringLiteral("mnuExit"));
    connect(exitItem, &QAction::triggered, this, &BigInputWindow::exitScreen);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbToolBar"));
    QAction* exitButton = bar->addAction(toolbarIcon(QStringLiteral("Exit")), QStringLiteral("Exit"));
    exitButton->setObjectName(QStringLiteral("Exit"));
    exitButton->setToolTip(QStringLiteral("Exit the screen"));
    connect(exitButton, &QAction::triggered, this, &BigInputWindow::exitScreen);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("txtBigInput"));
    QFont f = text_->font();
    f.setPointSize(12);
    text_->setFont(f);
    text_->setPlainText(text);
    // The whole text starts selected, so typing replaces it at once.
    text_->selectAll();

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Set on the layout, the menu bar sits above every item added below it and takes no share of
    // the stretch.
    v->setMenuBar(menus);
    v->addWidget(bar);
    v->addWidget(text_, 1);
    resize(640, 480);
}

void BigInputWindow::exitScreen()
{
    // With no callback (an unknown key, or a target that is not set) Exit still closes the dialog
    // but hands back nothing.
    if (deliver_)
        deliver_(text_->toPlainText());
    accept();
}

void runBigInput(const QString& callerKey, const QString& text, const BigInputTargets& targets, QWidget* parent)
{
    const BigInputTarget target = bigInputTarget(callerKey);
    std::function<void(const QString&)> deliver;
    switch (target.kind) {
    case BigInputTarget::Kind::ItemDescription: deliver = targets.itemDescription; break;
    case BigInputTarget::Kind::AdStudioText:
        if (targets.adStudioText)
            deliver = [&targets, i = target.index](const QString& t) { targets.adStudioText(i, t); };
        break;
    // Kind::None leaves deliver empty, so Exit only closes the editor.
    case BigInputTarget::Kind::None: break;
    }
    BigInputWindow editor(text, deliver, parent);
    editor.exec();
}

} // namespace gw
