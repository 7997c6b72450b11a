// The listing generator: the written example byte for byte, then the cases that matter.

#include "ListingFixture.h"
#include "ListingText.h"

namespace gw::test {
namespace {

// Pins GenerateListing's output on the fixture's input and then varies one input at a time:
// picture placement, border, the reserve rule, escaping, fonts, the hit counter, the image base,
// and local file addresses. It also checks the stops and warnings: missing media, missing themeset
// or theme, empty descriptions, damaged themesets and an unwritable folder. Tests use
// ListingFixture's `in` and temporary folder, and they state each expected message box on the
// `prompts` double before the call that should show it. `Trailer` is the fixed credit block that
// ends every listing; the expected text of the first test is built on it.
const QString Trailer = QStringLiteral(
    "<!-- --------------------------------------------------------- -->"
    "<!-- I'd appreciate the advertising, but if you rather not,    -->"
    "<!-- then don't include everything below the line.             -->"
    "<center><small>This HTML automatically generated with "
    "<A HREF='http://www.ravenmoor.example/'>Gavelwise</A> from "
    "<A HREF='http://www.ravenmoor.example/'>Ravenmoor Software.</a></small></center>");

class Generator : public ListingFixture {};

TEST_F(Generator, WrittenExampleByteForByte)
{
    const ListingResult r = GenerateListing(in);
    const QString expected = QStringLiteral(
        "</BLOCKQUOTE>\r\n"
        "<br><table align=center cellpadding=8 width='100%' border=4 cellspacing=0 bgcolor=\"FFFFFF\">\r\n"
        "<tr>\r\n"
        "<td align=Left width='1%'><br><br><img align=top hspace=5 src='http://web.example/pics/red%20car.jpg'></td>\r\n"
        "<td valign=top align=Left>\r\n"
        "<font face='MS Sans Serif' color=#000000 size=5>Red car</font><br>\r\n"
        "<font face='MS Sans Serif' color=#000000 size=2></font><br>\r\n"
        "<p><font face='MS Sans Serif' color=#000000 size=3>Nice.</font><br>\r\n"
        "<p><font face='MS Sans Serif' color=#000000 size=2>NO RESERVE!</font><br>\r\n"
        "<p><font face='MS Sans Serif' color=#000000 size=1>Buyer to pay shipping/handling and "
        "insurance if desired. Please allow time for personal check to clear or send m.o. for quick "
        "shipping.</font><p>"
        "<a href='http://reports.ebay.example/aw-cgi/eBayISAPI.dll?MfcISAPICommand=ViewListedItems"
        "&rows=0&userid=seller7&since=-1&sort=2'><font face='MS Sans Serif' color=#000000 size=2>"
        "Please check out the other auctions we currently have running on eBay.</font></a><br>\r\n"
        "<p><font face='MS Sans Serif' color=#000000 size=1></font><br>\r\n"
        "</td>\r\n"
        "</tr></table>\r\n") + Trailer;
    // The returned text has no final line end, but the file written beside it ends with one more
    // "\r\n", as the next check shows.
    EXPECT_EQ(r.text.toStdString(), expected.toStdString());
    EXPECT_EQ(readBytes(listingPath()), (expected + "\r\n").toUtf8());
    // A complete remote listing raises no prompt at all.
    EXPECT_TRUE(prompts.shown().empty());
    // The run state records the escaped web address of each picture slot. An empty slot stays
    // empty.
    EXPECT_EQ(listingRunState().remotePictures[0], "http://web.example/pics/red%20car.jpg");
    EXPECT_EQ(listingRunState().remotePictures[1], "");
}

// Placement decides where the image cell goes; "Top" without pictures keeps its empty row.
TEST_F(Generator, Placements)
{
    struct Case {
        QString placement;
        std::array<QString, 3> pictures;
        QString fragment;
    };
    // The image cell that every case except the empty placement expects, for one picture "a.jpg"
    // under the fixture's web base.
    const QString cell = "<td align=Left width='1%'><br><br><img align=top hspace=5 src='http://web.example/pics/a.jpg'></td>";
    // The "Top" case with pictures "" and " " shows that a blank slot counts as no picture while
    // the empty row is kept. The last case shows that empty slots are skipped, a backslash path
    // keeps only its file name, and a space becomes %20.
    const Case cases[] = {
        {"Left", {"a.jpg", "", ""}, "<tr>\r\n" + cell + "\r\n<td valign=top align=Left>\r\n"},
        {"Top", {"a.jpg", "", ""}, "<tr>\r\n" + cell + "</tr><tr>\r\n<td valign=top"},
        {"Top", {"", " ", ""}, "<tr>\r\n</tr><tr>\r\n<td valign=top"},
        {"Right", {"a.jpg", "", ""}, "</td>\r\n" + cell + "\r\n</tr></table>\r\n"},
        {"Bottom", {"a.jpg", "", ""}, "</td>\r\n</tr><tr>\r\n" + cell + "\r\n</tr></table>\r\n"},
        {"", {"a.jpg", "", ""}, "<tr>\r\n\r\n<td valign=top align=Left>\r\n"},
        {"Left", {"", "x\\b.jpg", "c d.gif"},
         "<td align=Left width='1%'><br><br><img align=top hspace=5 src='http://web.example/pics/b.jpg'>"
         "<br><br><img align=top hspace=5 src='http://web.example/pics/c%20d.gif'></td>"},
    };
    for (const Case& c : cases) {
        in.item.placement = c.placement;
        in.item.pictures = c.pictures;
        const QString text = GenerateListing(in).text;
        EXPECT_TRUE(text.contains(c.fragment)) << c.placement.toStdString() << "\n" << text.toStdString();
        // An empty placement leaves the image cell out entirely, not just its contents.
        if (c.placement.isEmpty()) {
            EXPECT_FALSE(text.contains("width='1%'"));
        }
    }
}

TEST_F(Generator, BorderZeroHasNoColour)
{
    ThemeValues v = loadedThemeValues(newThemeRecord("Flat"), dir.path());
    v.borderWidth = 0;
    ASSERT_EQ(appendTheme(themeset, v.toRecord()), ThemesetStatus::Ok);
    in.themeName = "Flat";
    // With border 0 the table gets no bgcolor attribute. The space left before ">" is part of the
    // expected text.
    EXPECT_TRUE(GenerateListing(in).text.contains("width='100%' border=0 cellspacing=0 >\r\n"));
}

TEST_F(Generator, ReserveRule)
{
    // As the cases show, the reserve counts as "no reserve" when it trims to a number of zero or
    // less. Empty, non-numeric and positive values do not show the message.
    const std::pair<QString, bool> cases[] = {
        {"0", true}, {"-5", true}, {" 0.00 ", true}, {"", false}, {"abc", false}, {"10", false}};
    for (const auto& [reserve, shown] : cases) {
        in.item.reserve = reserve;
        EXPECT_EQ(GenerateListing(in).text.contains("NO RESERVE!"), shown) << reserve.toStdString();
    }
}

TEST_F(Generator, EscapeOnKeepsAmpersands)
{
    in.escape = true;
    in.item.description = "Fish & chips";
    const QString text = GenerateListing(in).text;
    // With escaping on, markup characters become entities but "&" is left as it is, both in the
    // returned text and in the written file.
    EXPECT_TRUE(text.startsWith("&lt;/BLOCKQUOTE&gt;\r\n"));
    EXPECT_TRUE(text.contains("Fish & chips"));
    EXPECT_TRUE(readBytes(listingPath()).startsWith("&lt;/BLOCKQUOTE&gt;"));
}

// Sizes, colours and the order of the bold and italic marks in one theme.
TEST_F(Generator, FontTagsAndMarks)
{
    ThemeValues v = loadedThemeValues(newThemeRecord("Styled"), dir.path());
    // Colour 255 has red in its low byte and comes out as #FF0000, while 0x00FF00 stays #00FF00.
    // The 24-point size maps to size 7 and 8.25 to size 1.
    v.styles[0] = TextStyle{"Georgia", 255, 24, true, true};
    v.styles[2] = TextStyle{"Verdana", 0x00FF00, 8.25, false, true};
    ASSERT_EQ(appendTheme(themeset, v.toRecord()), ThemesetStatus::Ok);
    in.themeName = "Styled";
    const QString text = GenerateListing(in).text;
    // The closing marks are expected in the order `</b></i>`, the same order they were opened.
    EXPECT_TRUE(text.contains("<font face='Georgia' color=#FF0000 size=7><b><i>Red car</b></i></font><br>\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<font face='Verdana' color=#00FF00 size=1><i>Nice.</i></font>"));
}

TEST_F(Generator, CounterBlockWithFixedClock)
{
    in.item.useCounter = true;
    in.item.position = "12";
    in.now = QDateTime(QDate(2000, 3, 5), QTime(14, 7, 9));
    in.settings.honestyEmail = "me@example.com";
    in.settings.honestyPass = "pw";
    const QString text = GenerateListing(in).text;
    // The counter id in the address is "selle", then 000305140709 for the fixed clock, then "012"
    // for position 12. CounterId.Forms covers the same form.
    EXPECT_TRUE(text.contains(
        "<font face='MS Sans Serif' color=#000000 size=1></font><br>\r\n\r\n"
        "<!-- Begin Honesty Counter -->\r\n"
        "<br><IMG SRC=http://cgi.honesty.example/cgi-bin/honesty-counter.cgi?df=rmsw.selle000305140709012>\r\n"
        "<br><font size=2><a href=http://www.honesty.example/>Free counters provided by Honesty Counter</a></font>\r\n"
        "<!-- End Honesty Counter --></td>\r\n"))
        << text.toStdString();
}

TEST_F(Generator, CounterWithoutAccountWarnsAndGoesOn)
{
    in.item.useCounter = true;
    // Without counter settings the generator shows an information prompt and still writes the
    // listing, just without the counter block.
    prompts.expectMessageStartingWith("You have not filled in your Honesty Counter counter settings",
                                      "Account not created", PromptIcon::Information,
                                      PromptButtons::Ok, PromptAnswer::Ok);
    const QString text = GenerateListing(in).text;
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains("Honesty Counter -->"));
}

TEST_F(Generator, PreviewShowsCounterPlaceholderWithoutAccountCheck)
{
    in.item.useCounter = true;
    in.preview = true;
    // In preview no counter account is needed: the placeholder text goes where the counter block
    // would be, and no prompt is expected.
    EXPECT_TRUE(GenerateListing(in).text.contains("<p>{Your counter will go here}</td>\r\n"));
}

TEST(CounterId, Forms)
{
    const QDateTime t(QDate(2000, 3, 5), QTime(14, 7, 9));
    // The expected ids are the first five characters of the user, then the time as yyMMddhhmmss,
    // then the last three digits of the position, zero-padded. For example, "1234" gives "234" and
    // "7" gives "007". An empty user leaves only the time and the position.
    EXPECT_EQ(counterId("seller7", t, "12"), "selle000305140709012");
    EXPECT_EQ(counterId("abc", t, "1234"), "abc000305140709234");
    EXPECT_EQ(counterId("", QDateTime(QDate(2026, 12, 31), QTime(0, 0, 0)), "7"), "261231000000007");
}

TEST_F(Generator, WebImageBaseKeepsItsSlash)
{
    imageLoc = "http://web.example/pics";
    // A base without a trailing slash is written back through the fixture's pointer with the slash
    // added. An empty base becomes "/".
    EXPECT_TRUE(GenerateListing(in).text.contains("src='http://web.example/pics/red%20car.jpg'"));
    EXPECT_EQ(imageLoc, "http://web.example/pics/");
    imageLoc = "";
    GenerateListing(in);
    EXPECT_EQ(imageLoc, "/");
}

TEST_F(Generator, LocalAddresses)
{
    in.remote = false;
    const QString pic = makeFile("My Pics/50% off #2.jpg");
    const QString border = makeFile("line.gif");
    in.item.pictures = {pic, "", ""};
    in.studio.borderImage = border;
    in.studio.borderTop = true;
    const QString text = GenerateListing(in).text;
    EXPECT_TRUE(text.contains("src='file://" + dir.path() + "/My%20Pics/50%25%20off%20%232.jpg'")) << text.toStdString();
    // With borderTop on, the border image comes first in the text cell, before the first
    // paragraph.
    EXPECT_TRUE(text.contains("<td valign=top align=Left>\r\n<br><img align=top hspace=5 src='file://" +
                              border + "'><br><p><font"));
}

TEST(ListingText, WrittenHelperResults)
{
    // Each address helper has its own exact form, and these expected strings pin them. They differ
    // in the number of slashes after "file:", in which backslashes are turned into slashes, and in
    // whether trimming and percent-escaping happen.
    EXPECT_EQ(localPictureAddress("C:\\My Pics\\50% off #2.jpg"), "file:///C:/My%20Pics/50%25%20off%20%232.jpg");
    EXPECT_EQ(remoteAddress("B/", "C:\\My Pics\\50% off #2.jpg"), "B/50%25%20off%20%232.jpg");
    EXPECT_EQ(localThemeImageAddress(" C:\\Media\\Images\\line.gif "), "file://C:/Media\\Images\\line.gif");
    EXPECT_EQ(localMediaAddress("C:\\Backgr\\a b.jpg"), "file:///C:\\Backgr\\a b.jpg");
    EXPECT_EQ(localPictureAddress("/home/u/a b#.jpg"), "file:///home/u/a%20b%23.jpg");
    EXPECT_EQ(localThemeImageAddress("/x y/line.gif"), "file:///x%20y/line.gif");
    EXPECT_EQ(EscapeForUrl("  a%\\b c#  "), "a%25/b%20c%23");
    // EscapeHtml turns `<`, `>`, `"` and `'` into entities and leaves `&` as it is, which is what
    // EscapeOnKeepsAmpersands depends on.
    EXPECT_EQ(EscapeHtml("<a href=\"x\">it's & </a>"), "&lt;a href=&quot;x&quot;&gt;it&#39;s & &lt;/a&gt;");
    // The pairs map point sizes to relative sizes: 4 gives -1, 7 gives 0, 8 gives 1, 9 to 11 give
    // 2, 12 gives 3, 13 gives 4, 14 to 17 give 5, 18 to 23 give 6, and 24 or more give 7.
    const std::pair<int, int> sizes[] = {{11, 2}, {10, 2}, {9, 2}, {8, 1}, {7, 0}, {4, -1}, {12, 3}, {13, 4},
                                         {14, 5}, {17, 5}, {18, 6}, {23, 6}, {24, 7}, {72, 7}};
    for (const auto& [pt, rel] : sizes)
        EXPECT_EQ(ConvertAbsFontToRel(qint16(pt)), rel) << pt;
}

// Local mode checks the pictures, then Ad Studio's five paths, whether or not switched on.
TEST_F(Generator, LocalChecksStopInOrder)
{
    in.remote = false;
    in.item.pictures = {makeFile("p1.jpg"), " missing2.jpg ", ""};
    // The first missing picture stops the listing. The caption repeats the slot's value untrimmed,
    // so the spaces around "missing2.jpg" are part of it.
    prompts.expectMessage("Can't find a graphic file. \r\nA full valid path name to an image file must be "
                          "provided.\r\nYou cannot put a URL in as an image path. It must be a path to an "
                          "image on the hard drive.",
                          "File:  missing2.jpg  not found.", PromptIcon::Warning, PromptButtons::Ok,
                          PromptAnswer::Ok);
    EXPECT_TRUE(GenerateListing(in).text.isEmpty());
    // A stop leaves no listing.htm behind.
    EXPECT_FALSE(QFile::exists(listingPath()));

    in.item.pictures = {"", "", ""};
    const std::pair<QString AdStudioState::*, QString> media[] = {
        {&AdStudioState::backgroundImage, "Could not find the background image "},
        {&AdStudioState::soundFile, "Could not find the sound file "},
        {&AdStudioState::borderImage, "Could not find the border image "},
        {&AdStudioState::titleImage, "Could not find the Title image "},
        {&AdStudioState::inlineImage, "Could not find the Inline image "}};
    for (const auto& [field, text] : media) {
        // A fresh studio state for each path makes sure only one path is missing, and is the
        // reason that path's message is shown.
        in.studio = AdStudioState();
        in.studio.*field = "/no/such.gif";
        prompts.expectMessage(text + "/no/such.gif specified in Ad Studio.", "File: /no/such.gif not found.",
                              PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
        EXPECT_TRUE(GenerateListing(in).text.isEmpty());
    }
    in.remote = true; // remote mode checks nothing
    // `in.studio` still names the missing inline image here, so this shows that remote mode skips
    // the check.
    EXPECT_FALSE(GenerateListing(in).text.isEmpty());
}

TEST_F(Generator, StopsOfStagesOneAndTwo)
{
    struct Case {
        std::function<void(ListingInput&)> change;
        QString caption, text;
        ListingFocus focus;
    };
    const QString missing = dir.filePath("none.adt");
    const Case cases[] = {
        {[&](ListingInput& i) { i.themesetPath = missing; }, "Missing Themeset",
         "The requested Themeset file does not exist.  Request aborted.", ListingFocus::None},
        {[&](ListingInput& i) { i.themeName = "default"; }, "Missing Theme",
         "Theme: default does not exist in Themeset: " + themeset + ".  Request aborted.", ListingFocus::None},
        {[](ListingInput& i) { i.item.shortDescription = "  "; }, "Missing Information",
         "A short description is required. Please supply.", ListingFocus::ShortDescription},
        {[](ListingInput& i) { i.item.description = "\t"; }, "Missing Information",
         "A long description is required. Please supply.", ListingFocus::Description},
    };
    for (const Case& c : cases) {
        // Each case works on a copy, so a change made by one case never reaches the next.
        ListingInput copy = in;
        c.change(copy);
        prompts.expectMessage(c.text, c.caption, PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
        const ListingResult r = GenerateListing(copy);
        EXPECT_TRUE(r.text.isEmpty());
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_EQ(r.caption, c.caption);
    }
    EXPECT_FALSE(QFile::exists(listingPath()));
}

// Truncated or empty themesets stop the generator with "Invalid Themeset File".
TEST_F(Generator, InvalidThemesetFile)
{
    const QByteArray whole = readBytes(themeset);
    // The four cuts are: an empty file, the first 10 bytes, the first line with its line end, and
    // all but the last 40 bytes.
    const QByteArray cuts[] = {QByteArray(), whole.left(10), whole.left(whole.indexOf("\r\n") + 2),
                               whole.left(whole.size() - 40)};
    for (const QByteArray& bytes : cuts) {
        writeBytes(themeset, bytes);
        prompts.expectMessage("Your Themeset file is either empty or not complete.  Please check it.",
                              "Invalid Themeset File", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
        EXPECT_TRUE(GenerateListing(in).text.isEmpty());
        // The generator leaves the damaged file exactly as it was.
        EXPECT_EQ(readBytes(themeset), bytes);
    }
}

// Reading stops at the first record of the requested name: damage after it, or a last line
// without its line end, does not keep the theme from being served.
TEST_F(Generator, ThemesetDamagedAfterTheRequestedThemeStillServesIt)
{
    ASSERT_EQ(appendTheme(themeset, newThemeRecord("A")), ThemesetStatus::Ok);
    ASSERT_EQ(appendTheme(themeset, newThemeRecord("B")), ThemesetStatus::Ok);
    const QByteArray whole = readBytes(themeset);
    // Listings for "A" and "B" are expected to match this Default text in every case below. Only a
    // refused theme is left out of the loop.
    const QString expected = GenerateListing(in).text;
    ASSERT_FALSE(expected.isEmpty());

    struct Case {
        const char* what;
        QByteArray bytes;
        const char* servedTheme;
        const char* refusedTheme; // nullptr: every whole record before the damage is served
    } cases[] = {
        {"cut inside the last record", whole.left(whole.size() - 40), "A", "B"},
        {"cut inside a value of the last record", whole.left(whole.lastIndexOf("#TRUE#") + 3), "Default", "B"},
        {"cut right after the last comma", whole.left(whole.lastIndexOf(',') + 1), "A", "B"},
        {"last line without its line end", whole.left(whole.size() - 2), "B", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(themeset, c.bytes);
        for (const char* name : {"Default", "A", "B"}) {
            in.themeName = name;
            // The refused theme is skipped here and checked on its own below, with its prompt
            // expected.
            if (c.refusedTheme && QLatin1String(name) == QLatin1String(c.refusedTheme))
                continue;
            const ListingResult r = GenerateListing(in);
            EXPECT_EQ(r.text, expected) << name;
            EXPECT_EQ(readBytes(themeset), c.bytes) << "the generator never writes the themeset";
        }
        in.themeName = c.servedTheme;
        EXPECT_FALSE(GenerateListing(in).text.isEmpty());
        if (c.refusedTheme) {
            in.themeName = c.refusedTheme;
            prompts.expectMessage("Your Themeset file is either empty or not complete.  Please check it.",
                                  "Invalid Themeset File", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
            EXPECT_TRUE(GenerateListing(in).text.isEmpty());
            // No expected prompt is left over, so the refusal showed exactly the one message.
            EXPECT_EQ(prompts.pendingExpectations(), 0u);
        }
    }

    // Damage before the requested record still refuses it.
    QByteArray broken = whole;
    // A bogus record line placed before "A" damages the file ahead of both "A" and "B". "Default"
    // comes before it and is still served unchanged.
    broken.insert(broken.indexOf("\"A\""), "\"A\",#broken\r\n");
    writeBytes(themeset, broken);
    in.themeName = "B";
    prompts.expectMessage("Your Themeset file is either empty or not complete.  Please check it.",
                          "Invalid Themeset File", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_TRUE(GenerateListing(in).text.isEmpty());
    in.themeName = "Default";
    EXPECT_EQ(GenerateListing(in).text, expected);
}

// Shipped themes name their media by placeholder; the generator expands them.
TEST_F(Generator, ThemeMediaPlaceholdersAndMissingMediaWarnings)
{
    makeFile("Backgr/paper.png");
    makeFile("Sounds/chime.wav");
    ThemeValues v = loadedThemeValues(newThemeRecord("Media"), dir.path());
    // The placeholders stand for the Backgr and Sounds subfolders of the program folder, as the
    // local addresses below show. Both backslash and slash work as separators.
    v.backgroundImage = "AppBackgrPath\\paper.png";
    v.soundFile = "AppSoundPath/chime.wav";
    v.loop = true;
    ASSERT_EQ(appendTheme(themeset, v.toRecord()), ThemesetStatus::Ok);
    in.themeName = "Media";
    QString text = GenerateListing(in).text;
    // In remote mode the background is written by a script into a BODY style rule, and the sound
    // uses the web base.
    EXPECT_TRUE(text.contains("document.write(\"  BODY { background: url(http://web.example/pics/paper.png) }\");\r\n"));
    EXPECT_TRUE(text.startsWith("</BLOCKQUOTE>\r\n<SCRIPT LANGUAGE=JavaScript>\r\n"));
    EXPECT_TRUE(text.contains("</SCRIPT>\r\n<br><table"));
    EXPECT_TRUE(text.contains("<p><embed src='http://web.example/pics/chime.wav' autostart=true controls=console "
                              "volume=100 hidden=true loop=true>\r\n<font"));
    in.remote = false;
    in.item.pictures = {"", "", ""};
    text = GenerateListing(in).text;
    // In local mode the background becomes a body attribute, and the embed attributes come in a
    // different order from the remote form.
    EXPECT_TRUE(text.contains("<body background='file://" + dir.path() + "/Backgr/paper.png'>\r\n<br><table"));
    EXPECT_TRUE(text.contains("<embed src='file://" + dir.path() +
                              "/Sounds/chime.wav' autostart=true volume=100 controls=console hidden=true loop=true>"));

    QFile::remove(dir.filePath("Backgr/paper.png"));
    const QString bg = dir.path() + "/Backgr/paper.png";
    // A missing background file only warns: the listing is still written, with no background in
    // it.
    prompts.expectMessageStartingWith("Can't find a graphic file.", "File: " + bg + " not found.  No background image will be used.",
                                      PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    text = GenerateListing(in).text;
    EXPECT_FALSE(text.contains("background"));
    EXPECT_FALSE(text.isEmpty());
}

// A new theme's loop value is the number 1, which is not true for the generator.
TEST_F(Generator, NewThemeLoopIsNotTrue)
{
    makeFile("s.wav");
    ThemeRecord r = newThemeRecord("Loop");
    // The fourth head value is set here to an existing sound file, so an embed is written and its
    // loop value can be checked.
    r.head[3] = AdtValue::string(dir.filePath("s.wav"));
    ASSERT_EQ(appendTheme(themeset, r), ThemesetStatus::Ok);
    in.themeName = "Loop";
    EXPECT_TRUE(GenerateListing(in).text.contains("hidden=true loop=false>\r\n"));
}

TEST_F(Generator, UnwritableProgramFolder)
{
    // The folder does not exist, so listing.htm cannot be written there and the generator stops
    // with a prompt.
    in.programDir = dir.filePath("gone");
    prompts.expectMessageStartingWith("You have entered an invalid path for listing files.", "Invalid directory",
                                      PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_TRUE(GenerateListing(in).text.isEmpty());
}

} // namespace
} // namespace gw::test
