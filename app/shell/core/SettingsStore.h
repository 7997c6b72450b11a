#pragma once
// The per-user settings store: application key -> section -> key -> text.
// Section and key names match without regard to case. A key never written is absent and
// reads as the caller's default; a key holding "" is present and reads as "".
// Every write replaces the file atomically (temp file, flush, rename), mode 0600.

#include <QString>

#include <functional>
#include <memory>

namespace gw {

class SettingsStore {
public:
    // The store file at `path`. Missing file = empty store.
    explicit SettingsStore(QString path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $GW_SETTINGS_FILE when set (tests), else $XDG_CONFIG_HOME/gavelwise/settings.ini
    // (XDG default ~/.config).
    static QString defaultPath();

    const QString& path() const;

    QString read(const QString& app, const QString& section, const QString& key,
                 const QString& defaultValue) const;
    bool contains(const QString& app, const QString& section, const QString& key) const;
    // Failures are not reported to the caller (as the program expects); they leave the
    // previous file byte-identical. Returns false on failure for tests and logs.
    bool write(const QString& app, const QString& section, const QString& key,
               const QString& value);

    // Many writes as one: between beginBatch() and the matching endBatch() writes change
    // only the store in memory (reads see them); endBatch() replaces the file once. Batches
    // nest; the outermost end writes. endBatch() returns false when that write failed (the
    // file then keeps its previous content, and the batch's writes are dropped).
    void beginBatch();
    bool endBatch();

    // Test hook: called between writing the temporary file and renaming it; returning
    // false simulates a failure at that point.
    void setWriteFaultHook(std::function<bool()> hook);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A batch on a store for the lifetime of this object.
class SettingsBatch {
public:
    explicit SettingsBatch(SettingsStore& store) : store_(store) { store_.beginBatch(); }
    ~SettingsBatch() { store_.endBatch(); }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

private:
    SettingsStore& store_;
};

// The program-wide store (set at start-up or by a test). Until one is set, settings() is a
// store on defaultPath().
SettingsStore& settings();
void setSettings(SettingsStore* store);
SettingsStore* installedSettings(); // the store set with setSettings(), or nullptr

} // namespace gw
