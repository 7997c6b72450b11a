#pragma once
// Headless Chromium for tests: runs it with a throw-away profile, and reads back through the
// DOM what a filled form ("temp.htm") would submit.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gw::test {

// Its standard output, or empty when it does not finish within a minute.
inline QString runHeadlessChromium(const QString& chromium, const QStringList& args)
{
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(chromium, QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                                  "--disable-component-update", "--disable-sync", "--no-first-run",
                                  "--user-data-dir=" + profile.path()} +
                          args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Loads temp.htm in a frame and writes every named control's value (check boxes as true or
// false, radio groups as the checked value), base64 JSON, into #result.
inline constexpr const char* FormReadBackPage = R"(<html><body><pre id="result">pending</pre>
<iframe id="f" src="temp.htm"></iframe>
<script>
document.getElementById('f').addEventListener('load', () => {
  const d = document.getElementById('f').contentDocument;
  const out = {};
  for (const e of d.forms[0].elements) {
    if (!e.name || e.type === 'submit') continue;
    if (e.type === 'checkbox') out[e.name] = e.checked;
    else if (e.type === 'radio') { if (e.checked) out[e.name] = e.value; }
    else out[e.name] = e.value;
  }
  const json = JSON.stringify(out);
  document.getElementById('result').textContent = btoa(unescape(encodeURIComponent(json)));
});
</script></body></html>)";

// The values the form in folder/temp.htm would submit, as Chromium sees them; fails the test
// (call through ASSERT_NO_FATAL_FAILURE) when nothing comes back.
inline void readBackSubmittedForm(const QString& chromium, const QString& folder, QJsonObject& values)
{
    const QString check = QDir(folder).filePath("check.htm");
    {
        QFile file(check);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(FormReadBackPage);
    }
    const QString dom = runHeadlessChromium(chromium, {"--allow-file-access-from-files", "--virtual-time-budget=5000",
                                                       "--dump-dom", "file://" + check});
    const qsizetype at = dom.indexOf("<pre id=\"result\">");
    ASSERT_GE(at, 0) << dom.toStdString();
    const QString encoded = dom.mid(at + 17, dom.indexOf("</pre>", at) - at - 17);
    values = QJsonDocument::fromJson(QByteArray::fromBase64(encoded.toLatin1())).object();
    ASSERT_FALSE(values.isEmpty()) << encoded.toStdString();
}

} // namespace gw::test
