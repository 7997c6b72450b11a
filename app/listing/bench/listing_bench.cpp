// Speed figures of the listing generator: one listing generated in process (theme lookup,
// local file checks, the text and the written file), and `gavwis2 listing` as a whole
// process from start to exit, in a program folder with the shipped themeset.

#include "ItemDatabase.h"
#include "ShippedData.h"
#include "ItemSchema.h"
#include "ListingGenerator.h"
#include "ListingSources.h"
#include "Themeset.h"

#include "core/Prompt.h"
#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace gw;

namespace {

// Elapsed time in milliseconds from the timer's nanosecond count, so runs shorter than a
// millisecond keep their fraction.
double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Summary of one series of timings, all in milliseconds.
struct Figures {
    double mean = 0, median = 0, worst = 0;
};

// Takes the series by value and sorts that copy. The median is the element at size/2, so with an
// even count it is the upper of the two middle values (four timings give index 2). The worst is
// the last element after sorting.
Figures figures(std::vector<double> v)
{
    Figures f;
    std::sort(v.begin(), v.end());
    for (double x : v)
        f.mean += x;
    f.mean /= double(v.size());
    f.median = v[v.size() / 2];
    f.worst = v.back();
    return f;
}


} // namespace

int main(int argc, char** argv)
{
    // The prompt and settings hooks are pointed at locals of main, so they are cleared again at
    // the end, before those locals go away.
    QCoreApplication app(argc, argv);
    StderrPrompt quiet;
    setPrompt(&quiet);
    // Everything the run writes (settings file, shipped data, database and listing) goes under
    // this temporary folder, which QTemporaryDir removes when it is destroyed.
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("settings.ini"));
    setSettings(&store);
    // The picture below is a file from the copied shipped data, so the local checks find it.
    gw::test::copyShippedData(dir.path());
    const QString picture = dir.filePath("Images/seal.png");

    // In process: the theme "Midnight Stars" (background, sound and three theme images, so
    // every local check and both media tests run), one picture, local mode.
    const QString adt = dir.filePath("standard.adt");
    const ThemeRecord* theme = nullptr;
    const ThemesetRead set = readThemeset(adt);
    theme = set.data.find("Midnight Stars");
    if (!theme) {
        std::fprintf(stderr, "no theme\n");
        return 1;
    }
    // The settings hold the image location as a pointer, which the generator dereferences. This
    // local is what listingSettingsFromStore is given, so it has to outlive every GenerateListing
    // call below.
    QString imageLoc = "http://web.example/pics/";
    ListingInput in;
    in.themesetPath = adt;
    in.themeName = theme->name();
    in.programDir = dir.path();
    in.item.shortDescription = "Hand-Painted Ceramic Vase";
    in.item.description = QString("A tall vase in cobalt blue with three cream bands. ").repeated(20);
    // One picture and two empty slots; every check and the image cell skip the empty ones.
    in.item.pictures = {picture, "", ""};
    in.item.reserve = "0";
    in.item.placement = "Left";
    in.item.position = "1";
    in.studio = studioStateFor(loadedThemeValues(*theme, dir.path()), readMessageTexts());
    in.settings = listingSettingsFromStore(&imageLoc);
    // The first 50 rounds warm caches and are dropped, so only the later 2000 are kept.
    const int rounds = 2000;
    std::vector<double> inProcess;
    for (int i = 0; i < rounds + 50; ++i) {
        QElapsedTimer t;
        t.start();
        const ListingResult r = GenerateListing(in);
        const double took = ms(t);
        // An empty text means the generation stopped after sending a message to the prompt, so the
        // timing would not be of a whole listing.
        if (r.text.isEmpty()) {
            std::fprintf(stderr, "generation failed\n");
            return 1;
        }
        if (i >= 50)
            inProcess.push_back(took);
    }

    // As a process: a program folder of its own with one item.
    QFile::copy(QDir(GW_PROGRAM_FOLDER).filePath("gavwis2"), dir.filePath("gavwis2"));
    {
        DbError error;
        // A fresh database in the temporary folder holding a single row, which each process run
        // asks for as item 1.
        auto db = Database::create(dir.filePath("gw2.mdb"), &error);
        if (!db) {
            std::fprintf(stderr, "no database\n");
            return 1;
        }
        createItemsTable(*db, true);
        db->execute("INSERT INTO Items (ShortDescription, Description, Picture1Path, Reserve, ImageLocation) "
                    "VALUES (?, ?, ?, '0', 'Left')",
                    {in.item.shortDescription, in.item.description, picture});
    }
    std::vector<double> asProcess;
    const int runs = 40;
    // Three warm-up launches are dropped and 40 are kept. Each launch gets a child environment
    // that points at the same settings file and has no DISPLAY.
    for (int i = 0; i < runs + 3; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GW_SETTINGS_FILE", dir.filePath("settings.ini"));
        env.remove("DISPLAY");
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(dir.filePath("gavwis2"), {"listing", "--item", "1", "--theme", "Midnight Stars"});
        // The timing runs from start to the end of this wait, which is limited to 30 seconds.
        p.waitForFinished(30000);
        const double took = ms(t);
        // Any nonzero exit ends the benchmark and prints the child's standard error text.
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "gavwis2 listing failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        if (i >= 3)
            asProcess.push_back(took);
    }

    const Figures a = figures(inProcess);
    const Figures b = figures(asProcess);
    // The character count comes from one more generation after the timing loops, outside any
    // measurement.
    std::printf("listing_bench: theme \"Midnight Stars\", local mode, one picture, %lld characters\n",
                static_cast<long long>(GenerateListing(in).text.size()));
    std::printf("%-34s %10s %10s %10s %10s\n", "measurement", "mean ms", "median ms", "worst ms", "target");
    std::printf("%-34s %10.3f %10.3f %10.3f %10s\n", "GenerateListing in process", a.mean, a.median, a.worst, "< 2");
    std::printf("%-34s %10.1f %10.1f %10.1f %10s\n", "gavwis2 listing, start to exit", b.mean, b.median, b.worst, "< 150");
    // Medians are compared rather than means, so a few slow launches or rounds weigh less.
    std::printf("process / in process (median): %.0f\n", b.median / a.median);
    setSettings(nullptr);
    setPrompt(nullptr);
    return 0;
}
