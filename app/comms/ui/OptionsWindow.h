#pragma once
// The Options panel (frmOptions): ten tabs of settings bound to the "Options" keys. The
// decisions (load, field rules, Apply) live in OptionsState / OptionRules; this window binds
// widgets to them.

#include "OptionsState.h"

#include <QDialog>

#include <array>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace gw {

class ItemsWindow;

class OptionsWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int FeedbackLimit = 80;
    explicit OptionsWindow(QWidget* parent = nullptr);
    ~OptionsWindow() override;

    // The one panel of the program, or nullptr.
    static OptionsWindow* current();
    // Shows the panel (creating and loading it when none is open); an existing panel keeps
    // its tab unless `tab` is given.
    static OptionsWindow* showPanel(QWidget* parent, std::optional<OptionsTab> tab = std::nullopt,
                                    bool modal = false);

    // Load procedure: fills the lists and every control from the store.
    void load();
    // Tab n (1..10) chosen on the strip.
    void selectTab(int n);
    int currentFrame() const { return state_.currentFrame; }
    QWidget* frame(int n) const;

    void ok();
    void apply();
    void testMail();
    void testFtp();
    void showHostDirHelp();
    void showWebRootHelp();
    void openPageLocations();

    const options::OptionsState& state() const { return state_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (OptionsTabs.cpp), one function per tab.
    void buildWindow();
    QWidget* buildConnections();
    QWidget* buildEmail();
    QWidget* buildWebPages();
    QWidget* buildLinks();
    QWidget* buildAutomatedEntry();
    QWidget* buildProxies();
    QWidget* buildShipping();
    QWidget* buildInputDefaults();
    QWidget* buildCounters();
    QWidget* buildMisc();
    QLineEdit* lineEdit(const char* name, int maxLength = 0);
    QPlainTextEdit* textBox(const char* name, int lines);
    QCheckBox* passwordToggle(QLineEdit* field, const char* name);

    void toWidgets();
    void fromWidgets();
    void leaveField(QObject* field);
    void setProxyShown(bool on);
    void setDestination(options::Destination d);
    static void setPair(QRadioButton* first, QRadioButton* second, bool firstOn, bool secondOn);

    options::OptionsState state_;
    bool testing_ = false; // a connection test runs: the panel must stay
    QListWidget* strip_ = nullptr;
    QStackedWidget* frames_ = nullptr;

    QLineEdit *ftpUserid_{}, *ftpPassword_{}, *remoteHost_{}, *remotePort_{}, *imageLoc_{}, *auctionDir_{};
    QRadioButton *uploadRelative_{}, *uploadAbsolute_{};
    QCheckBox* passive_{};
    QCheckBox* ftpSecure_{}; // explicit TLS for the FTP connection
    QLineEdit *smtpHost_{}, *smtpPort_{};
    QComboBox* smtpSecurity_{};
    QLineEdit *smtpUserid_{}, *smtpPassword_{}, *smtpTimeout_{};
    QPushButton *testFtp_{}, *testMail_{};

    QLineEdit *sendFrom_{}, *cc_{}, *closing_{}, *signature_{};
    QPlainTextEdit *payMsg_{}, *recdMsg_{};
    std::array<QLineEdit*, 4> sendAddress_{};

    QLineEdit *homePage_{}, *ebayStart_{}, *leaveFeedback_{}, *viewFeedback_{}, *sellerReport_{}, *listing_{};
    QLabel* pageLocations_{};

    std::array<QLineEdit*, 10> linkName_{}, linkUrl_{};

    QLineEdit *userEmail_{}, *ebayPassword_{}, *location_{}, *picImageUrl_{};
    QComboBox *region_{}, *country_{};
    QPlainTextEdit* feedback_{};

    QCheckBox* proxy_{};
    QLineEdit *proxyServer_{}, *proxyPort_{};
    QLabel *proxyServerLabel_{}, *proxyPortLabel_{};

    std::array<QCheckBox*, 9> payment_{};
    std::array<QCheckBox*, 4> shipping_{};
    QRadioButton *homeCountry_{}, *internationally_{}, *homeAndOthers_{};
    std::array<QCheckBox*, 9> otherCountries_{};

    QLineEdit *reserveBid_{}, *minimumBid_{};
    QComboBox *auctionLength_{}, *imageLocation_{};
    QCheckBox* defaultCounters_{};

    QLineEdit *honestyEmail_{}, *honestyPass_{}, *honestyDays_{};

    QRadioButton *yesPast_{};
    QLineEdit* pastDays_{};
    QRadioButton *afEvery_{}, *afOnce_{}, *newCat_{}, *oldCat_{};
    QCheckBox* underlineMisspelt_{}; // red wavy line under unknown words as one types

    QPushButton *ok_{}, *cancel_{}, *apply_{};
};

// Switches the main window's Options command on, and installs the panel as the opener of
// openOptionsPanel() (Missing Information stops), with `window` as the panel's parent.
void connectOptionsCommands(ItemsWindow& window);

} // namespace gw
