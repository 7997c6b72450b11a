#pragma once
// Decisions of the main item window that need no window: the Links menu, the bar toggles,
// the companion program, the guide and the description editor's caller keys.

#include <QString>

#include <array>

namespace gw {

// Links menu item i (0..9): its caption and whether it is shown.
struct LinkItem {
    QString caption;
    bool visible = false;
};
std::array<LinkItem, 10> readLinkItems();
// The address link item i opens (may be empty; it is handed on as it is).
QString linkAddress(int i);

// The window height after showing or hiding a bar; it follows only in the normal state.
int heightAfterBarToggle(int height, int barHeight, bool showing, bool normalState);
// "ToolBar" / "StatusBar" stored as "True"/"False".
void storeToolBarShown(bool shown);
void storeStatusBarShown(bool shown);
// At window load: false when the stored "Toolbar" / "Statusbar" reads False.
bool toolBarShownAtLoad();
bool statusBarShownAtLoad();

// The companion program: whether its folder is known (the menu item is hidden otherwise),
// and starting it: the message when its program file is missing.
bool lotwatchKnown();
void startLotwatch();
inline constexpr const char* LotwatchProgramName = "LotWtch.exe";

// The guide in the program folder, opened in the browser.
inline constexpr const char* UsersGuideFile = "GWHeritage.html";
void openUsersGuide();

// The picture chooser's filter, as written, and in the file dialog's own syntax
// ("name (patterns);;name (patterns)").
inline constexpr const char* PictureFilter =
    "Internet Image Files (*.gif; *.jpg; *.jpeg)|*.gif; *.jpg; *.jpeg;|All Files (*.*)|*.*";
QString dialogFilter(const QString& pairs);

// Where the description editor's text goes back to.
struct BigInputTarget {
    enum class Kind { None, ItemDescription, AdStudioText };
    Kind kind = Kind::None;
    int index = -1; // Ad Studio text 0..6
};
BigInputTarget bigInputTarget(const QString& callerKey);
inline constexpr const char* ItemsLongDescriptionKey = "ItemsLongDescription";

} // namespace gw
