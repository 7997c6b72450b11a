#pragma once
// Finding an item: the criteria the find window builds, kept for the whole run so that
// Find Again repeats them, and carrying them out on the main window's record set.
//
// FindCriteria keeps the program's criteria text; the search itself runs on the same terms
// as structured criteria with bound values, so no character of the user's text can break
// or change the query.

#include "ItemBrowser.h"
#include "JetSql.h"

#include <QString>

namespace gw {

// FindCriteria of a search by item number.
inline constexpr const char* ItemSearchMarker = "ITEM SEARCH";

// The four text fields of the find window.
struct FindFields {
    QString ebayId;
    QString description;
    QString buyerEmail;
    QString buyerName;
};

// Everything the find window keeps between uses, and FindCriteria.
struct FindState {
    QString FindCriteria; // the criteria text, ItemSearchMarker or empty
    Criteria criteria;    // the same text search with bound values
    FindFields fields;
    bool fromFirst = true; // "Search from first record" (else "from current record")
    QString itemNumber;
    QString total; // hidden: the main window's total when the window was opened
};

// The program-wide find state.
FindState& findState();

// The criteria text: "EbayID LIKE '12*' And (([ShortDescription] LIKE "*lamp*") OR ...".
QString findCriteriaText(const FindFields& fields);
// The same terms as structured criteria; empty when every field is empty.
Criteria findCriteriaOf(const FindFields& fields);

// Each activation of the find window: "Search from first record" is selected.
void findWindowActivated(FindState& state);
// The text-search "&Find" button: trims the four fields and builds the criteria.
void textSearchFind(FindState& state);
// The item-number "&Find" button. False (after the "Missing Item Number" message) when the
// number is empty: the window stays open. A number beyond the total becomes the total.
bool itemNumberFind(FindState& state);
// A key typed into the item-number field: digits and backspace only.
bool itemNumberKeyAccepted(QChar key);

// Find command step 1: the browser's total goes into the hidden field.
void beginFindCommand(FindState& state, const ItemBrowser& browser);
// Find command steps 3 and 4, after the window returns (by any button).
void finishFindCommand(FindState& state, ItemBrowser& browser);
// Find Again: carries out the stored criteria from where the browser stands.
void findAgain(FindState& state, ItemBrowser& browser);

} // namespace gw
