// `gavwis2 listing` as a real process in a program folder of its own: output, exit codes and
// the message of every stop.

#include "ItemDatabase.h"
#include "ShippedData.h"
#include "ItemSchema.h"
#include "ProgramFolder.h"

#include "CommandProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Result = gw::test::CommandResult;

// Each test gets its own program folder in a temporary directory, with shipped data and four items
// whose IDs 1 to 4 the tests rely on.
class ListingCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = gw::test::makeProgramFolder(GW_PROGRAM_FOLDER, dir.path());
        ASSERT_TRUE(db);
        gw::test::copyShippedData(dir.path());
        const QString pic = dir.filePath("Images/star-gold.png");
        // The only complete item: it has a picture that exists and asks for a counter.
        addItem(*db, {"Brass lamp", "Old and shiny.", pic, "0", "Right", true});   // ID 1
        // The short description is only spaces, for the short-description stop.
        addItem(*db, {"  ", "x", "", "5", "Left", false});                          // ID 2
        // The long description is blank, for the long-description stop.
        addItem(*db, {"Cup", " ", "", "5", "Left", false});                         // ID 3
        // The picture file is never created, for the missing-graphic stop.
        addItem(*db, {"Cup", "Blue", dir.filePath("gone.jpg"), "5", "Left", false}); // ID 4
        // The database is closed before any run, so the program opens the file itself.
        db->close();
    }

    struct Item {
        QString shortDescription, description, picture, reserve, placement;
        bool counter;
    };
    static void addItem(gw::Database& db, const Item& i)
    {
        // The parameter order matches the column list and the Item fields.
        db.execute("INSERT INTO Items (ShortDescription, Description, Picture1Path, Reserve, ImageLocation, "
                   "UseCounter) VALUES (?, ?, ?, ?, ?, ?)",
                   {i.shortDescription, i.description, i.picture, i.reserve, i.placement, i.counter});
    }

    Result run(const QStringList& args)
    {
        // "listing" is put in front of the arguments. The program runs from the test's folder,
        // with that folder's settings file and the folder as its working directory.
        return gw::test::runWithoutDisplay(dir.filePath("gavwis2"), QStringList{"listing"} + args,
                                           dir.filePath("settings.ini"), dir.path());
    }

    QByteArray read(const QString& path)
    {
        QFile f(path);
        // A missing file reads as an empty array, so comparisons fail instead of the test
        // crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(ListingCommand, LocalListingWithAShippedTheme)
{
    // "Classic Cream" is a theme from the shipped themeset in the test folder.
    const Result r = run({"--item", "1", "--theme", "Classic Cream"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // stdout must be exactly the listing path and one newline.
    EXPECT_EQ(r.out, dir.filePath("listing.htm") + "\n");
    const QByteArray html = read(dir.filePath("listing.htm"));
    EXPECT_TRUE(html.startsWith("</BLOCKQUOTE>\r\n<body background='file://" + QFile::encodeName(dir.path()) +
                                "/Backgr/paper.png'>\r\n"))
        << html.left(300).toStdString();
    EXPECT_TRUE(html.contains("<font face='Georgia, serif' color=#801818 size=7><b>Brass lamp</b></font>"));
    EXPECT_TRUE(html.contains("src='file://" + QFile::encodeName(dir.path()) + "/Images/rule-gold.png'"));
    EXPECT_TRUE(html.contains("</td>\r\n<td align=Center width='1%'><br><br><img"));
    EXPECT_TRUE(html.endsWith("</a></small></center>\r\n"));
    // A counter is wanted but no account is set: a warning on stderr, and the listing anyway.
    EXPECT_TRUE(r.err.contains("This auction will not get a counter.")) << r.err.toStdString();
}

TEST_F(ListingCommand, RemoteEscapedToAFileOfOurChoice)
{
    QFile settings(dir.filePath("settings.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // A remote image location and an account are set, so the remote listing uses that URL and gets
    // a counter with no warning.
    settings.write("[Gavelwise|Options]\nImageLoc=http://web.example/me\nHonestyEmail=a@b\nHonestyPass=p\n");
    settings.close();
    const Result r = run({"--item", "1", "--remote", "--escape", "--output", "out/mine.htm"});
    // out/ does not exist yet, so the write fails with exit 1.
    EXPECT_EQ(r.exitCode, 1) << "the output folder does not exist";
    QDir(dir.path()).mkdir("out");
    const Result ok = run({"--item", "1", "--remote", "--escape", "--output", "out/mine.htm"});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, dir.filePath("out/mine.htm") + "\n");
    const QByteArray html = read(dir.filePath("out/mine.htm"));
    EXPECT_TRUE(html.startsWith("&lt;/BLOCKQUOTE&gt;\r\n&lt;br&gt;&lt;table"));
    EXPECT_TRUE(html.contains("src=&#39;http://web.example/me/star-gold.png&#39;"));
    EXPECT_TRUE(html.contains("honesty-counter.cgi?df=rmsw."));
    // The --output file must match the listing file in the program folder byte for byte.
    EXPECT_EQ(html, read(dir.filePath("listing.htm")));
    EXPECT_TRUE(ok.err.isEmpty()) << ok.err.toStdString();
}

// Every stop of the generator: exit code 1 and the message on stderr, nothing written.
TEST_F(ListingCommand, StopsExitNonZeroWithTheMessage)
{
    // cut.adt is standard.adt truncated to 700 bytes, for the incomplete-themeset stop.
    QFile::copy(dir.filePath("standard.adt"), dir.filePath("cut.adt"));
    QFile::resize(dir.filePath("cut.adt"), 700);
    QFile bad(dir.filePath("bad.adt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    QByteArray head = read(dir.filePath("standard.adt"));
    // bad.adt keeps everything before the first "Default" record and then adds one theme, Gone,
    // whose border path does not exist.
    head = head.left(head.indexOf("\"Default\""));
    QByteArray rec = "\"Gone\",16777215,\"\",\"\",4,\"Left\",1,\"/no/border.png\",#TRUE#,#TRUE#,\"\",#TRUE#,#TRUE#,\"\",#TRUE#";
    for (int i = 0; i < 7; ++i)
        rec += ",\"Arial\",0,10,#FALSE#,#FALSE#";
    bad.write(head + rec + "\r\n");
    bad.close();

    struct Case {
        QStringList args;
        QString message;
    };
    // Each case gives the arguments and part of the message stderr must contain. Item 99 stops in
    // loadItem, not in the generator.
    const Case cases[] = {
        {{"--item", "1", "--themeset", "none.adt"}, "The requested Themeset file does not exist.  Request aborted."},
        {{"--item", "1", "--themeset", "cut.adt", "--theme", "Classic Cream"}, "Your Themeset file is either empty or not complete.  Please check it."},
        {{"--item", "1", "--theme", "Nope"}, "Theme: Nope does not exist in Themeset: " + dir.filePath("standard.adt") + ".  Request aborted."},
        {{"--item", "2"}, "A short description is required. Please supply."},
        {{"--item", "3"}, "A long description is required. Please supply."},
        {{"--item", "4"}, "[File: " + dir.filePath("gone.jpg") + " not found.] Can't find a graphic file."},
        {{"--item", "1", "--themeset", "bad.adt", "--theme", "Gone"}, "Could not find the border image /no/border.png specified in Ad Studio."},
        {{"--item", "99"}, "no item with ID 99"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // Checked after every case: no stop may leave a listing.htm behind.
        EXPECT_FALSE(QFile::exists(dir.filePath("listing.htm")));
    }
}

// A message of several CR LF lines prints one line end per line: no blank lines, no CR.
TEST_F(ListingCommand, MultiLineMessagesPrintOneLineEndPerLine)
{
    // Item 4's missing-graphic message has several lines.
    const Result r = run({"--item", "4"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.contains('\r')) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("\n\n")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Can't find a graphic file. \nA full valid path name to an image file must be "
                               "provided.\nYou cannot put a URL in as an image path."))
        << r.err.toStdString();
}

TEST_F(ListingCommand, UsageErrors)
{
    // No arguments, --item with no value, a non-numeric ID and an unknown option must each exit 2
    // with the command's prefix.
    for (const QStringList& args : {QStringList{}, QStringList{"--item"}, QStringList{"--item", "x"},
                                    QStringList{"--item", "1", "--colour"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("gavwis2 listing:")) << r.err.toStdString();
    }
    // --help after the command name is handled by the dispatcher and prints the listing synopsis.
    const Result help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: gavwis2 listing --item ID [--theme NAME] [--themeset FILE] [--remote] "
                                    "[--escape] [--output FILE]"));
}

}  // namespace
