// Ad Studio's controls, tabs and menus.

#include "AdStudio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

namespace gw {

namespace {

// Captions of the text rows, one per theme slot in slot order; buildTextTab puts caption i beside
// box txtListText_i.
const char* const SlotCaptions[ThemeSlots] = {"Heading:", "Sub Heading:", "Description", "Payment Options:",
                                              "Tax Message:", "Reserve Message:", "See Other Link:"};

// Builds the object name of a member of an indexed control array: indexed("txtListText", 3) gives
// "txtListText_3".
QString indexed(const char* name, int i)
{
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i);
}

// Sets the Qt object name and returns the same pointer with its own type, so creation, naming and
// assignment to a typed member fit in one expression.
template <typename W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

QPushButton* button(const QString& name, const QString& text)
{
    return named(new QPushButton(text), name);
}

} // namespace

// Builds the window in order: menu bar, theme combo, the tab strip with one frame per page, then
// the OK, Apply and Cancel row. The root layout must exist before buildMenus runs, because
// buildMenus attaches the menu bar through layout().
void AdStudio::build()
{
    setObjectName(QStringLiteral("frmAdStudio"));
    setWindowTitle(QStringLiteral("Ad Studio"));
    setModal(false);

    auto* root = new QVBoxLayout(this);
    buildMenus();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Theme:")));
    cmbThemes_ = named(new QComboBox, QStringLiteral("cmbThemes"));
    cmbThemes_->setMinimumWidth(220);
    top->addWidget(cmbThemes_);
    top->addStretch();
    root->addLayout(top);

    tabs_ = named(new QTabBar, QStringLiteral("TabStrip1"));
    tabs_->addTab(QStringLiteral("Text"));
    tabs_->addTab(QStringLiteral("Media Files"));
    tabs_->addTab(QStringLiteral("Table"));
    root->addWidget(tabs_);
    // The three pages are built first so each can be wrapped in its own frame below; index i of
    // pages, frames_ and the tab strip refer to the same tab.
    QWidget* pages[3] = {buildTextTab(), buildMediaTab(), buildTableTab()};
    for (int i = 0; i < 3; ++i) {
        frames_[i] = named(new QFrame, indexed("framTabFrame", i));
        frames_[i]->setFrameShape(QFrame::StyledPanel);
        auto* l = new QVBoxLayout(frames_[i]);
        l->addWidget(pages[i]);
        root->addWidget(frames_[i]);
        // Only the Text page's frame starts visible, matching the tab strip's first tab.
        frames_[i]->setVisible(i == 0);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = button(QStringLiteral("cmdOK"), QStringLiteral("&Ok"));
    // As the default button, OK is the one Enter triggers in the dialog.
    ok->setDefault(true);
    auto* apply = button(QStringLiteral("cmdApply"), QStringLiteral("&Apply"));
    auto* cancel = button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
}

QWidget* AdStudio::buildTextTab()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    // Only entries 0 and 2 hold sample text; the loop below writes a sample only into those two
    // boxes.
    const QString samples[ThemeSlots] = {
        QStringLiteral("The short description will be used for the heading."), QString(),
        QStringLiteral("The description from the current item will be filled in here.  This is just a sample so "
                       "you can see what the text will look like.")};
    for (int i = 0; i < ThemeSlots; ++i) {
        g->addWidget(new QLabel(QString::fromLatin1(SlotCaptions[i])), i, 0);
        listText_[i] = named(new QPlainTextEdit, indexed("txtListText", i));
        // The Description box (slot 2) is taller than the others, 64 pixels against 44.
        listText_[i]->setFixedHeight(i == 2 ? 64 : 44);
        listText_[i]->setMinimumWidth(360);
        // The filter sits on the viewport, which receives the mouse events of a QPlainTextEdit, so
        // eventFilter sees clicks into the text area itself.
        listText_[i]->viewport()->installEventFilter(this);
        // Heading and Description show fixed samples and are read-only; as the samples say, their
        // text comes from the item's short description and description.
        if (i == 0 || i == 2) {
            listText_[i]->setPlainText(samples[i]);
            listText_[i]->setReadOnly(true);
        }
        g->addWidget(listText_[i], i, 1);
        // The swatch button has no text; it is named cmdSwatch_i, so the swatch and the slot it
        // belongs to share index i.
        swatch_[i] = button(indexed("cmdSwatch", i), QString());
        swatch_[i]->setFixedSize(28, 22);
        swatch_[i]->setToolTip(QStringLiteral("Text colour"));
        g->addWidget(swatch_[i], i, 2);
        // The font name is only shown here, read-only, beside the Choose button on the same row.
        fontName_[i] = named(new QLineEdit, indexed("txtFont", i));
        fontName_[i]->setReadOnly(true);
        fontName_[i]->setFixedWidth(170);
        g->addWidget(fontName_[i], i, 3);
        fontButton_[i] = button(indexed("cmdFont", i), QStringLiteral("Choose"));
        g->addWidget(fontButton_[i], i, 4);
    }
    return page;
}

QWidget* AdStudio::buildMediaTab()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    // Fills one media row: caption, a path box written into the member passed by reference, and a
    // Find button that is not kept in a member and is known only by its object name.
    auto row = [&](int r, const char* caption, QLineEdit*& box, const char* boxName, const char* findName) {
        g->addWidget(new QLabel(QString::fromLatin1(caption)), r, 0);
        box = named(new QLineEdit, QString::fromLatin1(boxName));
        box->setMinimumWidth(320);
        // Each path box gets the window's event filter on the box itself, unlike the text boxes,
        // whose filter sits on the viewport.
        box->installEventFilter(this);
        g->addWidget(box, r, 1);
        g->addWidget(button(QString::fromLatin1(findName), QStringLiteral("Find")), r, 2);
    };
    // Puts a check box into the given cell and writes it into the member passed by reference;
    // check boxes share the row of the path box they belong to, in columns 3 and 4.
    auto check = [&](int r, int c, QCheckBox*& box, const char* name, const char* text) {
        box = named(new QCheckBox(QString::fromLatin1(text)), QString::fromLatin1(name));
        g->addWidget(box, r, c);
    };
    row(0, "Back Image:", background_, "txtBackgroundImage", "cmdFind");
    row(1, "Sound File:", sound_, "txtSoundFile", "cmdFindSound");
    check(1, 3, loop_, "chkLoop", "Loop");
    row(2, "Border Img:", border_, "txtBorderImage", "cmdFindBorderImg");
    check(2, 3, borderTop_, "chkBorderImgTop", "Top");
    check(2, 4, borderBottom_, "chkBorderImgBot", "Bottom");
    row(3, "Title Img:", title_, "txtTitleImage", "cmdFindTitleImg");
    check(3, 3, titleLeft_, "chkTitleImgLeft", "Left");
    check(3, 4, titleRight_, "chkTitleImgRight", "Right");
    row(4, "Inline Img:", inline_, "txtInlineImage", "cmdFindInlineImg");
    check(4, 3, inlineOn_, "chkInlineImg", "Show");
    g->addWidget(button(QStringLiteral("cmdUploadMedia"), QStringLiteral("Upload Media Files")), 5, 1, 1, 1,
                 Qt::AlignLeft);
    // The stretch on the empty row below the last control keeps the rows packed at the top when
    // the dialog grows.
    g->setRowStretch(6, 1);
    return page;
}

QWidget* AdStudio::buildTableTab()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    g->addWidget(new QLabel(QStringLiteral("Background Color:")), 0, 0);
    tableColor_ = button(QStringLiteral("cmdTableColor"), QString());
    tableColor_->setFixedSize(60, 24);
    g->addWidget(tableColor_, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Cell Alignment:")), 1, 0);
    cellAlign_ = named(new QComboBox, QStringLiteral("cmbCellAlign"));
    cellAlign_->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    g->addWidget(cellAlign_, 1, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Border Width:")), 2, 0);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(new QLabel(QStringLiteral("0")));
    borderWidth_ = named(new QSlider(Qt::Horizontal), QStringLiteral("slBorderWidth"));
    // Border width runs from 0 to 10, the two end labels placed on either side of the slider.
    borderWidth_->setRange(0, 10);
    borderWidth_->setTickPosition(QSlider::TicksBelow);
    borderWidth_->setMinimumWidth(200);
    sliderRow->addWidget(borderWidth_);
    sliderRow->addWidget(new QLabel(QStringLiteral("10")));
    g->addLayout(sliderRow, 2, 1, Qt::AlignLeft);
    g->setRowStretch(3, 1);
    g->setColumnStretch(2, 1);
    return page;
}

void AdStudio::buildMenus()
{
    // The menu bar is handed to the root layout, the QVBoxLayout created in build; this is why
    // build creates that layout before calling this method.
    auto* bar = named(new QMenuBar(this), QStringLiteral("mnuBar"));
    layout()->setMenuBar(bar);
    // Adds a named action to a menu and runs f when it is triggered; f is copied into the
    // connection, so it lives as long as the action.
    auto action = [this](QMenu* menu, const char* name, const char* text, std::function<void()> f) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [f] { f(); });
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    // Saves through run, which then shows the session's state, and only afterwards hides the
    // window; hiding keeps the one instance of the run.
    action(file, "mnuExitSave", "Exit and Save", [this] {
        run([this] { session_.save(); });
        hide();
    });
    // Hides without running any session command.
    action(file, "mnuExitNoSave", "Exit No Save", [this] { hide(); });
    QMenu* themeset = bar->addMenu(QStringLiteral("Themeset"));
    action(themeset, "mnuThemesetNew", "New", [this] { run([this] { session_.themesetNew(); }); });
    action(themeset, "mnuThemesetOpen", "Open", [this] { run([this] { session_.themesetOpen(); }); });
    QMenu* themes = bar->addMenu(QStringLiteral("Themes"));
    action(themes, "mnuThemesNew", "New", [this] { run([this] { session_.newTheme(); }); });
    action(themes, "mnuThemesSave", "Save", [this] { run([this] { session_.save(); }); });
    action(themes, "mnuThemesSaveAs", "Save As", [this] { run([this] { session_.saveAs(); }); });
    themes->addSeparator();
    action(themes, "mnuThemesDelete", "Delete", [this] { run([this] { session_.deleteTheme(); }); });
    QMenu* actions = bar->addMenu(QStringLiteral("Actions"));
    action(actions, "mnuUploadMedia", "Upload Media Files", [this] { run([this] { session_.uploadMedia(); }); });
    // The spelling check is a hook set from outside; while it is unset, this item does nothing.
    action(actions, "mnuCheckSpelling", "Check Spelling", [this] {
        if (checkSpelling)
            checkSpelling();
    });
    QAction* preview = bar->addAction(QStringLiteral("Preview"));
    preview->setObjectName(QStringLiteral("mnuPreview"));
    // The Preview action is created and named but hidden, so it does not show in the menu bar.
    preview->setVisible(false);
}

} // namespace gw
