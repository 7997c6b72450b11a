#pragma once
// The Ad Studio window (frmAdStudio): a thin view over AdStudioSession. Indexed control
// arrays are named "<name>_<index>" (txtListText_0 .. txtListText_6).
//
// Created once per program run (AdStudio::instance), loaded hidden when the generator needs
// it first; closing only hides it.

#include "AdStudioSession.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabBar;

namespace gw {

class AdStudio : public QDialog {
    Q_OBJECT
public:
    explicit AdStudio(const QString& programDir, QWidget* parent = nullptr);
    ~AdStudio() override;

    // The one window of the program run, created (and loaded, hidden) on first use.
    static AdStudio& instance(QWidget* parent = nullptr);
    static bool exists();
    static void destroyInstance(); // tests and program end

    AdStudioSession& session() { return session_; }

    // The description editor's caller keys by slot, and writing an edited text back.
    static QString callerKey(int slot);
    static int slotOfCallerKey(const QString& key); // -1 for keys of other windows
    // The text of box `slot`; setting it counts as an edit.
    QString listText(int slot) const;
    void setListText(int slot, const QString& text);
    // Opens the description editor (set by the main window's side): key and box text.
    std::function<void(const QString& callerKey, const QString& text)> openEditor;
    std::function<void()> checkSpelling;

    // Shows the session's state in every control.
    void showState();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override; // Escape and Cancel hide without saving

private:
    void build();
    QWidget* buildTextTab();
    QWidget* buildMediaTab();
    QWidget* buildTableTab();
    void buildMenus();
    void connectControls();
    void showTab(int index);
    void run(const std::function<void()>& command); // runs a session command, then shows
    void edited();
    void chooseFont(int slot);
    void chooseSlotColor(int slot);
    void chooseTableColor();
    void findFile(QLineEdit* box, bool sound);
    void styleBoxes();

    AdStudioSession session_;
    bool showing_ = false; // set while controls are filled from the state

    QComboBox* cmbThemes_ = nullptr;
    QTabBar* tabs_ = nullptr;
    std::array<QFrame*, 3> frames_{};
    std::array<QPlainTextEdit*, ThemeSlots> listText_{};
    std::array<QPushButton*, ThemeSlots> swatch_{};
    std::array<QLineEdit*, ThemeSlots> fontName_{};
    std::array<QPushButton*, ThemeSlots> fontButton_{};
    QLineEdit* background_ = nullptr;
    QLineEdit* sound_ = nullptr;
    QLineEdit* border_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* inline_ = nullptr;
    QCheckBox* loop_ = nullptr;
    QCheckBox* borderTop_ = nullptr;
    QCheckBox* borderBottom_ = nullptr;
    QCheckBox* titleLeft_ = nullptr;
    QCheckBox* titleRight_ = nullptr;
    QCheckBox* inlineOn_ = nullptr;
    QPushButton* tableColor_ = nullptr;
    QComboBox* cellAlign_ = nullptr;
    QSlider* borderWidth_ = nullptr;
};

// The two preview commands: the preview flag set, the theme selected in Ad Studio of the
// current themeset, and the browser opened on "listing.htm" only for a non-empty text.
ListingResult previewListing(const ListingItem& item, bool remote, QWidget* parent = nullptr);

} // namespace gw
