#pragma once
// File -> "Export Items..." and "Import Items...": ask for the file through the prompt
// service, run the CSV export or import and report the outcome through it.

class QWidget;

namespace gw {

class ItemBrowser;

// Exports the browser's current view (its fields committed first). True when written.
bool exportItemsInteractive(QWidget* parent, ItemBrowser& browser);
// Imports a file into the browser's database, then shows the All view again. True when
// rows were imported.
bool importItemsInteractive(QWidget* parent, ItemBrowser& browser);

} // namespace gw
