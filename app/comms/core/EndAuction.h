#pragma once
// The end-of-auction record: the after-sale fields of one item by their window index, and the
// save step that tidies dates and amounts, stores emptied dates as null and writes what the
// user changed. Pure logic over the item database; the window and the command line report
// what comes back.

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace gw {

class Database;

enum class EndFieldKind { Text, Memo, Date, Amount };

struct EndField {
    int index;          // control index in the window's field array
    const char* column; // Items column
    const char* label;
    int limit;          // characters; 0: none
    EndFieldKind kind;
};

// Every bound field, in the window's order.
const std::vector<EndField>& endAuctionFields();
const EndField* endField(int index);
const EndField* endFieldByColumn(const QString& column);

inline constexpr int DateIndexes[] = {14, 15, 25, 26, 27}; // in null-writing order
inline constexpr int AmountIndexes[] = {11, 28, 29};
inline constexpr int BuyerEmailIndex = 16;

// The database's "incorrect field value" error and what the seller is told about it.
inline constexpr int IncorrectValueError = 3464;
inline constexpr const char* IncorrectValueText =
    "One of the date or currency fields has an incorrect value.  Please correct it.";

struct EndFieldState {
    QString text;
    bool changed = false; // changed by the user since the record was read
};
using EndFields = std::map<int, EndFieldState>;

// The record's fields as the window shows them: amounts as currency, dates as general
// dates, nulls empty. nullopt when there is no such item.
std::optional<EndFields> loadEndFields(Database& db, qint64 itemId);
bool loadFeedbackComplete(Database& db, qint64 itemId);

// Save step 1 and 2: changed dates that are empty or no date become empty; changed amounts
// that are no number become "0.00"; empty amounts become "0". A text set here counts as
// changed.
void tidyEndFields(EndFields& fields);

// One failure of the save, as the window reports it.
struct SaveFailure {
    int number = 0;
    QString source;
    QString description;
    bool incorrectValue() const { return number == IncorrectValueError; }
    // What is shown: the incorrect-value text, or the standard error box.
    QString message() const;
};

struct SaveResult {
    std::vector<SaveFailure> failures; // in the order they happened
    bool ok() const { return failures.empty(); }
};

// The whole save step on the item. `feedbackComplete` is written when given. `fields` ends
// as tidied, with the changed flags of written fields cleared.
SaveResult saveEndFields(Database& db, qint64 itemId, EndFields& fields,
                         std::optional<bool> feedbackComplete = std::nullopt);

// A field text shown as currency after leaving it: empty becomes "0" first; a text that is
// no number stays as typed (the save step tidies it).
QString amountShownText(const QString& text);
// True when the typed character may go into the shipping and insurance fields.
bool amountKeyAccepted(QChar c);
// The note and feedback commands are on when the buyer e-mail is not blank.
bool buyerCommandsEnabled(const QString& buyerEmail);

} // namespace gw
