// Finding items: the criteria text, the bound search, Find Again order and item numbers.

#include "ItemDbFixture.h"
#include "ItemFind.h"
#include "ItemSchema.h"
#include "ScriptedPrompt.h"

using namespace gw;

namespace {

// Each test gets its own item database with the search index built; the one FindState is shared by
// every findText, findAgain and item-number call within a test, so flags such as fromFirst carry
// from one call to the next.
class FindTest : public gw::test::ItemDbFixture {
protected:
    void SetUp() override
    {
        ItemDbFixture::SetUp();
        // Runs after the base SetUp because it dereferences the db that the base fixture provides.
        ensureItemsSearchIndex(*db);
    }
    // Adds one item and returns its ID. The description argument is written into a copy of more,
    // so it replaces any Description given there and is stored as empty when omitted. For example,
    // item("chair", "a reading LAMP shade") stores both a title and a description.
    qint64 item(const QString& title, const QString& description = {}, const QVariantMap& more = {})
    {
        QVariantMap extra = more;
        extra.insert(QStringLiteral("Description"), description);
        return addItem(title, extra);
    }
    // Runs the Find command as the window's text "&Find" would end it.
    void findText(ItemBrowser& b, const FindFields& fields)
    {
        // The steps run in the window's order. The activation step selects "from first record", so
        // each findText searches from the first record whatever the current position is, and then
        // finishFindCommand moves the browser.
        beginFindCommand(state, b);
        findWindowActivated(state);
        state.fields = fields;
        textSearchFind(state);
        finishFindCommand(state, b);
    }
    // The current record's ID, used to tell which item a search landed on.
    qint64 currentId(ItemBrowser& b) { return b.field(QStringLiteral("ID")).toLongLong(); }

    gw::test::TempSettings settingsFile;
    gw::test::ScriptedPrompt prompts;
    FindState state;
};

} // namespace

// Each filled field adds one clause, and the clauses are joined by " And " with a trailing space.
// The description becomes an OR over ShortDescription and Description wrapped in *…*. The other
// fields are compared as typed, so they only match whole values unless the user types wildcards.
TEST(FindCriteriaText, BuiltAsWritten)
{
    struct Case {
        FindFields fields;
        const char* text;
    };
    const Case cases[] = {
        {{"12*", "lamp", "", ""},
         "EbayID LIKE '12*' And (([ShortDescription] LIKE \"*lamp*\") OR ([Description] LIKE \"*lamp*\")) "},
        {{"", "", "", "Smith"}, "BuyerName LIKE 'Smith' "},
        {{"", "", "*@mail.example", "*Smith"}, "BuyerEmail LIKE '*@mail.example' And BuyerName LIKE '*Smith' "},
        {{"1", "a", "b", "c"},
         "EbayID LIKE '1' And (([ShortDescription] LIKE \"*a*\") OR ([Description] LIKE \"*a*\")) "
         "And BuyerEmail LIKE 'b' And BuyerName LIKE 'c' "},
        // The user's text goes in as typed, quotes included; it is never run as SQL.
        {{"", "O'Brien \"x\"", "", ""},
         "(([ShortDescription] LIKE \"*O'Brien \"x\"*\") OR ([Description] LIKE \"*O'Brien \"x\"*\")) "},
        {{"", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findCriteriaText(c.fields), QString::fromUtf8(c.text));
        // The bound search is empty exactly when the criteria text is empty, so all-empty fields
        // produce no search at all.
        EXPECT_EQ(findCriteriaOf(c.fields).isEmpty(), QString::fromUtf8(c.text).isEmpty());
    }
}

TEST(FindWindowRules, TextFindTrimsFieldsAndItemNumberRules)
{
    gw::test::ScriptedPrompt prompts;
    FindState s;
    // The ebayId, description and buyerName fields carry spaces and a tab on both sides;
    // textSearchFind trims them before it builds the criteria.
    s.fields = {"  12* ", " lamp", "", "\tSmith  "};
    textSearchFind(s);
    EXPECT_EQ(s.fields.ebayId, "12*");
    EXPECT_EQ(s.fields.description, "lamp");
    EXPECT_EQ(s.fields.buyerName, "Smith");
    EXPECT_TRUE(s.FindCriteria.startsWith("EbayID LIKE '12*' And "));

    // The total caps the item number: anything typed above it is lowered to 12.
    s.total = "12";
    s.itemNumber = "  ";
    // A blank item number, even one made of spaces, shows this prompt and returns false.
    // FindCriteria keeps the earlier text search.
    prompts.expectMessage("You must select an Item Number first.  Aborting.", "Missing Item Number",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_FALSE(itemNumberFind(s));
    EXPECT_TRUE(s.FindCriteria.startsWith("EbayID")); // unchanged: the window stays open

    // Pairs of typed and kept values. "50" is above the total and drops to 12. "12" and "3" stay
    // as typed. A 23-digit number that overflows any integer also ends at 12 rather than failing.
    // Every accepted number sets the marker "ITEM SEARCH" in place of SQL-like criteria.
    for (const auto& [typed, kept] : {std::pair{"50", "12"}, {"12", "12"}, {"3", "3"},
                                      {"99999999999999999999999", "12"}}) {
        s.itemNumber = QString::fromLatin1(typed);
        EXPECT_TRUE(itemNumberFind(s));
        EXPECT_EQ(s.itemNumber, QString::fromLatin1(kept)) << typed;
        EXPECT_EQ(s.FindCriteria, "ITEM SEARCH");
    }
    for (char c : std::string("0123456789"))
        EXPECT_TRUE(itemNumberKeyAccepted(QLatin1Char(c)));
    // Backspace (code 8) passes the key filter, so the user can still correct a typed number.
    EXPECT_TRUE(itemNumberKeyAccepted(QChar(8)));
    // Letters, minus, point, space, plus and a non-ASCII digit are all refused: only the ASCII
    // digits count as item-number keys.
    for (QChar c : QStringLiteral("a-. +\u0663"))
        EXPECT_FALSE(itemNumberKeyAccepted(c)) << c.unicode();
}

// The matches sit at positions 1, 3 and 5. Item b matches only through its description and differs
// in case ("LAMP"), so the search covers both columns and ignores case.
TEST_F(FindTest, FromFirstThenFindAgainGoesThroughMatchesInIdOrder)
{
    const qint64 a = item("brass lamp");
    item("vase");
    const qint64 b = item("chair", "a reading LAMP shade");
    item("table");
    const qint64 c = item("lamp stand");
    ItemBrowser br(*db);
    br.selectView(ItemView::All);
    // Starting from the last record shows that the first search begins at record 1 and not at the
    // current record.
    br.moveLast();

    findText(br, {"", "lamp", "", ""});
    EXPECT_EQ(currentId(br), a);
    EXPECT_EQ(br.position(), "1");
    EXPECT_FALSE(state.fromFirst); // "Search from current record" is selected now
    // fromFirst is now false, so each findAgain continues from the record after the current one.
    findAgain(state, br);
    EXPECT_EQ(currentId(br), b);
    EXPECT_EQ(br.position(), "3");
    findAgain(state, br);
    EXPECT_EQ(currentId(br), c);
    EXPECT_EQ(br.position(), "5");
    // When nothing follows, the current record is left as it was.
    findAgain(state, br); // no further match: stays
    EXPECT_EQ(currentId(br), c);
    EXPECT_EQ(br.position(), "5");

    // The window's activation selects "from first record" again; Cancel repeats the search.
    findWindowActivated(state);
    // With no textSearchFind in between, the stored criteria are reused, and the reselected
    // from-first option brings the search back to item a.
    beginFindCommand(state, br);
    finishFindCommand(state, br);
    EXPECT_EQ(currentId(br), a);
}

// The search first switches the browser to the All view. The inactive item is then found at its
// position within All, which is 2 here.
TEST_F(FindTest, FindSwitchesToTheAllViewSoInactiveItemsAreFound)
{
    item("lamp one", {}, {{"Active", true}});
    const qint64 hidden = item("old clock", {}, {{"Active", false}});
    ItemBrowser br(*db);
    br.selectView(ItemView::Active);
    findText(br, {"", "clock", "", ""});
    EXPECT_EQ(br.view(), ItemView::All);
    EXPECT_EQ(currentId(br), hidden);
    EXPECT_EQ(br.position(), "2");
}

// "Smith" without a wildcard skips "John Smith" and lands on the exact name.
TEST_F(FindTest, BuyerNameWithoutWildcardMatchesWholeName)
{
    item("a", {}, {{"BuyerName", "John Smith"}});
    const qint64 exact = item("b", {}, {{"BuyerName", "Smith"}});
    ItemBrowser br(*db);
    br.selectView(ItemView::All);
    findText(br, {"", "", "", "Smith"});
    EXPECT_EQ(currentId(br), exact);
    // The leading * lets the first item ("John Smith", position 1) match.
    findText(br, {"", "", "", "*Smith"});
    EXPECT_EQ(br.position(), "1");
}

// With nothing typed there is no criteria, but the view still switches to All and the position is
// shown: record 1 of 2.
TEST_F(FindTest, AllFieldsEmptyOnlySwitchesViewAndShowsPosition)
{
    item("x", {}, {{"Active", false}});
    item("y");
    ItemBrowser br(*db);
    br.selectView(ItemView::Inactive);
    findText(br, {"", "", "", ""});
    EXPECT_EQ(state.FindCriteria, "");
    EXPECT_EQ(br.view(), ItemView::All);
    EXPECT_EQ(br.position(), "1");
    EXPECT_EQ(br.total(), "2");
}

// Quotes, percent signs, underscores and SQL keywords typed into any field are matched as plain
// text against the stored values.
TEST_F(FindTest, QuotesAndSqlCharactersInEveryFieldAreSearchedForLiterally)
{
    const QString nasty = QStringLiteral("O'Brien \"50%_off\" '; DROP TABLE Items; --");
    item("plain", "nothing here", {{"EbayID", "111"}, {"BuyerEmail", "a@b.example"}, {"BuyerName", "Ann"}});
    const qint64 target = item("x " + nasty, "y",
                               {{"EbayID", "222"}, {"BuyerEmail", nasty}, {"BuyerName", nasty}});
    ItemBrowser br(*db);
    br.selectView(ItemView::All);
    const FindFields cases[] = {
        {"2'2\"2", "", "", ""}, // matches nothing, breaks nothing
        {"", nasty, "", ""},
        {"", "", nasty, ""},
        {"", "", "", nasty},
        {"", "50%_off", "", ""},
        {"", "", "*'; DROP*", ""},
    };
    // moveFirst before each case makes "no match" visible: the browser stays on the first record,
    // whose ID is 1.
    for (const FindFields& f : cases) {
        br.moveFirst();
        findText(br, f);
        // Only the first case fills ebayId, and that is the case built to match nothing. Every
        // other case is expected to find the target.
        const bool expectMatch = f.ebayId.isEmpty();
        EXPECT_EQ(currentId(br), expectMatch ? target : 1) << qPrintable(state.FindCriteria);
    }
    // "%" and "_" are no wildcards of the user's: "50__off" finds nothing.
    br.moveFirst();
    findText(br, {"", "50__off", "", ""});
    EXPECT_EQ(br.position(), "1");
    // Both rows are still there after all the searches, so none of the typed text changed the
    // table.
    EXPECT_EQ(db->openRecordSet(QStringLiteral("Select * from Items Order by ID"))->recordCount(), 2);
}

// Item 4 is inactive, so the All view has 12 records and the Active view has 11.
TEST_F(FindTest, ItemNumberSearchGoesToPositionAndFindAgainIgnoresIt)
{
    for (int i = 1; i <= 12; ++i)
        item(QStringLiteral("item %1").arg(i), {}, {{"Active", i != 4}});
    ItemBrowser br(*db);
    br.selectView(ItemView::All);
    struct Case {
        const char* typed;
        const char* position;
    };
    // "50" drops to the total of 12, and "0" lands on position 1. Because the IDs run from 1 to 12
    // in ID order, each position equals its item's ID.
    for (const Case& c : {Case{"5", "5"}, Case{"50", "12"}, Case{"0", "1"}, Case{"1", "1"}}) {
        beginFindCommand(state, br);
        state.itemNumber = QString::fromLatin1(c.typed);
        ASSERT_TRUE(itemNumberFind(state));
        finishFindCommand(state, br);
        EXPECT_EQ(br.position(), QString::fromLatin1(c.position)) << c.typed;
        EXPECT_EQ(currentId(br), br.position().toLongLong());
    }
    // findAgain does not repeat an item-number search: from the last record the position stays 12.
    br.moveLast();
    findAgain(state, br);
    EXPECT_EQ(br.position(), "12");

    // The total is the view's when the window opened (11 active), the search runs in All.
    br.selectView(ItemView::Active);
    // beginFindCommand takes the total from the view that is current when the window opens, here
    // Active with 11.
    beginFindCommand(state, br);
    EXPECT_EQ(state.total, "11");
    state.itemNumber = "12";
    ASSERT_TRUE(itemNumberFind(state));
    // The typed 12 is lowered to that total of 11.
    EXPECT_EQ(state.itemNumber, "11");
    finishFindCommand(state, br);
    // The move itself happens in the All view, so position 11 there is item 11, not the 11th
    // active item.
    EXPECT_EQ(br.view(), ItemView::All);
    EXPECT_EQ(br.position(), "11");
}
