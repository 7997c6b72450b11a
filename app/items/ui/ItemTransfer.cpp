/*
 * Runs the interactive CSV export and import. Each asks for a path through prompt() and returns
 * false when no path is given, the path is empty or no item database is open. Otherwise it commits
 * the browser's pending edits, runs the ItemCsv operation under a wait cursor and reports the
 * outcome's message as information or warning.
 */
#include "ItemTransfer.h"

#include "ItemBrowser.h"
#include "ItemCsv.h"

#include "core/ProgramValues.h"
#include "core/Prompt.h"

#include <QApplication>
#include <QCursor>

namespace gw {

namespace {

const QString Filter = QStringLiteral("CSV files (*.csv)");

// The hourglass while a command runs.
struct WaitCursor {
    // The destructor restores the cursor on every exit from the scope, including an exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

bool exportItemsInteractive(QWidget*, ItemBrowser& browser)
{
    const auto path = prompt().saveFile(QStringLiteral("Export Items"), values().ProgramDir, Filter);
    if (!path || path->isEmpty() || !values().ItemDatabase)
        return false;
    CsvOutcome out;
    {
        // The cursor is scoped to this block so it is restored before the message box appears.
        WaitCursor wait;
        // Committing first puts edits not yet saved into the file.
        browser.commit();
        // Before any view is chosen, the All view is exported.
        out = exportItems(*values().ItemDatabase, browser.view().value_or(ItemView::All), *path);
    }
    prompt().message(out.message, QStringLiteral("Export Items"),
                     out.ok ? PromptIcon::Information : PromptIcon::Warning);
    return out.ok;
}

bool importItemsInteractive(QWidget*, ItemBrowser& browser)
{
    const auto path = prompt().openFile(QStringLiteral("Import Items"), values().ProgramDir, Filter);
    if (!path || path->isEmpty() || !values().ItemDatabase)
        return false;
    CsvOutcome out;
    {
        WaitCursor wait;
        browser.commit();
        out = importItems(*values().ItemDatabase, *path);
        // The view is reset only after a successful import.
        if (out.ok)
            browser.selectView(ItemView::All);
    }
    prompt().message(out.message, QStringLiteral("Import Items"),
                     out.ok ? PromptIcon::Information : PromptIcon::Warning);
    return out.ok;
}

} // namespace gw
