// The FTP client and one transfer run against a real local server (pyftpdlib).
#include "FtpClient.h"
#include "FtpPeer.h"
#include "FtpTransfer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gw {
namespace {

using test::FtpPeer;
using test::FtpPeerOptions;

// A file that cannot be opened reads as the marker "<missing>", so a comparison fails visibly
// instead of matching empty data.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper only returns from the helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Builds deterministic contents so a misplaced or dropped chunk shows up in a comparison: i * 7 %
// 251 is taken first and then added to seed, so with seed 'a', i = 1 gives 'h' and i = 36 gives
// 252 % 251 = 1, that is 'b'.
QByteArray pattern(qsizetype size, char seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        b[i] = static_cast<char>(seed + i * 7 % 251);
    return b;
}

// Settings for a peer on the loopback address with the user and password the peer accepts, passive
// by default and with a ten-second timeout.
FtpSettings settingsFor(const FtpPeer& peer, bool passive = true)
{
    FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = peer.portText();
    s.userName = QStringLiteral("seller");
    s.password = QStringLiteral("secret");
    s.passive = passive;
    s.timeoutMs = 10000;
    return s;
}

struct DirCase {
    const char* dir;      // as the transfer gives it
    const char* folder;   // where the files land under the served root
    bool passive;
};

class FtpDirectories : public testing::TestWithParam<DirCase> {};

TEST_P(FtpDirectories, StoresAndDeletesInTheNamedFolder)
{
    const DirCase c = GetParam();
    FtpPeer peer;
    ASSERT_GT(peer.port(), 0);
    // The target folder is made first because the client only changes into it and never creates
    // it.
    QDir().mkpath(peer.root() + QLatin1Char('/') + QLatin1String(c.folder));
    QTemporaryDir local;
    // A 300000-byte file spans many data chunks and gives progress reports; the second name
    // contains a blank.
    const QByteArray a = pattern(300000, 'a'), b = pattern(17, 'b');
    writeFile(local.filePath(QStringLiteral("one.jpg")), a);
    writeFile(local.filePath(QStringLiteral("two shot.gif")), b);

    FtpClient client;
    QSignalSpy errors(&client, &FtpClient::error);
    QSignalSpy progress(&client, &FtpClient::progress);
    ASSERT_EQ(client.connectToHost(settingsFor(peer, c.passive)), 0) << peer.log().toStdString();
    ASSERT_EQ(client.changeDirectory(QString::fromLatin1(c.dir)), 0);
    EXPECT_EQ(client.store(local.filePath(QStringLiteral("one.jpg")), QStringLiteral("one.jpg")), 0);
    EXPECT_EQ(client.store(local.filePath(QStringLiteral("two shot.gif")), QStringLiteral("two shot.gif")), 0);
    const QString folder = QString::fromLatin1(c.folder);
    EXPECT_EQ(peer.files(folder), (QStringList{QStringLiteral("one.jpg"), QStringLiteral("two shot.gif")}));
    EXPECT_EQ(readAll(peer.root() + QLatin1Char('/') + folder + QStringLiteral("/one.jpg")), a);
    EXPECT_EQ(readAll(peer.root() + QLatin1Char('/') + folder + QStringLiteral("/two shot.gif")), b);
    ASSERT_FALSE(progress.isEmpty());
    // The last progress report of a completed store is 100.
    EXPECT_EQ(progress.last().at(0).toInt(), 100);

    EXPECT_EQ(client.remove(QStringLiteral("one.jpg")), 0);
    EXPECT_EQ(client.remove(QStringLiteral("two shot.gif")), 0);
    EXPECT_TRUE(peer.files(folder).isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    client.disconnectFromHost();
}

// "./pics/" and an empty or ".\\" directory are taken from the login directory www, "/pics/" from
// the root; each form is tried in passive and active mode, and nested segments and a backslash are
// accepted.
INSTANTIATE_TEST_SUITE_P(Forms, FtpDirectories,
                         testing::Values(DirCase{"./pics/", "www/pics", true}, DirCase{"/pics/", "pics", true},
                                         DirCase{"./pics/", "www/pics", false}, DirCase{"/pics/", "pics", false},
                                         DirCase{"", "www", true}, DirCase{"./a/b/", "www/a/b", true},
                                         DirCase{".\\", "www", true}));

TEST(FtpClient, ReplacesAnExistingFile)
{
    FtpPeer peer;
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("p.jpg")), "old");
    FtpClient client;
    ASSERT_EQ(client.connectToHost(settingsFor(peer)), 0);
    ASSERT_EQ(client.store(local.filePath(QStringLiteral("p.jpg")), QStringLiteral("p.jpg")), 0);
    writeFile(local.filePath(QStringLiteral("p.jpg")), "brand new");
    ASSERT_EQ(client.store(local.filePath(QStringLiteral("p.jpg")), QStringLiteral("p.jpg")), 0);
    // A second store under the same name replaces the contents and leaves a single file.
    EXPECT_EQ(readAll(peer.root() + QStringLiteral("/www/p.jpg")), QByteArray("brand new"));
    EXPECT_EQ(peer.files(QStringLiteral("www")), QStringList{QStringLiteral("p.jpg")});
}

TEST(FtpClient, AbortMidUploadLeavesNothingUnderTheFinalName)
{
    FtpPeerOptions o;
    // At 256 KiB a second the 16 MiB upload would need about 64 seconds, so returning within 8
    // seconds shows the cancel stopped it.
    o.rate = 256 * 1024;
    FtpPeer peer(o);
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("big.jpg")), pattern(16 * 1024 * 1024, 'z'));
    FtpClient client;
    QSignalSpy errors(&client, &FtpClient::error);
    int lastPercent = -1;
    // armed makes the cancel happen once and stops lastPercent changing after it.
    bool armed = true;
    QObject::connect(&client, &FtpClient::progress, [&](int p) {
        if (!armed)
            return;
        lastPercent = p;
        if (p >= 5) {
            armed = false;
            client.cancel();
        }
    });
    ASSERT_EQ(client.connectToHost(settingsFor(peer)), 0);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(client.store(local.filePath(QStringLiteral("big.jpg")), QStringLiteral("big.jpg")), ftpcode::Cancelled);
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_GE(lastPercent, 5);
    EXPECT_LT(lastPercent, 100);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), ftpcode::Cancelled);
    EXPECT_FALSE(QFile::exists(peer.root() + QStringLiteral("/www/big.jpg")));
    // The partial copy under the temporary name is taken away too.
    EXPECT_TRUE(peer.files(QStringLiteral("www")).isEmpty()) << peer.files(QStringLiteral("www")).join(u',').toStdString();
    // The client goes on working after an abort.
    writeFile(local.filePath(QStringLiteral("small.jpg")), "x");
    // The same client, still connected, stores a small file after the cancel.
    EXPECT_EQ(client.store(local.filePath(QStringLiteral("small.jpg")), QStringLiteral("small.jpg")), 0);
    EXPECT_TRUE(QFile::exists(peer.root() + QStringLiteral("/www/small.jpg")));
}

TEST(FtpClient, LostConnectionLeavesNothingUnderTheFinalName)
{
    FtpPeerOptions o;
    o.rate = 256 * 1024;
    auto peer = std::make_unique<FtpPeer>(o);
    const QString root = peer->root();
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("big.jpg")), pattern(16 * 1024 * 1024, 'y'));
    FtpClient client;
    FtpSettings s = settingsFor(*peer);
    // A three-second timeout bounds how long the store waits once the server process is killed at
    // 5 per cent.
    s.timeoutMs = 3000;
    bool killed = false;
    QObject::connect(&client, &FtpClient::progress, [&](int p) {
        if (p >= 5 && !killed) {
            killed = true;
            peer->kill();
        }
    });
    ASSERT_EQ(client.connectToHost(s), 0);
    const int code = client.store(local.filePath(QStringLiteral("big.jpg")), QStringLiteral("big.jpg"));
    EXPECT_TRUE(killed);
    EXPECT_NE(code, 0);
    // root was copied before the kill, so the check uses a path that does not depend on the dead
    // server.
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/www/big.jpg")));
}

struct FailCase {
    const char* name;
    const char* user;
    const char* password;
    bool wrongPort;
    int code;
};

TEST(FtpClient, ConnectFailuresGiveTheirCodes)
{
    const FailCase cases[] = {
        {"refused login", "seller", "wrong", false, ftpcode::LoginFailed},
        {"unknown user", "nobody", "secret", false, ftpcode::LoginFailed},
        {"nothing listening", "seller", "secret", true, ftpcode::ConnectFailed},
    };
    FtpPeer peer;
    // Each case uses a fresh client and expects exactly one error signal carrying the same code
    // that connectToHost returned.
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        FtpSettings s = settingsFor(peer);
        s.userName = QString::fromLatin1(c.user);
        s.password = QString::fromLatin1(c.password);
        if (c.wrongPort) {
            s.port = QStringLiteral("1"); // privileged and unused: refused at once
        }
        FtpClient client;
        QSignalSpy errors(&client, &FtpClient::error);
        EXPECT_EQ(client.connectToHost(s), c.code);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.at(0).at(0).toInt(), c.code);
        EXPECT_FALSE(client.isConnected());
    }
    FtpClient client;
    FtpSettings bad = settingsFor(peer);
    // A port that is not a number is refused as an invalid parameter, and a host carrying CR LF as
    // an invalid host.
    bad.port = QStringLiteral("port");
    EXPECT_EQ(client.connectToHost(bad), ftpcode::InvalidParameter);
    bad = settingsFor(peer);
    bad.host = QStringLiteral("host\r\nQUIT");
    EXPECT_EQ(client.connectToHost(bad), ftpcode::InvalidHost);
}

TEST(FtpClient, MissingDirectoryAndMissingFile)
{
    FtpPeer peer;
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("p.jpg")), "x");
    FtpClient client;
    ASSERT_EQ(client.connectToHost(settingsFor(peer)), 0);
    // A missing directory gives FileUnavailable, and the server's own reply stays readable as 550.
    EXPECT_EQ(client.changeDirectory(QStringLiteral("./nothere/")), ftpcode::FileUnavailable);
    EXPECT_EQ(client.lastReplyCode(), 550);
    EXPECT_EQ(client.remove(QStringLiteral("ghost.jpg")), ftpcode::AccessFile);
    // A name that would leave the directory is refused before anything is sent.
    EXPECT_EQ(client.store(local.filePath(QStringLiteral("p.jpg")), QStringLiteral("../p.jpg")), ftpcode::InvalidFileName);
    EXPECT_EQ(client.store(local.filePath(QStringLiteral("none.jpg")), QStringLiteral("none.jpg")), ftpcode::OpenLocal);
    EXPECT_TRUE(peer.files(QStringLiteral("www")).isEmpty());
}

TEST(FtpPaths, DirectoryAndFileNameRules)
{
    // An empty directory stays empty; otherwise relative upload prefixes "./" and absolute upload
    // "/".
    EXPECT_EQ(ftpRemoteDirectory(QString(), true), QString());
    EXPECT_EQ(ftpRemoteDirectory(QStringLiteral("pics/"), true), QStringLiteral("./pics/"));
    EXPECT_EQ(ftpRemoteDirectory(QStringLiteral("pics/"), false), QStringLiteral("/pics/"));
    // The remote file name is trimmed and cut after the last slash of either kind.
    EXPECT_EQ(ftpRemoteFileName(QStringLiteral(" C:\\My Pictures\\a b.jpg ")), QStringLiteral("a b.jpg"));
    EXPECT_EQ(ftpRemoteFileName(QStringLiteral("/home/me/pics/x.gif")), QStringLiteral("x.gif"));
    EXPECT_EQ(ftpRemoteFileName(QStringLiteral("plain.png")), QStringLiteral("plain.png"));
    // Both slash kinds split the directory and empty segments are dropped; ".\\" alone means the
    // login directory.
    const FtpPath p = parseFtpDirectory(QStringLiteral("./a\\b//c/"));
    EXPECT_FALSE(p.absolute);
    EXPECT_EQ(p.segments, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_TRUE(parseFtpDirectory(QStringLiteral(".\\")).isLoginDirectory());
    EXPECT_TRUE(parseFtpDirectory(QStringLiteral("/")).absolute);
}

TEST(FtpCodes, TextsAndMessage)
{
    // Codes that have a text return it, and any other code falls back to "Error #" followed by the
    // number.
    EXPECT_EQ(ftpCodeText(25701), QStringLiteral("Network subsytem failed to initialize."));
    EXPECT_EQ(ftpCodeText(25705), QStringLiteral("Invalid handle passed to function."));
    EXPECT_EQ(ftpCodeText(25702), QStringLiteral("Error #25702"));
    EXPECT_EQ(ftpCodeText(25762), QStringLiteral("Unable to log in to proxy server."));
    EXPECT_EQ(ftpCodeText(25700), QStringLiteral("Error #25700"));
    EXPECT_EQ(ftpCodeText(25763), QStringLiteral("Error #25763"));
    EXPECT_EQ(ftpCodeText(10061), QStringLiteral("Error #10061"));
    // The message adds "/rmhome/ftp.asp" to the given address and ends with the text for the code.
    const QString m = ftpErrorMessage(25741, QStringLiteral("http://maker.example"));
    EXPECT_TRUE(m.startsWith(QStringLiteral("An error with your FTP connnection occurred.\r\n\r\nPlease double check")));
    EXPECT_TRUE(m.contains(QStringLiteral("http://maker.example/rmhome/ftp.asp.\r\n")));
    EXPECT_TRUE(m.contains(QStringLiteral("problems and that your  \r\nweb space is not full. \r\n\r\n")));
    EXPECT_TRUE(m.endsWith(QStringLiteral("web space is not full. \r\n\r\nThe attempt to connect failed with the following "
                                          "message:\r\n\r\nUnable to log in to server.")));
}

// Explicit TLS, with a certificate made for this run.
class FtpTls : public testing::Test {
protected:
    void SetUp() override
    {
        cert_ = dir_.filePath(QStringLiteral("cert.pem"));
        key_ = dir_.filePath(QStringLiteral("key.pem"));
        const int rc = QProcess::execute(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), key_, QStringLiteral("-out"), cert_,
             QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        ASSERT_EQ(rc, 0);
        both_ = dir_.filePath(QStringLiteral("both.pem"));
        // The server reads key and certificate from one file; the client trusts the certificate
        // alone.
        writeFile(both_, readAll(key_) + readAll(cert_));
    }
    QTemporaryDir dir_;
    QString cert_, key_, both_;
};

TEST_F(FtpTls, UploadsOverExplicitTls)
{
    FtpPeerOptions o;
    o.tlsCert = both_;
    FtpPeer peer(o);
    ASSERT_GT(peer.port(), 0) << peer.log().toStdString();
    QDir().mkpath(peer.root() + QStringLiteral("/pics"));
    writeFile(dir_.filePath(QStringLiteral("s.jpg")), pattern(100000, 's'));

    FtpSettings s = settingsFor(peer);
    s.secure = true;
    s.caFile = cert_;
    FtpClient client;
    ASSERT_EQ(client.connectToHost(s), 0) << peer.log().toStdString();
    ASSERT_EQ(client.changeDirectory(QStringLiteral("/pics/")), 0);
    ASSERT_EQ(client.store(dir_.filePath(QStringLiteral("s.jpg")), QStringLiteral("s.jpg")), 0);
    EXPECT_EQ(readAll(peer.root() + QStringLiteral("/pics/s.jpg")), pattern(100000, 's'));
    EXPECT_EQ(client.remove(QStringLiteral("s.jpg")), 0);
    EXPECT_TRUE(peer.files(QStringLiteral("pics")).isEmpty());

    // Without TLS the server refuses the login; an unknown certificate is refused by us.
    FtpClient plain;
    // Without TLS the server refuses the login; a key file given as the authority holds no
    // certificate, so the connection fails on our side.
    EXPECT_EQ(plain.connectToHost(settingsFor(peer)), ftpcode::LoginFailed);
    FtpSettings unknownCa = s;
    unknownCa.caFile = key_;
    FtpClient strict;
    EXPECT_NE(strict.connectToHost(unknownCa), 0);
}

TEST_F(FtpTls, RefusedWhenTheServerHasNoTls)
{
    FtpPeer peer;
    FtpSettings s = settingsFor(peer);
    s.secure = true;
    s.caFile = cert_;
    FtpClient client;
    // Asking for TLS from a server without it gives NotSupported.
    EXPECT_EQ(client.connectToHost(s), ftpcode::NotSupported);
}

// One run of the transfer: its status lines and which errors it shows.
TEST(FtpTransfer, UploadRunLinesAndFiles)
{
    FtpPeer peer;
    QDir().mkpath(peer.root() + QStringLiteral("/www/pics"));
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("b.jpg")), "bbb");
    FtpTransferInput in;
    // Slot 2 is the only file set, so the run sends exactly one picture into pics/ under the login
    // directory.
    in.mode = QString::fromLatin1(UploadImagesMode);
    in.files[2] = local.filePath(QStringLiteral("b.jpg"));
    in.settings = settingsFor(peer);
    in.auctionDir = QStringLiteral("pics/");
    in.uploadRelative = true;
    FtpTransfer run;
    QStringList lines;
    QObject::connect(&run, &FtpTransfer::statusLine, [&](const QString& l) { lines << l; });
    QSignalSpy shown(&run, &FtpTransfer::showError);
    EXPECT_EQ(run.run(in), FtpRunEnd::Finished);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Connecting to 127.0.0.1"), QStringLiteral("Connected."),
                                  QStringLiteral("Transferring Image file ") + in.files[2]
                                      + QStringLiteral(" to FTP Host: 127.0.0.1 into Relative path pics/b.jpg"),
                                  QStringLiteral("Logging off.  Bye!")}));
    EXPECT_EQ(readAll(peer.root() + QStringLiteral("/www/pics/b.jpg")), QByteArray("bbb"));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(run.errorFlag(), 0);

    // No directory: " into " and " path " meet with two blanks.
    in.auctionDir.clear();
    lines.clear();
    EXPECT_EQ(run.run(in), FtpRunEnd::Finished);
    EXPECT_EQ(lines.at(2), QStringLiteral("Transferring Image file ") + in.files[2]
                               + QStringLiteral(" to FTP Host: 127.0.0.1 into  path b.jpg"));
    EXPECT_TRUE(QFile::exists(peer.root() + QStringLiteral("/www/b.jpg")));

    // Any other mode only connects and logs off.
    in.mode = QStringLiteral("Something");
    lines.clear();
    EXPECT_EQ(run.run(in), FtpRunEnd::Finished);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Connecting to 127.0.0.1"), QStringLiteral("Connected."),
                                  QStringLiteral("Logging off.  Bye!")}));
}

TEST(FtpTransfer, RemoveModeShowsNothingAndMissingDirectoryStopsFiles)
{
    FtpPeer peer;
    QDir().mkpath(peer.root() + QStringLiteral("/pics"));
    writeFile(peer.root() + QStringLiteral("/pics/a.jpg"), "a");
    FtpTransferInput in;
    in.mode = QString::fromLatin1(RemoveImagesMode);
    // The remote name is the last part of each local path, whatever its slash style, so both
    // deletions target pics/.
    in.files[1] = QStringLiteral("C:\\pics\\a.jpg");
    in.files[3] = QStringLiteral("/local/ghost.jpg");
    in.settings = settingsFor(peer);
    in.auctionDir = QStringLiteral("pics/");
    in.uploadRelative = false;
    FtpTransfer run;
    QStringList lines;
    QObject::connect(&run, &FtpTransfer::statusLine, [&](const QString& l) { lines << l; });
    QSignalSpy shown(&run, &FtpTransfer::showError);
    EXPECT_EQ(run.run(in), FtpRunEnd::Finished);
    EXPECT_FALSE(QFile::exists(peer.root() + QStringLiteral("/pics/a.jpg")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Deleting Image file pics/a.jpg from FTP Host 127.0.0.1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Deleting Image file pics/ghost.jpg from FTP Host 127.0.0.1")));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(run.failures(), 0);
    // Deleting a file missing on the server shows no error and adds no failure.
    EXPECT_EQ(run.errorFlag(), 0); // 25751 does not count

    // Upload into a folder that does not exist: the error is shown, nothing lands elsewhere.
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("c.jpg")), "c");
    in.mode = QString::fromLatin1(UploadImagesMode);
    // The slots are emptied so only the new file is uploaded, into a missing absolute folder.
    in.files = {};
    in.files[1] = local.filePath(QStringLiteral("c.jpg"));
    in.auctionDir = QStringLiteral("missing/");
    lines.clear();
    EXPECT_EQ(run.run(in), FtpRunEnd::Finished);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toInt(), ftpcode::FileUnavailable);
    EXPECT_EQ(run.failures(), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("Unable to change into directory /missing/.")));
    EXPECT_TRUE(peer.files(QStringLiteral("www")).isEmpty());
    // Nothing is left in www or at the root after the failed directory change.
    EXPECT_TRUE(peer.files(QString()).isEmpty());

    // A refused login: the connect line, then the end.
    in.settings.password = QStringLiteral("nope");
    lines.clear();
    // A wrong password ends the run as ConnectFailed after two lines, and errorFlag keeps
    // LoginFailed.
    EXPECT_EQ(run.run(in), FtpRunEnd::ConnectFailed);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Connecting to 127.0.0.1"), QStringLiteral("Unable to establish connection.")}));
    EXPECT_EQ(run.errorFlag(), ftpcode::LoginFailed);
}

} // namespace
} // namespace gw
