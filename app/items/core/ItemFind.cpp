/*
 * Builds find criteria from the find window's four text fields, keeps them in one program-wide
 * FindState so Find Again can repeat them, and runs them on the item browser. A find command calls
 * beginFindCommand to store the browser's total, then the window's buttons fill the state through
 * textSearchFind or itemNumberFind, then finishFindCommand carries the search out. The first run
 * of a text search turns fromFirst off, so each later Find Again goes on from the record found.
 */
#include "ItemFind.h"

#include "core/Prompt.h"

#include <algorithm>

namespace gw {

namespace {

const QString MissingNumberText = QStringLiteral("You must select an Item Number first.  Aborting.");
const QString MissingNumberCaption = QStringLiteral("Missing Item Number");

QString descriptionPattern(const QString& text)
{
    // Wildcards on both sides let the text match anywhere: "lamp" becomes "*lamp*".
    return QLatin1Char('*') + text + QLatin1Char('*');
}

// Runs the stored search (step 4 of Find, or Find Again) on the browser.
void carryOut(FindState& state, ItemBrowser& browser, bool again)
{
    // A text search runs the bound Criteria; FindCriteria only tells which kind of search this is.
    if (state.FindCriteria != QLatin1String(ItemSearchMarker)) {
        if (state.FindCriteria.trimmed().isEmpty())
            return;
        if (state.fromFirst) {
            browser.find(state.criteria, true);
            state.fromFirst = false; // Find Again goes on from the record found
        } else {
            browser.find(state.criteria, false);
        }
        return;
    }
    // An item-number search is a jump, so Find Again does nothing for it.
    if (again)
        return;
    // Item number 0 would ask for the position before the first record: take the first.
    bool ok = false;
    const qint64 number = state.itemNumber.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    // A missing record set counts as empty, and an empty set has nowhere to go.
    const int total = browser.recordSet() ? browser.recordSet()->recordCount() : 0;
    if (total == 0)
        return;
    // A number above the record count lands on the last record: 80 with 50 records goes to 50.
    browser.goToPosition(int(std::clamp<qint64>(number, 1, total)));
}

} // namespace

FindState& findState()
{
    static FindState state;
    return state;
}

QString findCriteriaText(const FindFields& f)
{
    QString out;
    int terms = 0;
    // "And " goes before every term but the first, and each term ends with a space: ebayId "12*"
    // with buyerName "Smith" gives "EbayID LIKE '12*' And BuyerName LIKE 'Smith' ".
    const auto add = [&](const QString& term) {
        if (terms++ > 0)
            out += QStringLiteral("And ");
        out += term;
    };
    if (!f.ebayId.isEmpty())
        add(QStringLiteral("EbayID LIKE '") + f.ebayId + QStringLiteral("' "));
    if (!f.description.isEmpty()) {
        const QString p = QLatin1Char('"') + descriptionPattern(f.description) + QLatin1Char('"');
        add(QStringLiteral("(([ShortDescription] LIKE ") + p + QStringLiteral(") ")
            + QStringLiteral("OR ([Description] LIKE ") + p + QStringLiteral(")) "));
    }
    if (!f.buyerEmail.isEmpty())
        add(QStringLiteral("BuyerEmail LIKE '") + f.buyerEmail + QStringLiteral("' "));
    if (!f.buyerName.isEmpty())
        add(QStringLiteral("BuyerName LIKE '") + f.buyerName + QStringLiteral("' "));
    return out;
}

Criteria findCriteriaOf(const FindFields& f)
{
    Criteria out;
    // The first term is taken as it is and each later one is joined with AND; the description term
    // matches either description column.
    const auto add = [&](const Criteria& term) { out = out.isEmpty() ? term : (out && term); };
    if (!f.ebayId.isEmpty())
        add(Criteria::like(QStringLiteral("EbayID"), f.ebayId));
    if (!f.description.isEmpty()) {
        const QString p = descriptionPattern(f.description);
        add(Criteria::like(QStringLiteral("ShortDescription"), p)
            || Criteria::like(QStringLiteral("Description"), p));
    }
    if (!f.buyerEmail.isEmpty())
        add(Criteria::like(QStringLiteral("BuyerEmail"), f.buyerEmail));
    if (!f.buyerName.isEmpty())
        add(Criteria::like(QStringLiteral("BuyerName"), f.buyerName));
    return out;
}

void findWindowActivated(FindState& state) { state.fromFirst = true; }

void textSearchFind(FindState& state)
{
    FindFields& f = state.fields;
    for (QString* field : {&f.ebayId, &f.description, &f.buyerEmail, &f.buyerName})
        *field = field->trimmed();
    state.FindCriteria = findCriteriaText(f);
    state.criteria = findCriteriaOf(f);
}

bool itemNumberFind(FindState& state)
{
    const QString number = state.itemNumber.trimmed();
    if (number.isEmpty()) {
        prompt().message(MissingNumberText, MissingNumberCaption, PromptIcon::Information);
        return false;
    }
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    const qint64 total = state.total.toLongLong();
    // Digits beyond any whole number are too large as well.
    if (!ok || n > total)
        state.itemNumber = state.total;
    // The marker sends carryOut down the item-number path; criteria keeps its old value but is not
    // read while the marker is set.
    state.FindCriteria = QString::fromLatin1(ItemSearchMarker);
    return true;
}

bool itemNumberKeyAccepted(QChar key)
{
    return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8);
}

void beginFindCommand(FindState& state, const ItemBrowser& browser) { state.total = browser.total(); }

void finishFindCommand(FindState& state, ItemBrowser& browser)
{
    // Commits before changing the view, then shows All so the search covers every record, not only
    // those of the current view.
    browser.commit();
    if (browser.view() != ItemView::All)
        browser.selectView(ItemView::All);
    carryOut(state, browser, false);
}

void findAgain(FindState& state, ItemBrowser& browser)
{
    browser.commit();
    carryOut(state, browser, true);
}

} // namespace gw
