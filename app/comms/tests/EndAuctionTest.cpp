// The end-of-auction save step on a real item database: a table of typed field texts and what
// ends up stored, the failure messages, and the leave-feedback form's six replacements.

#include "EndAuction.h"
#include "EndFeedback.h"

#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "Money.h"
#include "RecordSet.h"

#include "ScriptedPrompt.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace gw::test {
namespace {

// Each test gets a fresh database in a temporary folder, holding one item row.
class EndSave : public PromptTest {
protected:
    void SetUp() override { makeDb("gw2.mdb"); }
    // db is released first so that any earlier database is closed. The file is created with the
    // Items table, closed, and reopened shared, and one item is added with a sale price, shipping
    // and two dates.
    void makeDb(const QString& name)
    {
        db.reset();
        DbError error;
        auto created = Database::create(dir.filePath(name), &error);
        ASSERT_TRUE(created);
        createItemsTable(*created, true);
        created.reset();
        db = Database::open(dir.filePath(name), OpenMode::Shared, &error);
        ASSERT_TRUE(db);
        auto rs = db->openRecordSet("Select * from Items Order by ID");
        rs->addNew();
        rs->setValue("ShortDescription", "Brass lamp");
        rs->setValue("EbayID", "777");
        rs->setValue("SalePrice", "10");
        rs->setValue("ShippingCost", "2.5");
        rs->setValue("DatePaymentRecd", QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        rs->setValue("DateBuyerResponded", QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        rs->update();
        // The table holds a single row, so the first row read gives its ID.
        id = db->openRecordSet("Select * from Items")->value("ID").toLongLong();
    }
    // Reads the column anew from the database each time, so a test sees what was actually stored.
    QVariant stored(const char* column)
    {
        auto rs = db->openRecordSet("SELECT * FROM Items WHERE ID = ?", {id});
        rs->moveFirst();
        return rs->value(column);
    }
    // Declared before db, so db is destroyed first and the database closes before the folder is
    // removed.
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    qint64 id = 0;
};

TEST_F(EndSave, LoadShowsAmountsAsCurrencyAndDatesAsGeneralDates)
{
    // The indexes used in these tests: 0 TransNotes, 11 SalePrice, 14 DateBuyerContacted, 15
    // DateBuyerResponded, 16 BuyerEmail, 25 DatePaymentRecd, 26 DatePaymentClrd, 27
    // DateItemShipped, 28 ShippingCost, 29 InsuranceCost.
    const auto f = loadEndFields(*db, id);
    ASSERT_TRUE(f);
    // Unset insurance shows as "$0.00". A date with a time shows the time, a midnight date shows
    // the date alone, and an unset e-mail is empty.
    EXPECT_EQ(f->at(11).text, "$10.00");
    EXPECT_EQ(f->at(28).text, "$2.50");
    EXPECT_EQ(f->at(29).text, "$0.00");
    EXPECT_EQ(f->at(25).text, "3/4/2026 10:00:00 AM");
    EXPECT_EQ(f->at(15).text, "3/2/2026");
    EXPECT_EQ(f->at(16).text, "");
    // An ID with no row gives no fields.
    EXPECT_FALSE(loadEndFields(*db, id + 100));
}

struct SaveCase {
    const char* what;
    int index;
    const char* typed;
    const char* column;
    // Expected stored value: "null", a money amount "m:12.5", a date "d:yyyy-MM-dd hh:mm", or text.
    const char* expect;
};

TEST_F(EndSave, TypedTextsAreTidiedAndStored)
{
    // Each row marks one field as changed and names the column it must reach, with the expected
    // form given in SaveCase.
    const SaveCase cases[] = {
        {"cleared payment date stores null", 25, "", "DatePaymentRecd", "null"},
        {"blank-only date stores null", 25, "   ", "DatePaymentRecd", "null"},
        {"letters in a date store null", 15, "soon", "DateBuyerResponded", "null"},
        {"a general date is stored", 26, "3/9/2026 2:05:00 PM", "DatePaymentClrd", "d:2026-03-09 14:05"},
        {"a date alone is stored at midnight", 27, "12/31/2026", "DateItemShipped", "d:2026-12-31 00:00"},
        {"pasted letters in shipping store zero", 28, "abc", "ShippingCost", "m:0"},
        {"currency text is an amount", 11, "$1,234.50", "SalePrice", "m:1234.5"},
        {"empty insurance becomes zero", 29, "", "InsuranceCost", "m:0"},
        {"plain number", 29, "1.2", "InsuranceCost", "m:1.2"},
        {"buyer e-mail is written as typed", 16, " b@x.example ", "BuyerEmail", " b@x.example "},
        {"notes keep their line ends", 0, "line1\r\nline2", "TransNotes", "line1\r\nline2"},
    };
    int n = 0;
    for (const SaveCase& c : cases) {
        // Every case gets its own database file (case1.mdb, case2.mdb and so on), so earlier saves
        // cannot affect later cases.
        makeDb(QString("case%1.mdb").arg(++n));
        auto f = loadEndFields(*db, id);
        ASSERT_TRUE(f) << c.what;
        (*f)[c.index] = EndFieldState{c.typed, true};
        const SaveResult r = saveEndFields(*db, id, *f);
        EXPECT_TRUE(r.ok()) << c.what;
        const QVariant v = stored(c.column);
        const QString e = c.expect;
        if (e == "null") {
            EXPECT_TRUE(v.isNull()) << c.what << ": " << v.toString().toStdString();
        } else if (e.startsWith("m:")) {
            // Amounts must come back as Money values, not as text or floating numbers.
            ASSERT_EQ(v.userType(), qMetaTypeId<Money>()) << c.what;
            EXPECT_EQ(v.value<Money>(), *Money::parse(e.mid(2))) << c.what;
        } else if (e.startsWith("d:")) {
            EXPECT_EQ(v.toDateTime(), QDateTime::fromString(e.mid(2), "yyyy-MM-dd hh:mm")) << c.what;
        } else {
            EXPECT_EQ(v.toString(), e) << c.what;
        }
        // Nothing else moved.
        if (c.index != 11) {
            EXPECT_EQ(stored("SalePrice").value<Money>(), *Money::parse("10")) << c.what;
        }
        if (c.index != 25) {
            EXPECT_EQ(stored("DatePaymentRecd").toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(10, 0))) << c.what;
        }
    }
}

// A changed field that is not a date is emptied, and a changed field that is not an amount becomes
// "0.00". Unchanged fields are left as typed, except an empty amount. That one becomes "0" and is
// marked changed, so it will be written.
TEST_F(EndSave, TidyingFollowsTheChangedFlags)
{
    EndFields f;
    f[15] = {"not a date", false}; // unchanged: left as it is
    f[25] = {"not a date", true};
    f[11] = {"12,5x", true};
    f[28] = {"oops", false};       // unchanged but not a number: left as it is
    f[29] = {"", false};
    tidyEndFields(f);
    EXPECT_EQ(f[15].text, "not a date");
    EXPECT_EQ(f[25].text, "");
    EXPECT_EQ(f[11].text, "0.00");
    EXPECT_EQ(f[28].text, "oops");
    EXPECT_EQ(f[29].text, "0");
    EXPECT_TRUE(f[29].changed);
}

TEST_F(EndSave, BracketedNegativeAndImpossibleDateInOneSave)
{
    auto f = loadEndFields(*db, id);
    (*f)[11] = {"($3.00)", true};      // currency text of a negative amount
    (*f)[16] = {"b@x.example", true};
    (*f)[14] = {"13/45/2026", true};   // no such day: emptied, stored as null
    const SaveResult r = saveEndFields(*db, id, *f);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(stored("DateBuyerContacted").isNull());
    // Money() minus 3 is the amount -3, the value "($3.00)" must store.
    EXPECT_EQ(stored("SalePrice").value<Money>(), Money() - *Money::parse("3"));
    EXPECT_EQ(stored("BuyerEmail").toString(), "b@x.example");
    // A saved field is no longer marked as changed.
    EXPECT_FALSE((*f)[11].changed);
}

// A trigger makes the database refuse null for DateBuyerResponded only, so only that one write
// fails.
TEST_F(EndSave, AFailedNullLeavesTheLaterDatesAndTheRestIsStillWritten)
{
    // The database refuses to clear DateBuyerResponded (the second date in writing order).
    ASSERT_EQ(sqlite3_exec(db->handle(),
                           "CREATE TRIGGER refuse BEFORE UPDATE OF DateBuyerResponded ON Items "
                           "WHEN NEW.DateBuyerResponded IS NULL BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto f = loadEndFields(*db, id);
    (*f)[15] = {"", true};
    (*f)[25] = {"", true};
    (*f)[16] = {"b@x.example", true};
    const SaveResult r = saveEndFields(*db, id, *f);
    // The refusal gives exactly one failure. The later date, DatePaymentRecd, is not written at
    // all, yet the e-mail is still stored.
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_FALSE(r.failures[0].incorrectValue());
    // The refusal is not IncorrectValueError, so its message uses the standard error text
    // beginning "Error # ".
    EXPECT_TRUE(r.failures[0].message().startsWith("Error # ")) << r.failures[0].message().toStdString();
    EXPECT_TRUE(stored("DateBuyerResponded").toDateTime().isValid());
    EXPECT_TRUE(stored("DatePaymentRecd").toDateTime().isValid()); // left as it was
    EXPECT_EQ(stored("BuyerEmail").toString(), "b@x.example");
}

TEST(SaveFailureText, IncorrectValueOrStandardErrorBox)
{
    // IncorrectValueError always gives the fixed IncorrectValueText; any other number is formatted
    // by standardErrorText with its source and description.
    SaveFailure incorrect{IncorrectValueError, "DAO.Field", "Data type mismatch in criteria expression."};
    EXPECT_EQ(incorrect.message(), IncorrectValueText);
    SaveFailure other{3043, "DAO.Database", "Disk or network error."};
    EXPECT_EQ(other.message(), standardErrorText(3043, "DAO.Database", "Disk or network error."));
}

// With no row for the ID, each of the two changed fields gives a failure, the first one
// NoCurrentRecord.
TEST_F(EndSave, AMissingRecordIsReportedNotSilentlySkipped)
{
    EndFields f;
    f[16] = {"b@x.example", true};
    f[25] = {"", true};
    const SaveResult r = saveEndFields(*db, id + 100, f);
    ASSERT_EQ(r.failures.size(), 2u);
    EXPECT_EQ(r.failures[0].number, dberr::NoCurrentRecord);
    EXPECT_FALSE(r.failures[0].incorrectValue());
}

TEST_F(EndSave, AmountDisplayAndKeys)
{
    // amountShownText formats any amount as currency ("$1234" becomes "$1,234.00") and shows
    // non-numbers as typed.
    EXPECT_EQ(amountShownText(""), "$0.00");
    EXPECT_EQ(amountShownText("2.5"), "$2.50");
    EXPECT_EQ(amountShownText("$1234"), "$1,234.00");
    EXPECT_EQ(amountShownText("abc"), "abc");
    // Amount fields take digits, the point, the dollar sign and backspace. They refuse letters,
    // minus, comma, space, and a digit from another script.
    for (QChar c : QString("0123456789.$\b"))
        EXPECT_TRUE(amountKeyAccepted(c)) << c.unicode();
    for (QChar c : QString("a-, e\u0661"))
        EXPECT_FALSE(amountKeyAccepted(c)) << c.unicode();
    // Buyer commands need a buyer text that is not blank.
    EXPECT_FALSE(buyerCommandsEnabled(""));
    EXPECT_FALSE(buyerCommandsEnabled(" \t"));
    EXPECT_TRUE(buyerCommandsEnabled(" a"));
}

// A page holding the six tags that fillLeaveFeedbackForm replaces. Its two radio tags are
// identical, so only the first may be ticked.
const char* const Form =
    "<form>\r\n<input type=\"text\" name=\"userid\" size=\"40\">\r\n"
    "<input type=\"password\" name=\"pass\" size=\"40\">\r\n"
    "<input type=\"text\" name=\"otheruserid\" size=\"40\">\r\n"
    "<input type=\"text\" name=\"itemno\" size=\"40\">\r\n"
    "<input type=\"radio\" name=\"which\" value=\"positive\">\r\n"
    "<input type=\"radio\" name=\"which\" value=\"positive\">\r\n"
    "<input type=\"text\" name=\"comment\" size=\"80\" maxlength=\"80\">\r\n</form>";

TEST(LeaveFeedbackForm, SixReplacementsOfTheFirstOccurrence)
{
    // The values hold a quote, ">", apostrophes and "&". Double-quoted values must escape the
    // quote and ">", and single-quoted values must escape the apostrophe as &#39; and "&" as
    // &amp;.
    FeedbackValues v{"seller 7", "p\"w>", "b'uyer", "777", "Great buyer's payment & fast"};
    const QString out = fillLeaveFeedbackForm(Form, v);
    EXPECT_TRUE(out.contains("<input type=\"text\" name=\"userid\" size=\"40\" value=\"seller 7\">"));
    EXPECT_TRUE(out.contains("<input type=\"password\" name=\"pass\" size=\"40\" value=\"p&quot;w&gt;\">"));
    EXPECT_TRUE(out.contains("<input type=\"text\" name=\"otheruserid\" size=\"40\"  value='b&#39;uyer'>"));
    EXPECT_TRUE(out.contains("<input type=\"text\" name=\"itemno\" size=\"40\"  value='777'>"));
    EXPECT_TRUE(out.contains("value=\"positive\" checked>\r\n<input type=\"radio\" name=\"which\" value=\"positive\">"));
    EXPECT_TRUE(out.contains("maxlength=\"80\" value='Great buyer&#39;s payment &amp; fast'>"));
    // A page without the tags is left as it is.
    EXPECT_EQ(fillLeaveFeedbackForm("<html>other</html>", v), "<html>other</html>");
    // The buyer ID is trimmed and appended to the view address.
    EXPECT_EQ(viewFeedbackAddress("http://fb.example/v?userid=", "  b@x.example "), "http://fb.example/v?userid=b@x.example");
}

// An empty fetch writes no file and opens no browser, and the fetch is asked for kind 2.
TEST(LeaveFeedbackForm, NoPageWritesNothing)
{
    ScriptedPrompt prompts;
    QTemporaryDir dir;
    const auto r = leaveFeedback({}, "http://127.0.0.1:9/none", dir.path(),
                                 [](const QString&, int kind) {
                                     EXPECT_EQ(kind, 2);
                                     return QString();
                                 });
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(QFile::exists(dir.filePath("temp.htm")));
    EXPECT_TRUE(prompts.browserOpenings().isEmpty());
    // A fetch that returns the form writes temp.htm with a byte-order mark and a final line end,
    // and opens that file in the browser exactly once.
    const auto w = leaveFeedback({"s", "p", "b", "1", "ok"}, "http://x/", dir.path(),
                                 [](const QString&, int) { return QString(Form); });
    ASSERT_TRUE(w.written);
    QFile file(dir.filePath("temp.htm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<form>"));
    EXPECT_TRUE(bytes.endsWith("</form>\r\n"));
    EXPECT_EQ(prompts.browserOpenings(), QStringList{dir.filePath("temp.htm")});
}

// With no stored choices, all three boxes count as ticked; a cleared box is stored as "0".
TEST(CleanupChoicesStore, AbsentMeansTickedAndClicksAreStored)
{
    TempSettings s;
    CleanupChoices c = CleanupChoices::stored();
    EXPECT_TRUE(c.eraseLocal && c.eraseWeb && c.leaveFeedback);
    storeEraseWeb(false);
    storeLeaveFeedbackNow(false);
    c = CleanupChoices::stored();
    EXPECT_TRUE(c.eraseLocal);
    EXPECT_FALSE(c.eraseWeb);
    EXPECT_FALSE(c.leaveFeedback);
    EXPECT_EQ(readSetting(keys::EraseWebImgs), "0");
}

// Only slots 1 to 3 are considered. Slot 1's path is trimmed before use, the missing file in slot
// 2 and the empty slot 3 are skipped, and slot 4 is never touched.
TEST(CleanupLocal, DeletesOnlyExistingPicturesOfSlotsOneToThree)
{
    QTemporaryDir dir;
    values() = ProgramValues();
    auto make = [&](const char* name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return dir.filePath(name);
    };
    values().PictureFiles[1] = " " + make("one.jpg") + " ";
    values().PictureFiles[2] = dir.filePath("missing.jpg");
    values().PictureFiles[3] = "";
    values().PictureFiles[4] = make("four.jpg");
    QStringList seen;
    const QStringList tried = eraseLocalPictures([&](const QString& p) {
        seen << p;
        // The callback sees each picture while it still exists, just before it is deleted.
        EXPECT_TRUE(QFile::exists(p)); // shown before it goes
    });
    EXPECT_EQ(tried, QStringList{dir.filePath("one.jpg")});
    EXPECT_EQ(seen, tried);
    EXPECT_FALSE(QFile::exists(dir.filePath("one.jpg")));
    EXPECT_TRUE(QFile::exists(dir.filePath("four.jpg")));
}

// The host is checked before the port, and blank text counts as missing; with both set, the text
// is empty.
TEST(CleanupSettings, HostThenPort)
{
    values() = ProgramValues();
    values().RemoteHost = " ";
    values().RemotePort = "";
    EXPECT_EQ(cleanupMissingSettingText(),
              "A Remote Host must be specified on the options screen before sending messages. Message not sent.");
    values().RemoteHost = "ftp.example";
    EXPECT_EQ(cleanupMissingSettingText(),
              "A Remote Port must be specified on the options screen before sending messages. Message not sent.");
    values().RemotePort = "21";
    EXPECT_EQ(cleanupMissingSettingText(), "");
}

} // namespace
} // namespace gw::test
