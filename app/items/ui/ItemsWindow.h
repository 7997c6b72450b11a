#pragma once
// The main item window (frmItems): one item of the current view at a time, its fields with
// their rules, navigation with auto-repeat, the picture preview, and every command of the
// menus and the toolbar. Decisions live in ItemBrowser and the core helpers; this window
// binds widgets to them.

#include "ItemViews.h"
#include "NavRepeat.h"

#include <QHash>
#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace gw {

class FindWindow;
class ItemBrowser;
class PicturePreview;
class StatusPanels;

// Commands that other parts of the program carry out. A command whose hook is unset is
// shown disabled; setting the hooks before load() enables it.
struct ItemsCommandHooks {
    std::function<void()> options;        // File > Options..., button Options
    std::function<void()> maintenance;    // File > Maintenance (modal)
    std::function<void()> exportItems;    // File > Export Items...
    std::function<void()> importItems;    // File > Import Items...
    std::function<void()> find;           // View > Find (F3), button Find
    std::function<void()> findAgain;      // View > Find Again (F4)
    std::function<void()> spellCheck;     // Actions > Check Spelling, button SpellCheck
    std::function<void()> uploadImages;   // Actions > Upload Images, button Upload
    std::function<void()> viewLocally;    // Actions > View Listing Locally, button Locally
    std::function<void()> viewRemotely;   // Actions > View Listing Remotely, button Remotely
    std::function<void()> ebayStart;      // Actions > Ebay's Start Auction Screen, button EAdd
    std::function<void()> ebayListing;    // Actions > Ebay's Listing for Item, button EList
    std::function<void()> ebayAllOpen;    // Actions > Ebay's All Open Item Report, button EAll
    std::function<void()> endingAuction;  // Actions > Ending an Auction, button Ended
    std::function<void()> viewCounters;   // Actions > View Counters, button "View Counters"
    std::function<void()> cleanup;        // Actions > Cleanup
    std::function<void()> adStudio;       // button "Ad Studio"
    std::function<void()> dashboard;      // Tools > Dashboard, button Dashboard
    std::function<void()> salesReport;    // Tools > Sales Report
    // Ad Studio's texts 0..6 for the description editor's theme caller keys.
    std::function<void(int index, const QString& text)> adStudioText;
};

class ItemsWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr double DesignedWidthTwips = 11880;
    static constexpr double DesignedHeightTwips = 5385;
    // The stretch control's designed area in pixels at 96 dpi; the fields are placed in it.
    static constexpr int DesignedStretchWidth = 796;
    static constexpr int DesignedStretchHeight = 276;

    explicit ItemsWindow(ItemBrowser& browser, QWidget* parent = nullptr);
    ~ItemsWindow() override;

    // Hooks must be set before load(); they decide which commands are enabled.
    ItemsCommandHooks& hooks() { return hooks_; }
    // Window load: size, pictures, command states, Lotwatch, bars, placement.
    void load();

    // Views and the current record.
    void selectView(ItemView view);
    void showCurrent();      // fields from the browser, then what the browser asks for
    void UpdateNavButtons(); // navigation commands from position and total
    void commitRecord();     // the browser takes the fields' texts and writes them
    ItemBrowser& browser() { return *browser_; }
    // The database is closed and opened again around an archive or restore: the window lets
    // go of its browser, and takes the new one (showing the stored view).
    void detachBrowser();
    void setBrowser(ItemBrowser& browser);

    QString positionText() const;
    QString totalText() const;
    QWidget* fieldWidget(const QString& column) const { return fields_.value(column); }
    QAction* command(const QString& name) const; // a menu item ("mnu...") or button key
    QToolBar* toolBar() const { return toolBar_; }
    QToolButton* toolButton(const QString& key) const;
    PicturePreview* preview() const { return preview_; }
    QWidget* stretch() const { return stretch_; }
    int highlightedPicture() const { return highlighted_; }

    // Size in twips of the window's own area.
    double twipsPerPixel() const;
    double widthTwips() const;
    double heightTwips() const;
    void setWidthTwips(double twips);
    void setHeightTwips(double twips);
    void hideSmallScreenButtons();

    // Commands.
    void navigate(NavDirection direction); // Previous / Next
    void moveFirst();
    void moveLast();
    void addItem();
    void deleteItem();
    void duplicateItem();
    void previewPicture(int n);
    void choosePicture(int n);
    void editDescription();
    void toggleToolBar();
    void toggleStatusBar();
    void refreshLinks();
    void sendEditKey(int key); // Qt::Key_X, Key_C, Key_V with Ctrl, to the focused field

    // Auto-repeat: one tick of the window's timer (tests call it for a controlled clock).
    void autoRepeatTick();
    int autoRepeatInterval() const;
    const NavRepeat& autoRepeat() const { return repeat_; }

    void setCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }
    // The program ends without the close sequence (after an archive or restore).
    void skipCloseSequence() { closing_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (ItemsWindowMenus.cpp, ItemsFields.cpp).
    void buildMenus();
    void buildToolBar();
    void buildFields();
    QAction* menuItem(QMenu* menu, const char* name, const QString& text, const QKeySequence& keys = {});
    QAction* button(const QString& key, const QString& image, const QString& toolTip);
    void bindCommand(const QStringList& names, std::function<void()> run);
    void wireFieldRules();
    void wireCommands();

    void applyRequests();
    void updateRecordCommands();
    void setCommandEnabled(const QStringList& names, bool on);
    void pushField(const QString& column);
    void toolbarNav(NavDirection d);
    void placeStretch();
    void loadPreview(int n);
    void startAutoRepeat(NavDirection d);
    FindWindow* findWindow();

    ItemBrowser* browser_;
    FindWindow* find_ = nullptr; // kept once shown, so its fields persist
    ItemsCommandHooks hooks_;
    QHash<QString, QAction*> commands_;
    QHash<QString, QWidget*> fields_; // column -> widget
    std::array<QLabel*, 4> pictureLabels_{};
    QLineEdit* position_ = nullptr;
    QLineEdit* total_ = nullptr;
    QComboBox* placement_ = nullptr;
    QComboBox* length_ = nullptr;
    PicturePreview* preview_ = nullptr;
    QWidget* holder_ = nullptr;
    QWidget* stretch_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    StatusPanels* status_ = nullptr;
    QAction* spellSeparator_ = nullptr;
    QAction* lotwatchSeparator_ = nullptr;
    std::array<QAction*, 10> links_{};
    QTimer* repeatTimer_ = nullptr;
    NavRepeat repeat_;
    int highlighted_ = 0;
    bool showing_ = false; // filling fields: their change rules must not run again
    std::function<void()> onClose_;
    bool closing_ = false;
};

} // namespace gw
