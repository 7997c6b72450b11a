// Items in and out as CSV: the writer, the reader's records and line numbers, the round
// trip through an empty database, and imports that must change nothing.

#include "ItemCsv.h"
#include "ItemDbFixture.h"
#include "Money.h"

#include "DbSupport.h"

#include <QDir>
#include <QFile>

using namespace gw;
using gw::dbsupport::Statement;

namespace {

// A file that cannot be opened reads as the marker text, so a comparison fails visibly instead of
// matching another empty result.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// An ASSERT failure here returns from this helper only; the calling test goes on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class CsvTest : public gw::test::ItemDbFixture {
protected:
    // A fresh record set on each call, so rows committed since the last count are seen.
    int count() { return db->openRecordSet(QStringLiteral("Select * from Items Order by ID"))->recordCount(); }
    QString file(const QString& name) { return dir.filePath(name); }
};

} // namespace

// A field is quoted when it holds a comma, a quote, a CR or LF, or leading or trailing spaces,
// with inner quotes doubled; empty text and numbers stay bare.
TEST(CsvText, FieldsAreQuotedOnlyWhereNeeded)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {" padded ", "\" padded \""},
        {"12.5", "12.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csvField(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // csvRecord joins the fields with commas, encodes them as UTF-8 (ü becomes two bytes) and ends
    // the record with CRLF.
    EXPECT_EQ(csvRecord({"a", "b,c", "ü"}), QByteArray("a,\"b,c\",\xC3\xBC\r\n"));
}

TEST(CsvText, RecordsKnowTheLineTheyStartOn)
{
    const CsvRecords r = readCsv("\xEF\xBB\xBF"
                                 "A,B\r\n"
                                 "\r\n"
                                 "1,\"two\r\nlines\"\r\n"
                                 "\" spaced \",\"q\"\"uote\"\n"
                                 "last,row");
    ASSERT_TRUE(r.error.isEmpty()) << qPrintable(r.error);
    ASSERT_EQ(r.records.size(), 4u);
    EXPECT_EQ(r.records[0], (QStringList{"A", "B"}));
    EXPECT_EQ(r.records[1], (QStringList{"1", "two\r\nlines"}));
    EXPECT_EQ(r.records[2], (QStringList{" spaced ", "q\"uote"}));
    EXPECT_EQ(r.records[3], (QStringList{"last", "row"}));
    EXPECT_EQ(r.lines, (std::vector<int>{1, 3, 5, 6}));
}

TEST(CsvText, MalformedTextIsRefusedWithItsLine)
{
    // Errors give the line on which the bad record starts and leave no records at all; text that
    // is not UTF-8 is refused as a whole, with no line.
    const struct {
        QByteArray text;
        const char* error;
    } cases[] = {
        {"A,B\r\n1,2\r\nx\"y\",3\r\n", "Line 3: a quote inside a value"},
        {"A,B\r\n1,\"open\r\nstill open", "Line 2: a quoted value is not closed."},
        {"A,B\r\n\"a\"b,1\r\n", "Line 2: a quote inside a value"},
        {"A\r\n\xC3\x28\r\n", "The file is not UTF-8 text."},
    };
    for (const auto& c : cases) {
        const CsvRecords r = readCsv(c.text);
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.error))) << c.text.data() << " gave: " << qPrintable(r.error);
        EXPECT_TRUE(r.records.empty());
    }
}

TEST_F(CsvTest, RoundTripThroughAnEmptyDatabaseGivesTheSameRecords)
{
    // The first item covers what the writer must quote or keep: commas, quotes, line breaks,
    // non-ASCII text, padded spaces, money, dates and booleans.
    addItem("Brass \"needle\" lamp, boxed",
            {{"Description", "Line one\r\nLine two, with comma\r\n\"quoted\" ü €"},
             {"EbayID", "1234567"},
             {"Reserve", QVariant::fromValue(Money::parse("12.50").value())},
             {"MinBid", QVariant::fromValue(Money::parse("0.01").value())},
             {"DateAuctionStarted", QDateTime(QDate(2000, 5, 1), QTime(14, 7, 9))},
             {"DateAuctionEnds", QDateTime(QDate(2000, 5, 8), QTime(14, 7, 9))},
             {"BuyerName", " O'Brien "},
             {"Active", false},
             {"UseCounter", true},
             {"ImageLocation", "Top"}});
    addItem("", {{"TransNotes", "only notes"}});
    addItem("third", {{"SalePrice", QVariant::fromValue(Money::parse("1234.5678").value())}});
    UpgradeItemsSchema(*db); // as at start-up: every record has its picture placement

    // All three rows are exported, with money as its shortest decimal (12.50 becomes 12.5) and
    // dates as ISO text with no zone.
    const CsvOutcome out = exportItems(*db, ItemView::All, file("items.csv"));
    ASSERT_TRUE(out.ok) << qPrintable(out.message);
    EXPECT_EQ(out.rows, 3);
    const QByteArray first = readAll(file("items.csv"));
    EXPECT_TRUE(first.startsWith("ID,EbayID,Category,ShortDescription,Description,")) << first.left(80).data();
    EXPECT_TRUE(first.contains(",12.5,0.01,")) << first.data();
    EXPECT_TRUE(first.contains("2000-05-01T14:07:09")) << first.data();

    // The target is a second, empty database in its own directory; it is created, closed at the
    // end of the block, then opened shared.
    QTemporaryDir other;
    DbError error;
    const QString emptyPath = other.filePath("gw2.mdb");
    {
        auto created = Database::create(emptyPath, &error);
        ASSERT_TRUE(created);
        createItemsTable(*created, true);
    }
    auto empty = Database::open(emptyPath, OpenMode::Shared, &error);
    ASSERT_TRUE(empty);
    const CsvOutcome in = importItems(*empty, file("items.csv"));
    ASSERT_TRUE(in.ok) << qPrintable(in.message);
    EXPECT_EQ(in.rows, 3);
    ASSERT_TRUE(exportItems(*empty, ItemView::All, file("again.csv")).ok);
    // The second export must match the first byte for byte, ID column included, so the import
    // keeps every value the writer wrote.
    EXPECT_EQ(QString::fromUtf8(readAll(file("again.csv"))), QString::fromUtf8(first));

    // A view exports its own columns and records only.
    ASSERT_TRUE(exportItems(*db, ItemView::Inactive, file("inactive.csv")).ok);
    const CsvRecords inactive = readCsv(readAll(file("inactive.csv")));
    ASSERT_EQ(inactive.records.size(), 2u);
    EXPECT_EQ(inactive.records[0].size(), 35);
    EXPECT_EQ(inactive.records[1][3], "Brass \"needle\" lamp, boxed");
}

TEST_F(CsvTest, HeaderNamesMatchWithoutCaseAndMissingValuesTakeTheDefaults)
{
    // Header names match in any case; empty EbayID and Active take their defaults (Active true),
    // the absent MinBid becomes 0, and "bottom" is stored as "Bottom".
    writeFile(file("in.csv"), "shortdescription,RESERVE,ebayid,imagelocation,Active\r\n"
                              "Clock,7,,bottom,\r\n");
    const CsvOutcome in = importItems(*db, file("in.csv"));
    ASSERT_TRUE(in.ok) << qPrintable(in.message);
    auto rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
    EXPECT_EQ(rs->value("ShortDescription").toString(), "Clock");
    EXPECT_EQ(rs->value("Reserve").value<Money>(), Money::parse("7").value());
    EXPECT_EQ(rs->value("MinBid").value<Money>(), Money::parse("0").value());
    EXPECT_EQ(rs->value("ImageLocation").toString(), "Bottom");
    EXPECT_TRUE(rs->value("Active").toBool());
}

TEST_F(CsvTest, AFileWithABadRowImportsNothingAndNamesTheLine)
{
    // One item exists before all the refused files, so the final counts tell whether any row
    // stayed.
    addItem("existing");
    writeFile(file("pic.jpg"), "x");
    const QByteArray header = "ShortDescription,EbayID,Reserve,DateAuctionEnds,Active,ImageLocation,"
                              "Picture1Path,BuyerState\r\n";
    // A good row names an existing picture with native separators, so the path check passes.
    const QByteArray good = "ok,1,1.5,5/8/2000,1,Left," + QDir::toNativeSeparators(file("pic.jpg")).toUtf8() + ",NY\r\n";
    // Length limits by example: 123456789 is 9 characters against Reserve's 8, and the long first
    // field is 46 characters against ShortDescription's 45.
    const struct {
        QByteArray row;
        const char* message;
    } cases[] = {
        {"bad,12a,1,,1,Left,,NY\r\n", "Line 4: EbayID: eBayID's can only have numbers in them."},
        {"bad,1,-1,,1,Left,,NY\r\n", "Line 4: Reserve: \"-1\" is no amount"},
        {"bad,1,1.2.3,,1,Left,,NY\r\n", "Line 4: Reserve: \"1.2.3\" is no amount"},
        {"bad,1,123456789,,1,Left,,NY\r\n", "Line 4: Reserve: longer than 8 characters."},
        {"bad,1,1,someday,1,Left,,NY\r\n", "Line 4: DateAuctionEnds: \"someday\" is no date."},
        {"bad,1,1,,maybe,Left,,NY\r\n", "Line 4: Active: \"maybe\" cannot be held by this column."},
        {"bad,1,1,,1,Middle,,NY\r\n", "Line 4: ImageLocation: \"Middle\" is none of Left, Right, Top, Bottom."},
        {"bad,1,1,,1,Left,/no/such/picture.jpg,NY\r\n", "Line 4: Picture1Path: Can't find file: /no/such/picture.jpg."},
        {"bad,1,1,,1,Left,,NYC\r\n", "Line 4: BuyerState: longer than 2 characters."},
        {"0123456789012345678901234567890123456789012345,1,1,,1,Left,,NY\r\n",
         "Line 4: ShortDescription: longer than 45 characters."},
        {"too,few\r\n", "Line 4: 2 values where the header names 8 columns."},
    };
    for (const auto& c : cases) {
        writeFile(file("bad.csv"), header + good + good + c.row + good);
        const CsvOutcome out = importItems(*db, file("bad.csv"));
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.message.startsWith(QString::fromUtf8(c.message))) << qPrintable(out.message);
        EXPECT_TRUE(out.message.endsWith("Nothing was imported.")) << qPrintable(out.message);
    }
    // After eleven refused files the one existing item is still the only row; the same good rows
    // on their own then import as two.
    EXPECT_EQ(count(), 1);
    writeFile(file("ok.csv"), header + good + good);
    EXPECT_TRUE(importItems(*db, file("ok.csv")).ok);
    EXPECT_EQ(count(), 3);
}

TEST_F(CsvTest, UnknownColumnsAreRefusedByName)
{
    const struct {
        QByteArray text;
        const char* message;
    } cases[] = {
        {"ShortDescription,Colour\r\nx,red\r\n", "Line 1: unknown column \"Colour\"."},
        {"ShortDescription,,Reserve\r\nx,,1\r\n", "Line 1: column 2 has no name."},
        {"Reserve,reserve\r\n1,2\r\n", "Line 1: column \"reserve\" is named twice."},
        {"", "The file holds no header row of column names."},
    };
    for (const auto& c : cases) {
        writeFile(file("in.csv"), c.text);
        const CsvOutcome out = importItems(*db, file("in.csv"));
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.message.startsWith(QString::fromUtf8(c.message))) << qPrintable(out.message);
    }
    // None of the files added a row.
    EXPECT_EQ(count(), 0);
}

TEST_F(CsvTest, AFailureWhileInsertingRollsBackEveryRow)
{
    // The engine refuses the third row: the rows before it must not stay.
    ASSERT_EQ(sqlite3_exec(db->handle(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON Items WHEN NEW.ShortDescription = 'boom' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    writeFile(file("in.csv"), "ShortDescription\r\none\r\ntwo\r\nboom\r\nfour\r\n");
    const CsvOutcome out = importItems(*db, file("in.csv"));
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.contains("Nothing was imported.")) << qPrintable(out.message);
    EXPECT_EQ(count(), 0);
    // The index's trigger set aside during the import is back.
    auto rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
    // Checked straight in sqlite_master, apart from any record set.
    Statement st(db->handle(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'ItemsSearchInsert'", "test");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column(0).toInt(), 1);
}

TEST_F(CsvTest, ImportedRowsAreInTheFindIndexAndLaterRowsStillGetThere)
{
    addItem("before");
    writeFile(file("in.csv"), "ShortDescription,Description\r\nfirst,plain\r\nsecond,a brass needle\r\n");
    ASSERT_TRUE(importItems(*db, file("in.csv")).ok);
    // Searches a fresh record set with a LIKE pattern whose asterisks are wildcards, and returns
    // the short description found or empty text.
    const auto findFirst = [&](const char* word) {
        auto rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
        const Criteria c = Criteria::like("Description", QStringLiteral("*%1*").arg(word));
        return rs->findFirst(c) ? rs->value("ShortDescription").toString() : QString();
    };
    EXPECT_EQ(findFirst("needle"), "second");
    // An item added after the import must also be found, so the import left the index trigger
    // working.
    addItem("after", {{"Description", "made of haystack"}});
    EXPECT_EQ(findFirst("haystack"), "after");
    auto rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
    const int before = rs->recordCount();
    // A refused import leaves the index's trigger as it was.
    writeFile(file("bad.csv"), "ShortDescription,Reserve\r\nx,y\r\n");
    EXPECT_FALSE(importItems(*db, file("bad.csv")).ok);
    addItem("late", {{"Description", "an anvil"}});
    EXPECT_EQ(findFirst("anvil"), "late");
    EXPECT_EQ(count(), before + 1);
}

// Text that a spreadsheet would run as a formula is written with a leading apostrophe and
// read back without it; money, numbers and dates are never touched.
TEST_F(CsvTest, FormulaLikeTextIsGuardedAndSurvivesTheRoundTrip)
{
    // Texts that start with a formula sign, with apostrophes before one, or with an apostrophe
    // before plain text; only a leading sign counts, so "a=b" is left alone.
    const QStringList texts = {"=1+1", "+44 20 7946 0000", "-5 dB", "@sum(A1)", "'=quoted", "''-x", "'plain", "a=b"};
    for (const QString& t : texts)
        addItem(t, {{"Description", t},
                    {"Reserve", QVariant::fromValue(Money::parse("0").value())},
                    {"MinBid", QVariant::fromValue(Money::parse("12.5").value())}});
    ASSERT_TRUE(exportItems(*db, ItemView::All, file("items.csv")).ok);
    const CsvRecords written = readCsv(readAll(file("items.csv")));
    ASSERT_EQ(written.records.size(), std::size_t(texts.size()) + 1);
    const QStringList header = written.records[0];
    const int shortCol = int(header.indexOf("ShortDescription"));
    const int descCol = int(header.indexOf("Description"));
    const int minBidCol = int(header.indexOf("MinBid"));
    // The guard adds one apostrophe where leading apostrophes are followed by =, +, - or @: "''-x"
    // becomes "'''-x", while "'plain" has no sign after its apostrophe and stays as it is.
    const QStringList expected = {"'=1+1", "'+44 20 7946 0000", "'-5 dB", "'@sum(A1)", "''=quoted", "'''-x", "'plain", "a=b"};
    for (int i = 0; i < texts.size(); ++i) {
        const QStringList& row = written.records[std::size_t(i) + 1];
        EXPECT_EQ(row[shortCol], expected[i]);
        EXPECT_EQ(row[descCol], expected[i]);
        // Money is written bare: 12.5 in MinBid gets no apostrophe.
        EXPECT_EQ(row[minBidCol], "12.5");
    }

    // Back in: every text as it was.
    Statement(db->handle(), QStringLiteral("DELETE FROM Items"), QStringLiteral("test")).step();
    const CsvOutcome in = importItems(*db, file("items.csv"));
    ASSERT_TRUE(in.ok) << qPrintable(in.message);
    auto rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
    // Rows come back in export order, each text as it was before the guard.
    for (const QString& t : texts) {
        ASSERT_FALSE(rs->eof());
        EXPECT_EQ(rs->value("ShortDescription").toString(), t);
        EXPECT_EQ(rs->value("Description").toString(), t);
        rs->moveNext();
    }

    // A hand-made file: only the apostrophe before a formula sign is taken off; negative
    // amounts in a money column are refused as before, not read as guarded text.
    writeFile(file("hand.csv"), "ShortDescription,Category\r\n'=x,'note\r\n");
    // In Category, "'note" keeps its apostrophe because no formula sign follows it.
    ASSERT_TRUE(importItems(*db, file("hand.csv")).ok);
    auto last = db->openRecordSet(QStringLiteral("Select * from Items Order by ID DESC"));
    EXPECT_EQ(last->value("ShortDescription").toString(), "=x");
    EXPECT_EQ(last->value("Category").toString(), "'note");
    // In a money column "'-5" is no amount, and the whole file is refused.
    writeFile(file("money.csv"), "ShortDescription,Reserve\r\nx,'-5\r\n");
    EXPECT_FALSE(importItems(*db, file("money.csv")).ok);
}
