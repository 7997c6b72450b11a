// Every shipped theme's listing, loaded by headless Chromium from a file: address: the page
// must load with no console error and no failed resource; a screenshot of each is kept in
// the build folder (screenshots/<theme>.png).

#include "ListingFixture.h"
#include "ShippedData.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <optional>

#include <iostream>

namespace gw::test {
namespace {


// Runs every shipped theme's listing through headless Chromium twice: once to save a screenshot,
// and once through a check page that reports failed media loads and where the trailer sits and how
// it is coloured. runChromium starts one isolated browser process and returns its exit code and
// its merged output. checkResult pulls the text of a `<pre>` out of the `--dump-dom` output. The
// colour helpers turn the trailer report into a contrast ratio. The test needs a `chromium`
// executable on PATH and skips itself otherwise. It first generates listing.htm and then writes
// check.htm beside it, because the check page loads the listing through a relative frame address.
struct Browser {
    int exitCode = -1;
    QString log;
};

// Each call gets a fresh QTemporaryDir as its profile, so no cookies, cache or settings carry over
// from one theme to the next. The folder is removed when the function returns.
Browser runChromium(const QString& chromium, const QStringList& args)
{
    QTemporaryDir profile;
    QProcess p;
    // The DOM printed by `--dump-dom` on stdout and the `--enable-logging=stderr` console lines
    // end up in the same `log` string. The test relies on this: checkResult reads the DOM from it,
    // and the `:CONSOLE` scan reads the log lines from it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(chromium, QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                                  "--disable-component-update", "--disable-sync", "--no-first-run",
                                  "--enable-logging=stderr", "--v=0", "--user-data-dir=" + profile.path()} +
                          args);
    Browser b;
    // A run that does not finish within 60 seconds is killed and then waited for, so the process
    // is reaped. `exitCode` keeps its -1 default, which fails the exit-code expectation, and the
    // log is only "timed out".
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
<pre id="trailer">pending</pre>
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
    // The trailer: where its text lies in the document, its colours, and the background
    // it is drawn on (the first ancestor that has one).
    const w = d.defaultView;
    const t = [...d.querySelectorAll('center')].pop();
    const range = d.createRange();
    range.selectNodeContents(t);
    const r = range.getBoundingClientRect();
    const colors = [t, ...t.querySelectorAll('a')].map(e => w.getComputedStyle(e).color);
    let bgImage = '', bgColor = '';
    for (let e = t; e && !bgImage && !bgColor; e = e.parentElement) {
      const cs = w.getComputedStyle(e);
      if (cs.backgroundImage != 'none') bgImage = cs.backgroundImage;
      else if (cs.backgroundColor != 'rgba(0, 0, 0, 0)') bgColor = cs.backgroundColor;
    }
    document.getElementById('trailer').textContent =
      [r.left + w.scrollX, r.top + w.scrollY, r.width, r.height].map(Math.round).join(',') +
      '|' + colors.join(';') + '|' + bgImage + '|' + bgColor;
    const errors = (await Promise.all(urls.map(check))).filter(x => x);
    out.textContent = errors.length ? 'FAIL ' + errors.join('; ') : 'OK ' + urls.length;
  } catch (e) {
    out.textContent = 'FAIL ' + e;
  }
});
</script></body></html>)";

// The result is the text between the first `<pre id="...">` with this id and the next `</pre>`. If
// the opening tag is absent, the result is "no result". If the closing tag is absent, `indexOf`
// returns -1 and `mid` takes everything after the tag.
QString checkResult(const QString& dom, const QString& id = "result")
{
    const QString open = "<pre id=\"" + id + "\">";
    const qsizetype at = dom.indexOf(open);
    if (at < 0)
        return "no result";
    const qsizetype start = at + open.size();
    return dom.mid(start, dom.indexOf("</pre>", start) - start);
}

// WCAG relative luminance and contrast ratio.
double luminance(const QColor& c)
{
    // The 0.03928 threshold and the 2.4 exponent undo sRGB gamma for each channel; the weights
    // then sum the channels to luminance. White gives 1.0 and black gives 0.0.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The ratio runs from 1 for equal colours up to 21. For example, black on white is (1 + 0.05)
    // / (0 + 0.05) = 21, and the test's bar is 4.5.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<QColor> cssColor(const QString& css)
{
    // Only the first three integers are captured, so any alpha in `rgba(...)` is ignored. A string
    // that is not in rgb form, such as a colour name, yields nullopt.
    static const QRegularExpression rgb(R"(rgba?\((\d+),\s*(\d+),\s*(\d+))");
    const auto m = rgb.match(css);
    if (!m.hasMatch())
        return std::nullopt;
    return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// The mean colour of the page behind a rectangle of the document: a tiled background image
// from the document's origin over white, or a plain colour, or the white page.
std::optional<QColor> backgroundBehind(const QRect& rect, const QString& image, const QString& color)
{
    // When no ancestor had a background image or colour, both strings are empty and the page is
    // taken as white.
    if (image.isEmpty())
        return color.isEmpty() ? QColor(Qt::white) : cssColor(color);
    static const QRegularExpression url(R"re(url\("?([^")]+)"?\))re");
    const auto m = url.match(image);
    if (!m.hasMatch())
        return std::nullopt;
    // The captured URL is a `file:` address from computed style, so toLocalFile turns it back into
    // a path. QImage returns a null image for a remote or unreadable address, and the function
    // then gives nullopt.
    const QImage tile = QImage(QUrl(m.captured(1)).toLocalFile()).convertToFormat(QImage::Format_ARGB32);
    if (tile.isNull() || rect.isEmpty())
        return std::nullopt;
    double r = 0, g = 0, b = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Taking x and y modulo the tile size repeats the tile from the document's origin.
            // This is why the check page adds the scroll offsets to the rectangle.
            const QColor p = tile.pixelColor(x % tile.width(), y % tile.height());
            const double a = p.alphaF();
            // Each channel is blended over white: a pixel with alpha 0 counts as 1.0 (white), and
            // a pixel with alpha 1 counts as its own value.
            r += p.redF() * a + (1 - a);
            g += p.greenF() * a + (1 - a);
            b += p.blueF() * a + (1 - a);
        }
    // The divisor is the pixel count of the rectangle. An empty rectangle was turned away earlier,
    // so n is never zero here.
    const double n = double(rect.width()) * rect.height();
    return QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
}

class ShippedThemes : public PromptTest {};

TEST_F(ShippedThemes, LoadInHeadlessChromium)
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    // The skip is reported before any temporary folder is made.
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed (tools/setup.sh installs it)";
    QTemporaryDir dir;
    gw::test::copyShippedData(dir.path());
    const QString picture = dir.filePath("vase.png");
    ASSERT_TRUE(QFile::copy(GW_LISTING_FIXTURES "/vase.png", picture));
    const QString shots = GW_SCREENSHOT_DIR;
    QDir().mkpath(shots);

    // The themeset is read from the copied shipped data. The size check asserts that at least
    // seven themes are there to loop over.
    const ThemesetRead set = readThemeset(dir.filePath("standard.adt"));
    ASSERT_EQ(set.status, ThemesetStatus::Ok);
    ASSERT_GE(set.data.records.size(), 7u);
    // listingSettingsFromStore is given this string's address, and generation may rewrite it. It
    // is declared outside the loop so every theme shares the same one.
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
        // GenerateListing writes listing.htm into programDir. Both Chromium runs below read that
        // file, so it must be generated first.
        const ListingResult r = GenerateListing(in);
        ASSERT_FALSE(r.text.isEmpty()) << theme.name().toStdString();

        const QString url = "file://" + dir.filePath("listing.htm");
        // Spaces in the theme name become hyphens in the screenshot file name. The old file is
        // removed first, so the size check below only passes for a screenshot written by this run.
        const QString shot = shots + "/" + theme.name().replace(' ', '-') + ".png";
        QFile::remove(shot);
        const Browser b = runChromium(chromium, {"--screenshot=" + shot, "--window-size=1000,700",
                                                 "--hide-scrollbars", url});
        EXPECT_EQ(b.exitCode, 0) << theme.name().toStdString() << "\n" << b.log.toStdString();
        // A file over 5000 bytes is taken to mean that Chromium actually drew a page, not a blank
        // or failed one.
        EXPECT_GT(QFileInfo(shot).size(), 5000) << shot.toStdString();

        const QString page = dir.filePath("check.htm");
        writeBytes(page, CheckPage);
        // `--allow-file-access-from-files` lets the check page read the frame's document and load
        // `file:` media. The virtual time budget gives the asynchronous loads time to settle
        // before the DOM is dumped.
        const Browser c = runChromium(chromium, {"--allow-file-access-from-files", "--virtual-time-budget=5000",
                                                 "--dump-dom", "file://" + page});
        const QString result = checkResult(c.log);
        EXPECT_TRUE(result.startsWith("OK ")) << theme.name().toStdString() << ": " << result.toStdString();

        // The fixed trailer below the table must be readable on the page it sits on: every
        // colour of its text against the mean of the background under it, at least 4.5:1.
        const QStringList trailer = checkResult(c.log, "trailer").split('|');
        // The trailer report has four fields separated by `|`: "left,top,width,height", the text
        // colours joined by `;`, the background image, and the background colour. A page that
        // threw before writing it leaves "pending", which fails this check.
        ASSERT_EQ(trailer.size(), 4) << theme.name().toStdString() << ": " << trailer.join('|').toStdString();
        const QStringList box = trailer[0].split(',');
        ASSERT_EQ(box.size(), 4);
        const QRect rect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
        const auto behind = backgroundBehind(rect, trailer[2], trailer[3]);
        ASSERT_TRUE(behind) << theme.name().toStdString() << ": " << trailer.join('|').toStdString();
        // The starting value is above the largest possible ratio of 21, so the first colour always
        // replaces it.
        double worst = 100;
        for (const QString& css : trailer[1].split(';')) {
            const auto ink = cssColor(css);
            ASSERT_TRUE(ink) << css.toStdString();
            worst = std::min(worst, contrast(*ink, *behind));
        }
        EXPECT_GE(worst, 4.5) << theme.name().toStdString() << ": trailer text " << trailer[1].toStdString()
                              << " on " << behind->name().toStdString();
        // The ratio is printed for each theme, so a run shows how close each theme comes to the
        // 4.5 bar.
        std::cout << theme.name().toStdString() << ": trailer contrast " << worst << ":1\n";
        // The listing's own scripts and the page log no error to the console.
        for (const QString& line : (b.log + c.log).split('\n'))
            EXPECT_FALSE(line.contains(":CONSOLE")) << theme.name().toStdString() << ": " << line.toStdString();
        // Each theme's line names its check result and the path of its screenshot.
        std::cout << theme.name().toStdString() << ": " << result.toStdString() << " -> " << shot.toStdString() << "\n";
    }
}

} // namespace
} // namespace gw::test
