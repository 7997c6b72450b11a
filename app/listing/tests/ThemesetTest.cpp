// Themeset files: the exact format, round trips, duplicate names, damaged files and rewrites
// that are interrupted before they complete.

#include "ListingFixture.h"

namespace gw::test {
namespace {

const QByteArray NewFile =
    "\"Subject\",\"Gavelwise Ad Themes\"\r\n"
    "\"Name\",\"standard.adt\"\r\n"
    "\"Created by\",\"Ravenmoor Software\"\r\n"
    "\"Time\",#2026-01-02 03:04:05#\r\n"
    "\"Default\",16777215,\"\",\"\",4,\"Left\",1,\"\",#TRUE#,#TRUE#,\"\",#TRUE#,#TRUE#,\"\",#TRUE#,"
    "\"MS Sans Serif\",0,16,#FALSE#,#FALSE#,\"MS Sans Serif\",0,10,#FALSE#,#FALSE#,"
    "\"MS Sans Serif\",0,12,#FALSE#,#FALSE#,\"MS Sans Serif\",0,8,#FALSE#,#FALSE#,"
    "\"MS Sans Serif\",0,8,#FALSE#,#FALSE#,\"MS Sans Serif\",0,10,#FALSE#,#FALSE#,"
    "\"MS Sans Serif\",0,10,#FALSE#,#FALSE#\r\n";

QByteArray record(const QByteArray& name, const QByteArray& head = "16777215,\"\",\"\",4,\"Left\",1,\"\",#TRUE#,#TRUE#,\"\",#TRUE#,#TRUE#,\"\",#TRUE#")
{
    QByteArray r = "\"" + name + "\"," + head;
    for (int i = 0; i < 7; ++i)
        r += ",\"Arial\",0,10,#FALSE#,#FALSE#";
    return r + "\r\n";
}

class Themesets : public ListingFixture {
protected:
    QByteArray header() const { return NewFile.left(NewFile.indexOf("\"Default\"")); }
};

TEST_F(Themesets, CreateThemeSetWritesTheExactFile)
{
    EXPECT_EQ(readBytes(themeset), NewFile);
}

// Blanks around values and every value form are read; values 1-15 keep their kind and value
// when the record is copied; sizes become whole numbers, halves to even.
TEST_F(Themesets, ValuesAsTheyStandAndWholeSizes)
{
    QByteArray odd = " \"Odd\" , 255 , \"C:\\bg.gif\",\"\", 2.5 ,\"Center\", #FALSE# ,\"b\",0,-1,\"t\",1,0,\"i\",\"True\"";
    for (int i = 0; i < 7; ++i)
        odd += QByteArray(",\"Courier\",128,") + (i == 0 ? "8.5" : i == 1 ? "8.25" : "9.5") + ",#TRUE#,0";
    writeBytes(themeset, header() + odd + "\r\n" + record("B"));
    const ThemesetRead r = readThemeset(themeset);
    ASSERT_EQ(r.status, ThemesetStatus::Ok);
    const ThemeRecord& t = r.data.records[0];
    EXPECT_EQ(t.name(), "Odd");
    EXPECT_EQ(t.tableColor(), 255u);
    EXPECT_EQ(t.borderWidthText(), "2.5");
    EXPECT_EQ(t.head[6].kind, AdtValue::Kind::Boolean);
    EXPECT_FALSE(t.borderTop());
    EXPECT_TRUE(t.borderBottom());
    EXPECT_TRUE(t.inlineOn());
    EXPECT_EQ(t.styles[0].size, 8);   // 8.5 -> 8 (even)
    EXPECT_EQ(t.styles[1].size, 8);   // 8.25 -> 8
    EXPECT_EQ(t.styles[2].size, 10);  // 9.5 -> 10
    EXPECT_EQ(t.styles[0].color, 128u);
    EXPECT_TRUE(t.styles[0].font == "Courier" && t.styles[0].bold && !t.styles[0].italic);

    // A rewrite that replaces "B" copies "Odd" with values 1-15 as they stood.
    ASSERT_EQ(replaceThemes(themeset, "B", newThemeRecord("B")), ThemesetStatus::Ok);
    const QByteArray after = readBytes(themeset);
    EXPECT_TRUE(after.startsWith(header()));
    EXPECT_TRUE(after.contains("\"Odd\",255,\"C:\\bg.gif\",\"\",2.5,\"Center\",#FALSE#,\"b\",0,-1,\"t\",1,0,\"i\",\"True\","
                               "\"Courier\",128,8,#TRUE#,#FALSE#,\"Courier\",128,8,#TRUE#,#FALSE#,\"Courier\",128,10,"))
        << after.toStdString();
    EXPECT_EQ(readThemeset(themeset).data.records.size(), 2u);
}

TEST_F(Themesets, SavedSizeIsReadBackWhole)
{
    ThemeValues v = loadedThemeValues(newThemeRecord("Default"), dir.path());
    v.styles[2].size = 8.25;
    ASSERT_EQ(replaceThemes(themeset, "Default", v.toRecord()), ThemesetStatus::Ok);
    EXPECT_TRUE(readBytes(themeset).contains(",0,8.25,"));
    EXPECT_EQ(readThemeset(themeset).data.records[0].styles[2].size, 8);
}

TEST_F(Themesets, RoundTripKeepsEveryByte)
{
    writeBytes(themeset, header() + record("A") + record("Default") + record("A"));
    const ThemesetRead r = readThemeset(themeset);
    ASSERT_EQ(r.status, ThemesetStatus::Ok);
    EXPECT_EQ(r.data.serialize().toUtf8(), header() + record("A") + record("Default") + record("A"));
}

// Duplicate names: the list shows all, lookups find the first, Save replaces all, Delete
// removes all.
TEST_F(Themesets, DuplicateNames)
{
    writeBytes(themeset, header() + record("A", "1,\"\",\"\",4,\"Left\",1,\"\",#TRUE#,#TRUE#,\"\",#TRUE#,#TRUE#,\"\",#TRUE#") +
                             record("Default") + record("A"));
    ThemesetRead r = readThemeset(themeset);
    EXPECT_EQ(r.data.names(), (QStringList{"A", "Default", "A"}));
    EXPECT_EQ(r.data.find("A")->tableColor(), 1u);

    ThemeRecord changed = newThemeRecord("A");
    changed.head[1] = AdtValue::num(42);
    ASSERT_EQ(replaceThemes(themeset, "A", changed), ThemesetStatus::Ok);
    r = readThemeset(themeset);
    EXPECT_EQ(r.data.records[0].tableColor(), 42u);
    EXPECT_EQ(r.data.records[2].tableColor(), 42u);

    ASSERT_EQ(appendTheme(themeset, newThemeRecord("Default")), ThemesetStatus::Ok);
    EXPECT_EQ(readThemeset(themeset).data.names(), (QStringList{"A", "Default", "A", "Default"}));

    ASSERT_EQ(deleteThemes(themeset, "A"), ThemesetStatus::Ok);
    EXPECT_EQ(readThemeset(themeset).data.names(), (QStringList{"Default", "Default"}));
}

// A file that ends inside its header or a record is refused, and no rewrite touches it.
TEST_F(Themesets, TruncatedFilesAreRefusedWithoutDamage)
{
    const QByteArray whole = header() + record("A") + record("B");
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const QByteArray part = whole.left(cut);
        // Cuts right after a line end are whole files with fewer records.
        const bool complete = cut > 0 && whole[cut - 1] == '\n' && part.count('\n') >= 4;
        const ThemesetStatus st = parseThemeset(part).status;
        if (complete) {
            EXPECT_EQ(st, ThemesetStatus::Ok) << cut;
            continue;
        }
        ASSERT_EQ(st, ThemesetStatus::Invalid) << cut << ": " << part.toStdString();
    }
    const QByteArray broken = whole.left(whole.size() - 30);
    writeBytes(themeset, broken);
    EXPECT_EQ(replaceThemes(themeset, "A", newThemeRecord("A")), ThemesetStatus::Invalid);
    EXPECT_EQ(deleteThemes(themeset, "A"), ThemesetStatus::Invalid);
    EXPECT_EQ(appendTheme(themeset, newThemeRecord("C")), ThemesetStatus::Invalid);
    EXPECT_EQ(readBytes(themeset), broken);
}

// Asked to salvage, a rewrite keeps the whole records before the damage and drops the rest;
// a file without one whole record is still refused untouched.
TEST_F(Themesets, SalvagingRewriteKeepsTheWholeRecordsBeforeTheDamage)
{
    const QByteArray whole = header() + record("A") + record("B") + record("C");
    const QByteArray broken = whole.left(whole.size() - record("C").size() / 2);
    writeBytes(themeset, broken);
    const ThemesetRead read = readThemeset(themeset);
    EXPECT_EQ(read.status, ThemesetStatus::Invalid);
    EXPECT_TRUE(salvageable(read));
    EXPECT_EQ(read.data.names(), (QStringList{"A", "B"}));
    ASSERT_EQ(replaceThemes(themeset, "B", newThemeRecord("B2"), true), ThemesetStatus::Ok);
    const ThemesetRead after = readThemeset(themeset);
    EXPECT_EQ(after.status, ThemesetStatus::Ok);
    EXPECT_EQ(after.data.names(), (QStringList{"A", "B2"}));

    const QByteArray headerOnly = header() + record("A").left(20);
    writeBytes(themeset, headerOnly);
    EXPECT_FALSE(salvageable(readThemeset(themeset)));
    EXPECT_EQ(appendTheme(themeset, newThemeRecord("D"), true), ThemesetStatus::Invalid);
    EXPECT_EQ(readBytes(themeset), headerOnly);
}

TEST_F(Themesets, MalformedLines)
{
    const QByteArray bad[] = {
        "\"Subject\",\"unterminated\r\n",
        "\"Subject\" x,\"y\"\r\n",
        "\"Subject\",#not a date#\r\n",
        "\"only one value\"\r\n",
    };
    for (const QByteArray& b : bad)
        EXPECT_EQ(parseThemeset(b + header()).status, ThemesetStatus::Invalid) << b.toStdString();
    // A record with a style size that is no number.
    QByteArray r = record("A");
    r.replace(",10,#FALSE#", ",abc,#FALSE#");
    EXPECT_EQ(parseThemeset(header() + r).status, ThemesetStatus::Invalid);
}

// An interrupted rewrite (a crash between writing and renaming) leaves the themeset whole and
// leaves no temporary file behind; the next rewrite works.
TEST_F(Themesets, InterruptedRewriteKeepsTheThemeset)
{
    const QByteArray before = readBytes(themeset);
    int calls = 0;
    setThemesetWriteFaultHook([&] {
        ++calls;
        return false;
    });
    EXPECT_EQ(replaceThemes(themeset, "Default", newThemeRecord("Default")), ThemesetStatus::WriteFailed);
    EXPECT_EQ(deleteThemes(themeset, "Default"), ThemesetStatus::WriteFailed);
    EXPECT_EQ(appendTheme(themeset, newThemeRecord("X")), ThemesetStatus::WriteFailed);
    setThemesetWriteFaultHook({});
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(readBytes(themeset), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"standard.adt"}));
    ASSERT_EQ(appendTheme(themeset, newThemeRecord("X")), ThemesetStatus::Ok);
    EXPECT_EQ(readThemeset(themeset).data.names(), (QStringList{"Default", "X"}));
}

// The temporary file is made in the themeset's own folder, so a themeset on another file
// system than the program folder is replaced by a rename on its own file system.
TEST_F(Themesets, RewriteHappensInTheTargetsFolder)
{
    QTemporaryDir other(QDir::currentPath() + "/adt-XXXXXX");
    const QString elsewhere = other.filePath("mine.adt");
    ASSERT_TRUE(CreateThemeSet(elsewhere));
    QStringList seen;
    setThemesetWriteFaultHook([&] {
        seen = QDir(other.path()).entryList(QDir::Files | QDir::Hidden);
        return true;
    });
    EXPECT_EQ(appendTheme(elsewhere, newThemeRecord("Y")), ThemesetStatus::Ok);
    setThemesetWriteFaultHook({});
    EXPECT_EQ(seen.size(), 2) << seen.join(",").toStdString();
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"mine.adt"}));
    EXPECT_EQ(readThemeset(elsewhere).data.names(), (QStringList{"Default", "Y"}));
    EXPECT_TRUE(readBytes(elsewhere).contains("\"Name\",\"mine.adt\"\r\n"));
}

// The format cannot hold a double quotation mark; one in a name or path would make the file
// unreadable, so it is written as an apostrophe.
TEST_F(Themesets, DoubleQuoteInAValueKeepsTheFileReadable)
{
    ThemeValues v = loadedThemeValues(newThemeRecord("x"), dir.path());
    v.name = "Say \"hi\"";
    v.borderImage = "/media/a\"b.png";
    ASSERT_EQ(appendTheme(themeset, v.toRecord()), ThemesetStatus::Ok);
    const ThemesetRead r = readThemeset(themeset);
    ASSERT_EQ(r.status, ThemesetStatus::Ok);
    EXPECT_EQ(r.data.names(), (QStringList{"Default", "Say 'hi'"}));
    EXPECT_EQ(r.data.records[1].borderImage(), "/media/a'b.png");
}

TEST_F(Themesets, MissingFile)
{
    EXPECT_EQ(readThemeset(dir.filePath("none.adt")).status, ThemesetStatus::Missing);
    EXPECT_EQ(replaceThemes(dir.filePath("none.adt"), "A", newThemeRecord("A")), ThemesetStatus::Missing);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.adt")));
}

TEST(MediaPlaceholders, ExpandOnlyTheirOwnPrefix)
{
    EXPECT_EQ(expandMediaPlaceholder("AppBackgrPath\\wood.png", MediaKind::Background, "/p"), "/p/Backgr/wood.png");
    EXPECT_EQ(expandMediaPlaceholder("AppImagePath/line.png", MediaKind::Image, "/p"), "/p/Images/line.png");
    EXPECT_EQ(expandMediaPlaceholder("AppSoundPath\\a.wav", MediaKind::Sound, "/p"), "/p/Sounds/a.wav");
    EXPECT_EQ(expandMediaPlaceholder("appsoundpath\\a.wav", MediaKind::Sound, "/p"), "appsoundpath\\a.wav");
    EXPECT_EQ(expandMediaPlaceholder("AppImagePath\\x", MediaKind::Sound, "/p"), "AppImagePath\\x");
}

} // namespace
} // namespace gw::test

namespace gw::test {
namespace {

// The shipped themeset: "Default" first with the new-record values, six or more themes of
// our own, and every media file they name present in the media folders.
TEST(ShippedThemeset, DefaultFirstAndEveryMediaFilePresent)
{
    const QString data = GW_LISTING_DATA;
    const ThemesetRead r = readThemeset(data + "/standard.adt");
    ASSERT_EQ(r.status, ThemesetStatus::Ok);
    ASSERT_GE(r.data.records.size(), 7u);
    EXPECT_EQ(writeAdtLine(r.data.records[0].values()), writeAdtLine(newThemeRecord("Default").values()));
    EXPECT_EQ(r.data.header[0], "\"Subject\",\"Gavelwise Ad Themes\"");
    EXPECT_EQ(r.data.header[1], "\"Name\",\"standard.adt\"");
    EXPECT_EQ(r.data.names().removeDuplicates(), 0);
    int media = 0;
    for (const ThemeRecord& t : r.data.records) {
        const ThemeValues v = loadedThemeValues(t, data);
        for (const QString& p : {v.backgroundImage, v.soundFile, v.borderImage, v.titleImage, v.inlineImage}) {
            if (p.isEmpty())
                continue;
            ++media;
            EXPECT_TRUE(QFileInfo(p).isFile()) << t.name().toStdString() << ": " << p.toStdString();
        }
    }
    EXPECT_GT(media, 10);
}

} // namespace
} // namespace gw::test
