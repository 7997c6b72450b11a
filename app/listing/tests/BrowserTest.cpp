// Every shipped theme's listing, loaded by headless Chromium from a file: address: the page
// must load with no console error and no failed resource; a screenshot of each is kept in
// the build folder (screenshots/<theme>.png).

#include "ListingFixture.h"
#include "ShippedData.h"

#include <QProcess>
#include <QStandardPaths>

#include <iostream>

namespace gw::test {
namespace {


struct Browser {
    int exitCode = -1;
    QString log;
};

Browser runChromium(const QString& chromium, const QStringList& args)
{
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(chromium, QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                                  "--disable-component-update", "--disable-sync", "--no-first-run",
                                  "--enable-logging=stderr", "--v=0", "--user-data-dir=" + profile.path()} +
                          args);
    Browser b;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        b.log = "timed out";
        return b;
    }
    b.exitCode = p.exitCode();
    b.log = QString::fromUtf8(p.readAll());
    return b;
}

// A page that loads the listing in a frame and then loads every image and sound the listing
// names, writing "OK n" or "FAIL ..." into #result for --dump-dom.
const char* const CheckPage = R"(<html><body>
<pre id="result">pending</pre>
<iframe id="f" src="listing.htm" style="width:1000px;height:700px;border:0"></iframe>
<script>
const out = document.getElementById('result');
document.getElementById('f').addEventListener('load', async () => {
  try {
    const d = document.getElementById('f').contentDocument;
    const urls = [];
    for (const i of d.images) urls.push(['img', i.src]);
    const bg = d.body && d.body.getAttribute('background');
    if (bg) urls.push(['img', bg]);
    for (const e of d.querySelectorAll('embed')) urls.push(['audio', e.getAttribute('src')]);
    const check = ([kind, u]) => new Promise(res => {
      const el = kind == 'img' ? new Image() : new Audio();
      el.onload = el.onloadedmetadata = () => res(null);
      el.onerror = () => res('cannot load ' + u);
      el.src = u;
      if (kind == 'audio') el.load();
    });
    const errors = (await Promise.all(urls.map(check))).filter(x => x);
    out.textContent = errors.length ? 'FAIL ' + errors.join('; ') : 'OK ' + urls.length;
  } catch (e) {
    out.textContent = 'FAIL ' + e;
  }
});
</script></body></html>)";

QString checkResult(const QString& dom)
{
    const qsizetype at = dom.indexOf("<pre id=\"result\">");
    if (at < 0)
        return "no result";
    const qsizetype start = at + 17;
    return dom.mid(start, dom.indexOf("</pre>", start) - start);
}

class ShippedThemes : public PromptTest {};

TEST_F(ShippedThemes, LoadInHeadlessChromium)
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed (tools/setup.sh installs it)";
    QTemporaryDir dir;
    gw::test::copyShippedData(dir.path());
    const QString picture = dir.filePath("vase.png");
    ASSERT_TRUE(QFile::copy(GW_LISTING_FIXTURES "/vase.png", picture));
    const QString shots = GW_SCREENSHOT_DIR;
    QDir().mkpath(shots);

    const ThemesetRead set = readThemeset(dir.filePath("standard.adt"));
    ASSERT_EQ(set.status, ThemesetStatus::Ok);
    ASSERT_GE(set.data.records.size(), 7u);
    QString imageLoc;
    for (const ThemeRecord& theme : set.data.records) {
        ListingInput in;
        in.themesetPath = dir.filePath("standard.adt");
        in.themeName = theme.name();
        in.programDir = dir.path();
        in.item.shortDescription = "Hand-Painted Ceramic Vase";
        in.item.description = "A tall vase in cobalt blue with three cream bands, thrown and glazed by hand. "
                              "About 26 cm high, no chips or cracks. It holds water and looks fine with or "
                              "without flowers.";
        in.item.pictures = {picture, "", ""};
        in.item.reserve = "0";
        in.item.placement = "Left";
        in.item.position = "1";
        MessageTexts texts = readMessageTexts();
        texts.subHeading = "From a smoke-free home";
        texts.taxMessage = "Residents of our state add 6% sales tax.";
        in.studio = studioStateFor(loadedThemeValues(theme, dir.path()), texts);
        in.settings = listingSettingsFromStore(&imageLoc);
        in.settings.userEmail = "seller7";
        const ListingResult r = GenerateListing(in);
        ASSERT_FALSE(r.text.isEmpty()) << theme.name().toStdString();

        const QString url = "file://" + dir.filePath("listing.htm");
        const QString shot = shots + "/" + theme.name().replace(' ', '-') + ".png";
        QFile::remove(shot);
        const Browser b = runChromium(chromium, {"--screenshot=" + shot, "--window-size=1000,700",
                                                 "--hide-scrollbars", url});
        EXPECT_EQ(b.exitCode, 0) << theme.name().toStdString() << "\n" << b.log.toStdString();
        EXPECT_GT(QFileInfo(shot).size(), 5000) << shot.toStdString();

        const QString page = dir.filePath("check.htm");
        writeBytes(page, CheckPage);
        const Browser c = runChromium(chromium, {"--allow-file-access-from-files", "--virtual-time-budget=5000",
                                                 "--dump-dom", "file://" + page});
        const QString result = checkResult(c.log);
        EXPECT_TRUE(result.startsWith("OK ")) << theme.name().toStdString() << ": " << result.toStdString();
        // The listing's own scripts and the page log no error to the console.
        for (const QString& line : (b.log + c.log).split('\n'))
            EXPECT_FALSE(line.contains(":CONSOLE")) << theme.name().toStdString() << ": " << line.toStdString();
        std::cout << theme.name().toStdString() << ": " << result.toStdString() << " -> " << shot.toStdString() << "\n";
    }
}

} // namespace
} // namespace gw::test
