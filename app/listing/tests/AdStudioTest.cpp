// Ad Studio headless: every command through the scripted prompt, in a program folder holding
// the shipped themeset and media.

#include "AdStudio.h"
#include "ListingFixture.h"
#include "ShippedData.h"

#include "core/ProgramValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>

namespace gw::test {
namespace {


// Each test gets a fresh temporary program folder holding the shipped data, with the shared
// program values reset to point at it. The window is built only by open(), so a test can change
// settings, files or prompt expectations before anything loads.
class AdStudioTest : public PromptTest {
protected:
    // The data is copied before any window exists, because building the window reads standard.adt
    // from ProgramDir. Resetting values() keeps one test's program values from reaching the next.
    void SetUp() override
    {
        gw::test::copyShippedData(dir.path());
        values() = ProgramValues();
        values().ProgramDir = dir.path();
    }
    // The window is destroyed in TearDown, while the fixture and its folder still exist.
    void TearDown() override { studio.reset(); }

    // Building the window loads the themeset and the message texts, so a prompt shown while
    // loading must be expected before this call.
    AdStudio& open()
    {
        studio = std::make_unique<AdStudio>(dir.path());
        return *studio;
    }
    // A missing name is recorded as a failure that carries the name, and the call then returns
    // nullptr.
    template <typename T>
    T* child(const QString& name)
    {
        T* w = studio->findChild<T*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    QAction* menu(const QString& name) { return child<QAction>(name); }
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices. The
    // signal is emitted by hand so the studio's theme-selection handling runs as it would after a
    // click.
    void chooseTheme(const QString& name)
    {
        auto* list = child<QComboBox>("cmbThemes");
        const int i = list->findText(name);
        ASSERT_GE(i, 0);
        list->setCurrentIndex(i);
        emit list->activated(i);
    }
    // Sending a FocusOut runs the box's path check without moving real focus, which a headless run
    // cannot rely on.
    void leave(QLineEdit* box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    QString adt() const { return dir.filePath("standard.adt"); }

    QTemporaryDir dir;
    std::unique_ptr<AdStudio> studio;
};

// Each lookup goes through child(), so a control missing under its name fails with that name.
TEST_F(AdStudioTest, EveryControlByItsName)
{
    open();
    EXPECT_EQ(studio->objectName(), "frmAdStudio");
    EXPECT_EQ(studio->windowTitle(), "Ad Studio");
    for (const char* n : {"cmbThemes", "cmbCellAlign"})
        child<QComboBox>(n);
    for (const char* n : {"txtBackgroundImage", "txtSoundFile", "txtBorderImage", "txtTitleImage", "txtInlineImage"})
        child<QLineEdit>(n);
    for (const char* n : {"cmdFind", "cmdFindSound", "cmdFindBorderImg", "cmdFindTitleImg", "cmdFindInlineImg",
                          "cmdUploadMedia", "cmdTableColor", "cmdOK", "cmdApply", "cmdCancel"})
        child<QPushButton>(n);
    for (const char* n : {"chkLoop", "chkBorderImgTop", "chkBorderImgBot", "chkTitleImgLeft", "chkTitleImgRight", "chkInlineImg"})
        child<QCheckBox>(n);
    // Seven slots, 0 to 6, each with a text box, a colour swatch, a read-only font box and a
    // Choose button.
    for (int i = 0; i < 7; ++i) {
        child<QPlainTextEdit>(QString("txtListText_%1").arg(i));
        child<QPushButton>(QString("cmdSwatch_%1").arg(i));
        EXPECT_TRUE(child<QLineEdit>(QString("txtFont_%1").arg(i))->isReadOnly());
        EXPECT_EQ(child<QPushButton>(QString("cmdFont_%1").arg(i))->text(), "Choose");
    }
    EXPECT_TRUE(child<QPlainTextEdit>("txtListText_0")->isReadOnly());
    EXPECT_EQ(child<QPlainTextEdit>("txtListText_2")->toPlainText(),
              "The description from the current item will be filled in here.  This is just a sample so you can see what the text will look like.");
    EXPECT_EQ(child<QSlider>("slBorderWidth")->maximum(), 10);
    EXPECT_TRUE(child<QPushButton>("cmdOK")->isDefault());
    for (const char* n : {"mnuExitSave", "mnuExitNoSave", "mnuThemesetNew", "mnuThemesetOpen", "mnuThemesNew",
                          "mnuThemesSave", "mnuThemesSaveAs", "mnuThemesDelete", "mnuUploadMedia", "mnuCheckSpelling"})
        menu(n);
    EXPECT_FALSE(menu("mnuPreview")->isVisible());

    // A tab click shows its frame and hides the one shown before.
    auto* tabs = child<QTabBar>("TabStrip1");
    EXPECT_EQ(tabs->tabText(1), "Media Files");
    tabs->setCurrentIndex(2);
    EXPECT_TRUE(child<QFrame>("framTabFrame_2")->isVisibleTo(studio.get()));
    EXPECT_FALSE(child<QFrame>("framTabFrame_0")->isVisibleTo(studio.get()));
}

// The tax message is written before open() so that loading shows it. The shipped file holds 8
// themes, and Default comes first.
TEST_F(AdStudioTest, LoadingShowsDefaultAndTheMessageTexts)
{
    writeSetting(keys::TaxMsg, "Tax: 6%");
    open();
    auto* list = child<QComboBox>("cmbThemes");
    EXPECT_EQ(list->count(), 8);
    EXPECT_EQ(list->currentText(), "Default");
    EXPECT_EQ(child<QLineEdit>("txtFont_0")->text(), "MS Sans Serif");
    EXPECT_EQ(child<QSlider>("slBorderWidth")->value(), 4);
    EXPECT_TRUE(child<QCheckBox>("chkLoop")->isChecked()); // the number 1
    EXPECT_EQ(child<QPlainTextEdit>("txtListText_3")->toPlainText(), readSetting(keys::PayOptions));
    EXPECT_EQ(child<QPlainTextEdit>("txtListText_5")->toPlainText(), "NO RESERVE!");
    EXPECT_EQ(child<QPlainTextEdit>("txtListText_4")->toPlainText(), "Tax: 6%");
    // Filling the controls while loading does not count as an edit.
    EXPECT_FALSE(studio->session().changed());
    EXPECT_EQ(studio->session().themesetPath(), adt());
}

// The missing-file warning is expected before open() because it is shown while the window is
// built; afterwards the list stays empty and no themeset path is kept.
TEST_F(AdStudioTest, MissingStandardThemeset)
{
    QFile::remove(adt());
    prompts.expectMessage("You are missing the file: standard.adt. Please get another copy from our web site.",
                          "Missing Themeset", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    open();
    EXPECT_EQ(child<QComboBox>("cmbThemes")->count(), 0);
    EXPECT_TRUE(studio->session().themesetPath().isEmpty());
}

// The edit made to the border image is dropped when a theme is chosen, and the changed flag is
// cleared.
TEST_F(AdStudioTest, SelectingAThemeShowsItWithMediaExpanded)
{
    open();
    child<QLineEdit>("txtBorderImage")->setText("edited");
    EXPECT_TRUE(studio->session().changed());
    chooseTheme("Classic Cream");
    EXPECT_FALSE(studio->session().changed());
    // The shipped record stores AppBackgrPath/paper.png, shown here expanded to the folder's
    // Backgr directory.
    EXPECT_EQ(child<QLineEdit>("txtBackgroundImage")->text(), dir.path() + "/Backgr/paper.png");
    EXPECT_EQ(child<QLineEdit>("txtBorderImage")->text(), dir.path() + "/Images/rule-gold.png");
    EXPECT_EQ(child<QComboBox>("cmbCellAlign")->currentText(), "Center");
    EXPECT_EQ(child<QSlider>("slBorderWidth")->value(), 2);
    EXPECT_FALSE(child<QCheckBox>("chkLoop")->isChecked());
    EXPECT_EQ(child<QLineEdit>("txtFont_0")->text(), "Georgia, serif");
    const QFont f = child<QPlainTextEdit>("txtListText_0")->font();
    EXPECT_TRUE(f.bold());
    // The stored heading size is a whole number, so pointSize matches it exactly.
    EXPECT_EQ(f.pointSize(), 24);
}

// The changed flag: every kind of edit sets it; entering the list asks; Yes saves.
TEST_F(AdStudioTest, ChangedFlagAndItsQuestion)
{
    open();
    struct Edit {
        const char* what;
        std::function<void()> act;
    };
    // Chooser answers are queued inside each lambda, ahead of the click that opens the chooser.
    // Re-selecting Default before every edit makes each edit start from an unchanged state.
    const Edit edits[] = {
        {"path", [&] { child<QLineEdit>("txtSoundFile")->setText("x"); }},
        {"text", [&] { child<QPlainTextEdit>("txtListText_6")->setPlainText("See more"); }},
        {"switch", [&] { child<QCheckBox>("chkInlineImg")->click(); }},
        {"align", [&] { child<QComboBox>("cmbCellAlign")->setCurrentText("Right"); }},
        {"slider", [&] { child<QSlider>("slBorderWidth")->setValue(7); }},
        {"swatch", [&] { prompts.expectColor(0x0000FF); child<QPushButton>("cmdSwatch_1")->click(); }},
        {"table", [&] { prompts.expectColor(0x00FF00); child<QPushButton>("cmdTableColor")->click(); }},
        {"font", [&] { prompts.expectFont(FontChoice{"Verdana", 14, true, false}); child<QPushButton>("cmdFont_2")->click(); }},
    };
    for (const Edit& e : edits) {
        chooseTheme("Default");
        ASSERT_FALSE(studio->session().changed());
        e.act();
        EXPECT_TRUE(studio->session().changed()) << e.what;
    }
    // The font edit comes last, so its values are still on screen after the loop.
    EXPECT_EQ(child<QLineEdit>("txtFont_2")->text(), "Verdana");
    EXPECT_EQ(child<QPlainTextEdit>("txtListText_2")->font().family(), "Verdana");
    // Selecting a theme dropped the earlier edits; these stay with the font until saved.
    child<QSlider>("slBorderWidth")->setValue(7);
    child<QComboBox>("cmbCellAlign")->setCurrentText("Right");
    prompts.expectColor(0x00FF00);
    child<QPushButton>("cmdTableColor")->click();
    child<QPlainTextEdit>("txtListText_6")->setPlainText("See more");

    // Answering No saves nothing, so Default on disk still has MS Sans Serif in slot 2.
    prompts.expectMessage("Theme has been changed but not saved.  Do you want save now?", "Theme Changed",
                          PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::No);
    // A mouse focus-in counts as entering the theme list and asks the question.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(child<QComboBox>("cmbThemes"), &in);
    // Focus back from the question's box is not a new entry: no second question.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(child<QComboBox>("cmbThemes"), &back);
    EXPECT_TRUE(readThemeset(adt()).data.find("Default")->styles[2].font == "MS Sans Serif");

    // The question comes before New asks for a name. Yes saves Default with every edit, and
    // cancelling the name prompt adds no theme.
    prompts.expectMessage("Theme has been changed but not saved.  Do you want save now?", "Theme Changed",
                          PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
    prompts.expectInput("Please provide a name for your new theme.", std::nullopt);
    menu("mnuThemesNew")->trigger();
    const ThemesetRead after = readThemeset(adt());
    const ThemeRecord* saved = after.data.find("Default");
    EXPECT_EQ(saved->styles[2].font, "Verdana");
    EXPECT_EQ(saved->styles[2].size, 14);
    EXPECT_EQ(saved->tableColor(), 0x00FF00u);
    EXPECT_EQ(saved->borderWidth(), 7);
    EXPECT_EQ(saved->cellAlignment(), "Right");
    // The See Other text is kept as a setting, not in the themeset file.
    EXPECT_EQ(readSetting(keys::SeeOther), "See more");
    EXPECT_FALSE(studio->session().changed());
}

// Cancelled font, colour and file choosers leave the flag unset. Apply still saves, and it writes
// the background placeholder expanded to an absolute path for the saved theme only.
TEST_F(AdStudioTest, SaveStoresExpandedPathsAndCancelledChoosersChangeNothing)
{
    open();
    chooseTheme("Midnight Stars");
    prompts.expectFont(std::nullopt);
    child<QPushButton>("cmdFont_0")->click();
    prompts.expectColor(std::nullopt);
    child<QPushButton>("cmdSwatch_0")->click();
    prompts.expectOpenFile(std::nullopt);
    child<QPushButton>("cmdFindSound")->click();
    EXPECT_FALSE(studio->session().changed());
    child<QPushButton>("cmdApply")->click();
    const QByteArray file = readBytes(adt());
    EXPECT_TRUE(file.contains("\"Midnight Stars\",4727836,\"" + QFile::encodeName(dir.path()) + "/Backgr/stars.png\""))
        << file.toStdString();
    EXPECT_TRUE(file.contains("\"Garden Fresh\",15793398,\"AppBackgrPath/meadow.png\"")); // others untouched
}

// A name made only of blanks is refused and nothing is appended. A name with a trailing blank is
// kept as typed and becomes the selected theme, while the theme it was saved from keeps its border
// of 1.
TEST_F(AdStudioTest, SaveAsAndNewTheme)
{
    open();
    chooseTheme("Ocean Breeze");
    prompts.expectInput("Please provide a name to save as.", QString("  "));
    menu("mnuThemesSaveAs")->trigger();
    EXPECT_EQ(readThemeset(adt()).data.records.size(), 8u);

    child<QSlider>("slBorderWidth")->setValue(9);
    prompts.expectInput("Please provide a name to save as.", QString("Ocean Deep "));
    menu("mnuThemesSaveAs")->trigger();
    auto* list = child<QComboBox>("cmbThemes");
    EXPECT_EQ(list->currentText(), "Ocean Deep ");
    EXPECT_EQ(readThemeset(adt()).data.find("Ocean Deep ")->borderWidth(), 9);
    EXPECT_EQ(readThemeset(adt()).data.find("Ocean Breeze")->borderWidth(), 1);

    // A new theme named like an existing one is appended; lookups keep finding the first.
    prompts.expectInput("Please provide a name for your new theme.", QString("Ocean Breeze"));
    menu("mnuThemesNew")->trigger();
    const ThemesetData d = readThemeset(adt()).data;
    EXPECT_EQ(d.names().count("Ocean Breeze"), 2);
    EXPECT_EQ(d.records.back().borderWidth(), 4);
    // The count is 10: the 8 shipped themes, Ocean Deep and the second Ocean Breeze. The new one
    // is last, at index 9.
    EXPECT_EQ(list->count(), 10);
    EXPECT_EQ(list->currentIndex(), 9);
    EXPECT_EQ(child<QLineEdit>("txtTitleImage")->text(), dir.path() + "/Images/sun.png"); // the first one's
}

// Default can never be deleted. A duplicate Garden Fresh is appended straight to the file and the
// list is reloaded; one delete then removes both records, leaving 7, and the selection falls back
// to Default.
TEST_F(AdStudioTest, DeleteRefusesDefaultAndRemovesEveryNamesake)
{
    open();
    prompts.expectMessage("You cannot delete the Default Theme.  You can only modify it.", "Cannot Delete",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    menu("mnuThemesDelete")->trigger();
    EXPECT_EQ(readThemeset(adt()).data.records.size(), 8u);

    ASSERT_EQ(appendTheme(adt(), newThemeRecord("Garden Fresh")), ThemesetStatus::Ok);
    studio->session().loadThemeNames(adt());
    studio->showState();
    chooseTheme("Garden Fresh");
    menu("mnuThemesDelete")->trigger();
    EXPECT_FALSE(readThemeset(adt()).data.names().contains("Garden Fresh"));
    EXPECT_EQ(child<QComboBox>("cmbThemes")->currentText(), "Default");
    EXPECT_EQ(child<QComboBox>("cmbThemes")->count(), 7);
}

// A new themeset holds one theme, and its header records the file name. Cancelling the save dialog
// keeps the current path.
TEST_F(AdStudioTest, ThemesetNewAndOpen)
{
    open();
    const QString mine = dir.filePath("mine.adt");
    prompts.expectSaveFile(mine);
    menu("mnuThemesetNew")->trigger();
    EXPECT_EQ(studio->session().themesetPath(), mine);
    EXPECT_EQ(child<QComboBox>("cmbThemes")->count(), 1);
    EXPECT_TRUE(readBytes(mine).contains("\"Name\",\"mine.adt\""));

    prompts.expectSaveFile(std::nullopt);
    menu("mnuThemesetNew")->trigger();
    EXPECT_EQ(studio->session().themesetPath(), mine);

    const QString cut = dir.filePath("cut.adt");
    // A file that ends within its first record holds no whole record, so it cannot be opened and
    // the current themeset stays.
    writeBytes(cut, readBytes(adt()).left(300)); // inside the first record: nothing to show
    prompts.expectOpenFile(cut);
    prompts.expectMessage("Your Themeset file is either empty or not complete.  Please check it.",
                          "Invalid Themeset File", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    menu("mnuThemesetOpen")->trigger();
    EXPECT_EQ(studio->session().themesetPath(), mine);

    prompts.expectOpenFile(adt());
    menu("mnuThemesetOpen")->trigger();
    EXPECT_EQ(child<QComboBox>("cmbThemes")->count(), 8);
    // The last open dialog's detail is the starting folder followed by the filter's label and
    // pattern, joined by |.
    EXPECT_EQ(prompts.shown()[prompts.shown().size() - 1].detail, dir.path() + "|Gavelwise ThemeSet files (*.adt)|*.adt");
}

// A themeset damaged after whole themes opens with a warning; saving keeps those themes and
// drops the damaged rest, which leaves a whole file.
TEST_F(AdStudioTest, DamagedThemesetOpensWithAWarningAndSaveKeepsTheWholeThemes)
{
    // The cut falls 60 bytes into the Classic Cream record, which the message shows is the one
    // after Default, so only Default is whole.
    open();
    const QByteArray whole = readBytes(adt());
    const QByteArray damaged = whole.left(whole.indexOf("\"Classic Cream\"") + 60);
    const QString cut = dir.filePath("cut.adt");
    writeBytes(cut, damaged);
    prompts.expectOpenFile(cut);
    prompts.expectMessage("Your Themeset file is damaged after the theme \"Default\".  Only the themes up to there "
                          "can be used, and the themes after it will be lost when you save or delete a theme.",
                          "Invalid Themeset File", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    menu("mnuThemesetOpen")->trigger();
    // All queued expectations, including the damage warning, have been used.
    EXPECT_EQ(prompts.pendingExpectations(), 0u);
    EXPECT_EQ(studio->session().themesetPath(), cut);
    EXPECT_EQ(child<QComboBox>("cmbThemes")->count(), 1);
    EXPECT_EQ(readBytes(cut), damaged) << "opening writes nothing";

    // Saving rewrites the damaged file with only its whole themes, so it reads as Ok afterwards.
    menu("mnuThemesSave")->trigger();
    const ThemesetRead after = readThemeset(cut);
    EXPECT_EQ(after.status, ThemesetStatus::Ok);
    EXPECT_EQ(after.data.names(), QStringList{"Default"});
    // The shipped themeset, whole, is rewritten with every theme as before.
    prompts.expectOpenFile(adt());
    menu("mnuThemesetOpen")->trigger();
    menu("mnuThemesSave")->trigger();
    EXPECT_EQ(readThemeset(adt()).data.records.size(), 8u);
}

// The message shows the path trimmed, and the box is cleared after it. HTML brings the
// invalid-path warning first and then the not-found one. An existing file is kept as entered.
TEST_F(AdStudioTest, PathCheckOnLeavingABox)
{
    open();
    auto* box = child<QLineEdit>("txtTitleImage");
    box->setText(" /no/such.png ");
    prompts.expectMessage("Can't find file: /no/such.png. Please re-enter.", "", PromptIcon::None, PromptButtons::Ok,
                          PromptAnswer::Ok);
    leave(box);
    EXPECT_TRUE(box->text().isEmpty());

    box->setText("<b>x</b>");
    prompts.expectMessage("You have entered an invalid path for a media file.\n\rPlease note that HTML is not allowed "
                          "in these fields.  Please re-enter.",
                          "Invalid file", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    prompts.expectMessage("Can't find file: <b>x</b>. Please re-enter.", "", PromptIcon::None, PromptButtons::Ok,
                          PromptAnswer::Ok);
    leave(box);
    EXPECT_TRUE(box->text().isEmpty());

    box->setText(dir.filePath("Images/moon.png"));
    leave(box);
    EXPECT_EQ(box->text(), dir.filePath("Images/moon.png"));
}

// Cancel and close() both hide the window without saving. The session keeps the unsaved switch, so
// listing input sees it while the file still has the old value, and OK later saves it.
TEST_F(AdStudioTest, ClosingHidesAndKeepsUnsavedValues)
{
    open();
    studio->show();
    chooseTheme("Garden Fresh");
    child<QCheckBox>("chkBorderImgBot")->click();
    child<QPushButton>("cmdCancel")->click();
    EXPECT_FALSE(studio->isVisible());
    const ListingInput in = studio->session().listingInput(ListingItem{}, true, false);
    EXPECT_EQ(in.themeName, "Garden Fresh");
    EXPECT_FALSE(in.studio.borderBottom);
    EXPECT_TRUE(readThemeset(adt()).data.find("Garden Fresh")->borderBottom());

    studio->show();
    studio->close();
    EXPECT_FALSE(studio->isVisible());
    EXPECT_TRUE(studio->session().changed());
    child<QPushButton>("cmdOK")->click();
    EXPECT_FALSE(readThemeset(adt()).data.find("Garden Fresh")->borderBottom());
}

// A missing media file stops the upload with its own message.
TEST_F(AdStudioTest, UploadMediaStopsAfterItsChecks)
{
    open();
    chooseTheme("Midnight Stars");
    child<QLineEdit>("txtInlineImage")->setText("/gone.png");
    prompts.expectMessage("Can't find file: /gone.png. Upload not performed.", "", PromptIcon::None, PromptButtons::Ok,
                          PromptAnswer::Ok);
    child<QPushButton>("cmdUploadMedia")->click();

    child<QLineEdit>("txtInlineImage")->setText("");
    int optionsOpened = 0;
    // The hook is replaced so the test can count how often the options screen is opened.
    studio->session().openOptions = [&] { ++optionsOpened; };
    values().RemoteHost = "ftp.example";
    prompts.expectMessage("A Remote Port must be specified on the options screen before uploading files.",
                          "Missing Information", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    // The media paths are stored in PictureFiles before the port check stops the upload: slot 1
    // the background, slot 2 the sound, and slot 5 the now empty inline image.
    menu("mnuUploadMedia")->trigger();
    EXPECT_EQ(optionsOpened, 1);
    EXPECT_EQ(values().PictureFiles[1], dir.path() + "/Backgr/stars.png");
    EXPECT_EQ(values().PictureFiles[2], dir.path() + "/Sounds/chime.wav");
    EXPECT_EQ(values().PictureFiles[5], "");

    values().RemotePort = "21";
    values().FTPUserid = "me";
    values().FTPPassword = "pw";
    values().ImageLoc = "http://web.example/";
    // With port, user, password and image location all set, the checks pass and only the summary
    // is shown.
    prompts.expectMessageStartingWith("The media files and the upload settings are in order", "Upload Media Files",
                                      PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    child<QPushButton>("cmdUploadMedia")->click();
}

// Caller keys and slots map both ways for all seven slots, and a key that belongs to no theme slot
// gives -1.
TEST_F(AdStudioTest, DescriptionEditorCallerKeys)
{
    open();
    const char* keys[] = {"ThemeHeading", "ThemeSubheading", "ThemeLongDescription", "ThemePayment", "ThemeTax",
                          "ThemeNoReserve", "ThemeSeeOther"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(AdStudio::callerKey(i), keys[i]);
        EXPECT_EQ(AdStudio::slotOfCallerKey(keys[i]), i);
    }
    EXPECT_EQ(AdStudio::slotOfCallerKey("ItemsLongDescription"), -1);

    QString key, text;
    studio->openEditor = [&](const QString& k, const QString& t) { key = k; text = t; };
    auto* box = child<QPlainTextEdit>("txtListText_5");
    // A double-click on the viewport, where a text box receives mouse events, hands the slot's key
    // and current text to the editor hook.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &dbl);
    EXPECT_EQ(key, "ThemeNoReserve");
    EXPECT_EQ(text, "NO RESERVE!");
    // Writing the text back through the key's slot updates the session texts and marks the theme
    // changed.
    studio->setListText(AdStudio::slotOfCallerKey(key), "No reserve at all");
    EXPECT_EQ(studio->session().texts.reserveMessage, "No reserve at all");
    EXPECT_TRUE(studio->session().changed());
}

// previewListing builds the single studio instance hidden and opens listing.htm in the browser. A
// counter adds its placeholder paragraph. A blank description gives a warning and focus on the
// description, and no browser opening, so the count stays at 2.
TEST_F(AdStudioTest, PreviewOpensTheBrowserOnlyForAText)
{
    ListingItem item;
    item.shortDescription = "Lamp";
    item.description = "Bright";
    item.placement = "Left";
    EXPECT_FALSE(AdStudio::exists());
    ListingResult r = previewListing(item, false);
    EXPECT_TRUE(AdStudio::exists());
    EXPECT_FALSE(AdStudio::instance().isVisible()); // loaded hidden
    EXPECT_TRUE(listingRunState().preview);
    ASSERT_FALSE(r.text.isEmpty());
    EXPECT_EQ(prompts.browserOpenings(), QStringList{dir.path() + "/listing.htm"});

    item.useCounter = true;
    r = previewListing(item, true);
    EXPECT_TRUE(r.text.contains("<p>{Your counter will go here}"));

    item.description = " ";
    prompts.expectMessage("A long description is required. Please supply.", "Missing Information", PromptIcon::Warning,
                          PromptButtons::Ok, PromptAnswer::Ok);
    r = previewListing(item, true);
    EXPECT_EQ(r.focus, ListingFocus::Description);
    EXPECT_EQ(prompts.browserOpenings().size(), 2);
    AdStudio::destroyInstance();
    EXPECT_FALSE(AdStudio::exists());
}

} // namespace
} // namespace gw::test
