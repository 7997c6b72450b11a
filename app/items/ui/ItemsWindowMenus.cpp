// The main window's menus and toolbar: every item, shortcut, separator, button, tool tip
// and picture.

#include "ItemsWindow.h"

#include "ToolbarIcons.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace gw {

// Registers the action in commands_ under its object name; this is how command(), bindCommand and
// setCommandEnabled find it. Registering a name a second time replaces the earlier entry.
QAction* ItemsWindow::menuItem(QMenu* menu, const char* name, const QString& text, const QKeySequence& keys)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    if (!keys.isEmpty())
        a->setShortcut(keys);
    commands_.insert(a->objectName(), a);
    return a;
}

// The key serves as object name, action text and commands_ key, and the image is resolved through
// toolbarIcon. Menu names and toolbar keys share one hash, so they must not collide.
QAction* ItemsWindow::button(const QString& key, const QString& image, const QString& toolTip)
{
    QAction* a = toolBar_->addAction(toolbarIcon(image), key);
    a->setObjectName(key);
    a->setToolTip(toolTip);
    commands_.insert(key, a);
    return a;
}

// Menus appear on the bar in the order they are added, and each top-level menu gets its own object
// name.
void ItemsWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    menuItem(file, "mnuOptions", QStringLiteral("&Options..."));
    menuItem(file, "mnuMaint", QStringLiteral("&Maintenance"));
    menuItem(file, "mnuExport", QStringLiteral("&Export Items..."));
    menuItem(file, "mnuImport", QStringLiteral("&Import Items..."));
    menuItem(file, "mnuExit", QStringLiteral("E&xit"));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    menuItem(edit, "mnuCut", QStringLiteral("Cu&t"));
    menuItem(edit, "mnuCopy", QStringLiteral("&Copy"));
    menuItem(edit, "mnuPaste", QStringLiteral("&Paste"));

    QMenu* items = bar->addMenu(QStringLiteral("&Items"));
    items->setObjectName(QStringLiteral("mnuItems"));
    menuItem(items, "mnuAdd", QStringLiteral("&Add"));
    menuItem(items, "mnuDelete", QStringLiteral("&Delete"));
    items->addSeparator();
    menuItem(items, "mnuFirst", QStringLiteral("&First"));
    menuItem(items, "mnuPrevious", QStringLiteral("&Previous"));
    menuItem(items, "mnuNext", QStringLiteral("&Next"));
    menuItem(items, "mnuLast", QStringLiteral("&Last"));

    QMenu* actions = bar->addMenu(QStringLiteral("&Actions"));
    actions->setObjectName(QStringLiteral("mnuActions"));
    menuItem(actions, "mnuSpell", QStringLiteral("Check &Spelling"));
    menuItem(actions, "mnuUpload", QStringLiteral("&Upload Images"));
    actions->addSeparator();
    menuItem(actions, "mnuListingLocally", QStringLiteral("View Listing &Locally"));
    menuItem(actions, "mnuListingRemotely", QStringLiteral("View Listing &Remotely"));
    actions->addSeparator();
    menuItem(actions, "mnuStart", QStringLiteral("Ebay's Start &Auction Screen"));
    menuItem(actions, "mnuEbayList", QStringLiteral("Ebay's Listing for &Item"));
    menuItem(actions, "mnuAllOpenRep", QStringLiteral("Ebay's All &Open Item Report"));
    actions->addSeparator();
    menuItem(actions, "mnuEnded", QStringLiteral("&Ending an Auction"));
    actions->addSeparator();
    menuItem(actions, "mnuActionsViewCounters", QStringLiteral("View &Counters"));
    actions->addSeparator();
    menuItem(actions, "mnuDuplicate", QStringLiteral("&Duplicate Auction"));
    menuItem(actions, "mnuCleanup", QStringLiteral("Clea&nup"));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    for (const char* name : {"mnuActive", "mnuInactive", "mnuAll"}) {
        // A function-local static, so the table is built only once even though the loop reads it
        // three times.
        static const QHash<QString, QPair<QString, QKeySequence>> texts = {
            {QStringLiteral("mnuActive"), {QStringLiteral("A&ctive"), QKeySequence(Qt::CTRL | Qt::Key_A)}},
            {QStringLiteral("mnuInactive"), {QStringLiteral("&Inactive"), QKeySequence(Qt::CTRL | Qt::Key_I)}},
            {QStringLiteral("mnuAll"), {QStringLiteral("&All"), QKeySequence(Qt::CTRL | Qt::Key_L)}}};
        const auto t = texts.value(QLatin1String(name));
        menuItem(view, name, t.first, t.second)->setCheckable(true);
    }
    command(QStringLiteral("mnuAll"))->setChecked(true);
    view->addSeparator();
    menuItem(view, "mnuFind", QStringLiteral("&Find"), QKeySequence(Qt::Key_F3));
    menuItem(view, "mnuFindAgain", QStringLiteral("Find A&gain"), QKeySequence(Qt::Key_F4));
    view->addSeparator();
    // Toolbar and Status Bar start checked to match the bars, which are visible by default.
    // toggleToolBar and toggleStatusBar keep the check marks in step.
    QAction* tb = menuItem(view, "mnuToolbar", QStringLiteral("&Toolbar"));
    tb->setCheckable(true);
    tb->setChecked(true);
    QAction* sb = menuItem(view, "mnuStatusBar", QStringLiteral("&Status Bar"));
    sb->setCheckable(true);
    sb->setChecked(true);

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    menuItem(tools, "mnuLotwatch", QStringLiteral("&Lotwatch"));
    // Unlike the other separators, this one is stored in a member so it can be reached after
    // building; spellSeparator_ does the same on the toolbar.
    lotwatchSeparator_ = tools->addSeparator();
    menuItem(tools, "mnuCalculator", QStringLiteral("&Calculator"));
    menuItem(tools, "mnuCalendar", QStringLiteral("C&alendar"));
    tools->addSeparator();
    menuItem(tools, "mnuDashboard", QStringLiteral("&Dashboard"));
    menuItem(tools, "mnuSalesReport", QStringLiteral("Sales &Report"));

    QMenu* links = bar->addMenu(QStringLiteral("&Links"));
    links->setObjectName(QStringLiteral("mnuLinks"));
    // Ten link items, mnuLink0 to mnuLink9, start with empty text. refreshLinks fills their
    // captions and visibility, and wireCommands binds each one by its object name.
    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "mnuLink" + QByteArray::number(i);
        links_[static_cast<size_t>(i)] = menuItem(links, name.constData(), QString());
    }
    links->addSeparator();

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    menuItem(help, "mnuGuide", QStringLiteral("&User's Guide"));
    menuItem(help, "mnuHomePage", QStringLiteral("Ravenmoor &Home Page"));
    menuItem(help, "mnuAbout", QStringLiteral("&About"));
}

void ItemsWindow::buildToolBar()
{
    // A fixed toolbar showing icons only at 22x22. The key text is therefore not displayed, and
    // the tool tip is the only label.
    toolBar_ = addToolBar(QStringLiteral("Toolbar"));
    toolBar_->setObjectName(QStringLiteral("tbToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(22, 22));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button(QStringLiteral("Options"), QStringLiteral("Options"), QStringLiteral("Options"));
    toolBar_->addSeparator();
    button(QStringLiteral("Add"), QStringLiteral("Add"), QStringLiteral("Add an Auction"));
    button(QStringLiteral("Del"), QStringLiteral("Del"), QStringLiteral("Delete an Auction Item"));
    button(QStringLiteral("First"), QStringLiteral("First"), QStringLiteral("Go to First Auction Item"));
    button(QStringLiteral("Prev"), QStringLiteral("Prev"), QStringLiteral("Go to Previous Auction Item"));
    button(QStringLiteral("Next"), QStringLiteral("Next"), QStringLiteral("Go to Next Auction Item"));
    button(QStringLiteral("Last"), QStringLiteral("Last"), QStringLiteral("Go to Last Auction Item"));
    spellSeparator_ = toolBar_->addSeparator();
    button(QStringLiteral("SpellCheck"), QStringLiteral("SpellCheck"), QStringLiteral("Spell Check"));
    button(QStringLiteral("Find"), QStringLiteral("Find"), QStringLiteral("Find an item"));
    toolBar_->addSeparator();
    button(QStringLiteral("Upload"), QStringLiteral("Upload"), QStringLiteral("Upload Images"));
    // Several buttons use an image name different from their key: Ended uses AutoMail, and EAdd,
    // EList and EAll use AddItem, ViewListing and ViewAllAuc.
    button(QStringLiteral("Ended"), QStringLiteral("AutoMail"), QStringLiteral("Auction Ended"));
    toolBar_->addSeparator();
    button(QStringLiteral("Locally"), QStringLiteral("Locally"),
           QStringLiteral("Preview the Listing using images from the local drive."));
    button(QStringLiteral("Remotely"), QStringLiteral("Remotely"),
           QStringLiteral("Preview the listing using images from the internet."));
    button(QStringLiteral("EAdd"), QStringLiteral("AddItem"), QStringLiteral("Go to Ebay's Add Auction Panel"));
    button(QStringLiteral("EList"), QStringLiteral("ViewListing"), QStringLiteral("Go to Ebay's Auction Listing "));
    button(QStringLiteral("EAll"), QStringLiteral("ViewAllAuc"), QStringLiteral("View Status of All Open Auctions"));
    button(QStringLiteral("Dashboard"), QStringLiteral("Dashboard"), QStringLiteral("Dashboard: what needs doing"));
    button(QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help"));
    button(QStringLiteral("Exit"), QStringLiteral("Exit"), QStringLiteral("Exit"));
}

// Returns the tool button the toolbar made for that action. Returns null for a name with no action
// or an action without a toolbar widget, such as a menu-only item.
QToolButton* ItemsWindow::toolButton(const QString& key) const
{
    QAction* a = commands_.value(key);
    return a ? qobject_cast<QToolButton*>(toolBar_->widgetForAction(a)) : nullptr;
}

// Returns null for any name not registered by menuItem or button.
QAction* ItemsWindow::command(const QString& name) const
{
    return commands_.value(name);
}

} // namespace gw
