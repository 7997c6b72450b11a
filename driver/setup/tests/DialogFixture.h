// Shared by the dialog tests: a private unixODBC folder, a scripted prompt, and a way to
// answer a dialog that another dialog runs modally.
#pragma once

#include "driver/session/ServerList.h"
#include "driver/setup/core/DataSource.h"
#include "driver/setup/ui/DialogBase.h"

#include "PrivateOdbc.h"
#include "ScriptedPrompt.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace qn::test {

// Runs `act` on the next modal dialog once it is shown (polled, so nothing blocks for good).
inline void whenModal(std::function<void(QWidget *)> act, QWidget *except = nullptr) {
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, except] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == except)
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start(10);
}

template <class T>
T *child(QWidget *w, const char *name) {
    T *found = w->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline void writeDsn(const std::string &dsn, std::initializer_list<std::pair<const char *, const char *>> keys) {
    SQLWriteDSNToIni(dsn.c_str(), "Quill Net Internet Driver");
    for (const auto &[k, v] : keys)
        SQLWritePrivateProfileString(dsn.c_str(), k, v, "odbc.ini");
}

inline void addServer(const std::string &name, const qn::session::ServerDefinition &def) {
    qn::session::ServerList list;
    list.add(name);
    list.writeDefinition(name, def);
}

class DialogTest : public ::testing::Test {
protected:
    gw::test::ScriptedPrompt prompts;
    void SetUp() override {
        clearPrivateOdbc();
        qn::setup::setHelpFile(QString());
    }
};

inline QString caption() { return QStringLiteral("Quill Net Internet Driver"); }

} // namespace qn::test
