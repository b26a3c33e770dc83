// Palette ranking: how often the palette a picture was drawn in comes first
// (top-1) or among the first three (top-3), for each way of scoring tried,
// and how long ranking 100 palettes takes.
//
//   palette_rank_bench --accuracy [FOLDER]   the table; FOLDER holds NAME.bpx
//                                            with NAME.pal (make_rank_set.py)
//   palette_rank_bench [benchmark options]   the timings

#include "FileStream.h"
#include "PaletteFile.h"
#include "PaletteRanking.h"
#include "RankBenchSet.h"
#include "RankingVariants.h"
#include "StructuredArt.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// A picture reduced to what scoring needs: its neighbour counts stay, its pixels do not. A name
// made in code reads FAMILY/PICTURE, and measure() cuts it at the slash; one from the folder is
// just the file's stem.
struct RankCase {
    std::string name;
    NeighbourCounts counts;
    std::size_t palette = 0; // the right one, in the set's list
};

// The palettes and their names are parallel lists, so add through add() to keep them in step.
// Cases refer to palettes by index, which means the lists may grow but must not be reordered or
// shortened.
struct RankSet {
    std::vector<TPalette> palettes;
    std::vector<std::string> paletteNames;
    std::vector<RankCase> cases;

    std::size_t add(const TPalette& palette, const std::string& name) {
        palettes.push_back(palette);
        paletteNames.push_back(name);
        return palettes.size() - 1;
    }
};

NeighbourCounts countsOf(const rankset::Picture& picture) {
    NeighbourCounter counter;
    // The whole picture goes in as a single band, so Finish() follows at once.
    counter.AddBand(picture.indices, picture.width);
    return counter.Finish();
}

// Six ramp palettes with their look-alikes, and three pictures in each.
void addCodeMade(RankSet& set) {
    // Each seed adds six palettes and three cases, 36 and 18 in all. The right palette is the
    // first of its six: index 0 for seed 1, index 6 for seed 2.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const rankset::RampPalette ramps = rankset::rampPalette(seed);
        const TPalette& palette = ramps.colours;
        const std::string name = "ramps" + std::to_string(seed);
        const std::size_t right = set.add(palette, name);
        // The look-alikes' names start with the right palette's name. measure() finds a family by
        // that start, so a new look-alike has to follow the same scheme.
        set.add(rankset::shuffled(palette, seed), name + "-shuffled");
        set.add(rankset::shifted(palette, 1), name + "-shifted1");
        set.add(rankset::shifted(palette, 16), name + "-shifted16");
        set.add(rankset::darkened(palette), name + "-dark");
        set.add(rankset::greyed(palette), name + "-grey");
        for (const rankset::Picture& picture :
             {rankset::gradients(ramps, seed, 256), rankset::tiles(ramps, seed, 256),
              rankset::outlinedShapes(ramps, seed, 256)})
            set.cases.push_back({name + "/" + picture.name, countsOf(picture), right});
    }
}

// NAME.bpx with NAME.pal from the folder, in name order.
void addFromFolder(RankSet& set, const fs::path& folder) {
    // A directory is listed in no particular order. The map sorts by stem, so the palettes'
    // indices and the order of the reported misses do not depend on the file system.
    std::map<std::string, fs::path> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".bpx")
            pictures[entry.path().stem().string()] = entry.path();
    for (const auto& [stem, path] : pictures) {
        TPalette palette{};
        fs::path pal = path;
        pal.replace_extension(".pal");
        // A picture whose palette cannot be read is passed over without a message, as is one whose
        // neighbours cannot be counted.
        if (!ReadPaletteFile(pal.string(), {}, palette).Ok())
            continue;
        TFileStream file(path.string(), TFileStream::Mode::OpenRead);
        NeighbourCounts counts;
        if (!CountNeighbours(file, counts))
            continue;
        // The palette joins the set only here, after both files have been read, so a skipped
        // picture leaves no extra palette for the others to be ranked against.
        set.cases.push_back({stem, counts, set.add(palette, stem)});
    }
}

// One line of the table. measure() ignores the settings when theRanking is set and calls
// RankPalettes instead.
struct Tried {
    const char* what;
    ScoreSettings settings;
    bool theRanking = false; // the ranking's own score: PaletteRanking.h's, not the variants'
};

// Each way of scoring tried, in the order tried; the default last.
const std::vector<Tried>& triedScores() {
    using D = ScoreSettings::Distance;
    using S = ScoreSettings::Spread;
    using W = ScoreSettings::PairWeight;
    const auto distance = [](D kind, bool normalise, S spread, W weight, double floor = 0,
                             double contrast = 1) {
        ScoreSettings s;
        s.distance = kind;
        s.normalise = normalise;
        s.spread = spread;
        s.pairWeight = weight;
        s.floor = floor;
        s.contrastWeight = contrast;
        s.byNearness = false;
        return s;
    };
    // A fresh ScoreSettings holds the final default, refinements included. Those that came later,
    // the hidden edges, the shifts and the contrast power, have to be switched off here, or the
    // early nearness rows would be scored with them.
    const auto nearness = [](D kind, W weight, double apart, double gapPower = 0) {
        ScoreSettings s;
        s.distance = kind;
        s.pairWeight = weight;
        s.byNearness = true;
        s.apartWeight = apart;
        s.sameGapPower = gapPower;
        s.hiddenEdgesFarthest = false;
        s.shifts = 0;
        s.contrastPower = 0;
        return s;
    };
    // From the nearness with the nearest colours apart, pairs by root.
    const auto refined = [](bool hidden, double apart, int shifts, double shiftPower,
                            double contrast) {
        // Whatever is not set here, such as the distance and the pair weight, stays as in the
        // default. For example refined(true, 0.25, 8, 2, 0.03) has hidden edges farthest, apart
        // x0.25, moves by 1 to 8, squared, and spread^-0.03.
        ScoreSettings s;
        s.hiddenEdgesFarthest = hidden;
        s.apartWeight = apart;
        s.shifts = shifts;
        s.shiftPower = shiftPower;
        s.contrastPower = contrast;
        return s;
    };
    // Built on the first call and kept. A label starting with dots continues the rows above it, so
    // moving a row changes what its label says.
    static const std::vector<Tried> tried = {
        {"squared RGB distance of neighbours", distance(D::SquaredRgb, false, S::Pixels, W::Count)},
        {"... over the spread of two pixels", distance(D::SquaredRgb, true, S::Pixels, W::Count)},
        {"... over the spread of two indices used",
         distance(D::SquaredRgb, true, S::Indices, W::Count)},
        {"... and a floor of 0.2%", distance(D::SquaredRgb, true, S::Indices, W::Count, 0.002)},
        {"... RGB distance, not squared", distance(D::Rgb, true, S::Indices, W::Count)},
        {"... weighted as the eye sees", distance(D::WeightedRgb, true, S::Indices, W::Count)},
        {"... pairs by the root of their count",
         distance(D::WeightedRgb, true, S::Indices, W::Root)},
        {"... and a floor of 2%", distance(D::WeightedRgb, true, S::Indices, W::Root, 0.02)},
        {"squared, the spread's power 1.5",
         distance(D::SquaredRgb, true, S::Indices, W::Count, 0, 1.5)},
        {"squared, the spread's power 2",
         distance(D::SquaredRgb, true, S::Indices, W::Count, 0, 2)},
        {"RGB, the spread's power 1.5", distance(D::Rgb, true, S::Indices, W::Count, 0.002, 1.5)},
        {"squared, over the same-gap spread", distance(D::SquaredRgb, true, S::SameGap, W::Count)},
        {"... pairs by the root of their count",
         distance(D::SquaredRgb, true, S::SameGap, W::Root)},
        {"... pairs once", distance(D::SquaredRgb, true, S::SameGap, W::Once)},
        {"RGB, same-gap spread, pairs by root", distance(D::Rgb, true, S::SameGap, W::Root)},
        {"nearness among the picture's colours", nearness(D::SquaredRgb, W::Count, 0)},
        {"... eye-weighted", nearness(D::WeightedRgb, W::Count, 0)},
        {"... pairs by the root of their count", nearness(D::SquaredRgb, W::Root, 0)},
        {"... + nearest colours apart x0.5", nearness(D::SquaredRgb, W::Count, 0.5)},
        {"... + nearest colours apart x1", nearness(D::SquaredRgb, W::Count, 1)},
        {"... + nearest colours apart x2", nearness(D::SquaredRgb, W::Count, 2)},
        {"... + apart x1, eye-weighted", nearness(D::WeightedRgb, W::Count, 1)},
        {"... + apart x1, pairs once", nearness(D::SquaredRgb, W::Once, 1)},
        {"... + apart x0.5, pairs once", nearness(D::SquaredRgb, W::Once, 0.5)},
        {"... + apart x2, pairs by root", nearness(D::SquaredRgb, W::Root, 2)},
        {"... + apart x1, pairs by root, x same-gap ratio^0.5",
         nearness(D::SquaredRgb, W::Root, 1, 0.5)},
        {"... + apart x1, pairs by root, x same-gap ratio^0.25",
         nearness(D::SquaredRgb, W::Root, 1, 0.25)},
        {"... + apart x1, pairs by root", refined(false, 1, 0, 0, 0)},
        {"... two indices of one colour side by side: farthest", refined(true, 1, 0, 0, 0)},
        {"... x spread^-0.02", refined(true, 1, 0, 0, 0.02)},
        {"... x (fit / fit moved by 1 to 4)", refined(true, 1, 4, 1, 0)},
        {"... x (fit / fit moved by 1 to 8)", refined(true, 1, 8, 1, 0)},
        {"... x (fit / fit moved by 1 to 2)^2", refined(true, 1, 2, 2, 0)},
        {"... x (fit / fit moved by 1 to 4)^2", refined(true, 1, 4, 2, 0)},
        {"... x (fit / fit moved by 1 to 4)^3", refined(true, 1, 4, 3, 0)},
        {"... x (fit / fit moved by 1 to 8)^2", refined(true, 1, 8, 2, 0)},
        {"... x (fit / fit moved by 1 to 4)^2, apart x0.5", refined(true, 0.5, 4, 2, 0)},
        {"... and x spread^-0.02", refined(true, 0.5, 4, 2, 0.02)},
        {"... and x spread^-0.05", refined(true, 0.5, 4, 2, 0.05)},
        {"... moved by 1 to 2, apart x0.5, x spread^-0.02", refined(true, 0.5, 2, 2, 0.02)},
        {"... moved by 1 to 3, apart x0.5, x spread^-0.02", refined(true, 0.5, 3, 2, 0.02)},
        {"... moved by 1 to 4, apart x0.5, x spread^-0.03", refined(true, 0.5, 4, 2, 0.03)},
        {"... moved by 1 to 4, apart x0.25, x spread^-0.03", refined(true, 0.25, 4, 2, 0.03)},
        {"... moved by 1 to 4, apart x0, x spread^-0.03", refined(true, 0, 4, 2, 0.03)},
        {"... moved by 1 to 8, apart x0.5, x spread^-0.02", refined(true, 0.5, 8, 2, 0.02)},
        {"... moved by 1 to 8, apart x0.25, x spread^-0.03", refined(true, 0.25, 8, 2, 0.03)},
        {"... moved by 1 to 8, apart x0, x spread^-0.03", refined(true, 0, 8, 2, 0.03)},
        {"... moved by 1 to 5, apart x0.25, x spread^-0.04", refined(true, 0.25, 5, 2, 0.04)},
        {"... moved by 1 to 6, apart x0.25, x spread^-0.04", refined(true, 0.25, 6, 2, 0.04)},
        {"... moved by 1 to 8, apart x0.25, x spread^-0.04, power 1",
         refined(true, 0.25, 8, 1, 0.04)},
        {"... moved by 1 to 8, apart x0.25, x spread^-0.04 (the default)", ScoreSettings{}, true},
    };
    return tried;
}

// Counts of pictures, not shares; printAccuracy() turns them into percentages. Each miss is a line
// ready to print for a picture whose right palette did not come first.
struct Accuracy {
    std::size_t top1 = 0, top3 = 0;
    std::vector<std::string> misses;
};

// With `ownFamily`, each picture against its palette's look-alikes only:
// the palettes whose names start as the picture's does, up to the '/'.
Accuracy measure(const RankSet& set, const std::vector<RankCase>& cases, const Tried& tried,
                 bool ownFamily) {
    Accuracy accuracy;
    for (const RankCase& c : cases) {
        std::vector<RankedPalette> ranked =
            tried.theRanking ? RankPalettes(c.counts, set.palettes)
                             : RankVariant(c.counts, set.palettes, tried.settings);
        // "ramps3/NAME" gives "ramps3". A name without a slash is kept whole.
        const std::string family = c.name.substr(0, c.name.find('/'));
        if (ownFamily)
            std::erase_if(ranked, [&](const RankedPalette& r) {
                // rfind from position 0 matches only at the start of the name. That tells the
                // families apart as long as the seeds have one digit: with a tenth seed, ramps1
                // would take in ramps10 as well.
                return set.paletteNames[r.palette].rfind(family, 0) != 0;
            });
        std::size_t place = 0;
        // The loop has no end test and relies on the right palette being in the list. The family
        // filter cannot drop it, because its name is the family's own name.
        while (ranked[place].palette != c.palette)
            ++place;
        // The comparisons add 0 or 1. Place 0 counts in both sums, place 2 in top3 alone.
        accuracy.top1 += place == 0;
        accuracy.top3 += place < 3;
        // Places are printed from 1, so a palette at place 1 shows as #2, along with the name of
        // the one that beat it.
        if (place != 0)
            accuracy.misses.push_back(c.name + " (#" + std::to_string(place + 1) + ", first " +
                                      set.paletteNames[ranked[0].palette] + ")");
    }
    return accuracy;
}

void printAccuracy(const RankSet& set, const char* label, const std::vector<RankCase>& cases,
                   bool ownFamily = false) {
    // The "five" in this heading is the number of look-alikes addCodeMade() adds per seed; change
    // the two together.
    if (ownFamily)
        std::printf("\n%s: %zu pictures, each against its own palette and its five look-alikes\n",
                    label, cases.size());
    else
        std::printf("\n%s: %zu pictures, each against all %zu palettes\n", label, cases.size(),
                    set.palettes.size());
    std::printf("%-66s %8s %8s\n", "score", "top-1", "top-3");
    Accuracy best;
    for (const Tried& tried : triedScores()) {
        Accuracy a = measure(set, cases, tried, ownFamily);
        // 17 right out of 18 prints as 94.4%. The list of cases must not be empty, since its size
        // is the divisor.
        std::printf("%-66s %7.1f%% %7.1f%%\n", tried.what, 100.0 * a.top1 / cases.size(),
                    100.0 * a.top3 / cases.size());
        // The default's row is found by the words in its label. If the label loses them, best
        // stays empty and no misses are listed below the table.
        if (std::strstr(tried.what, "the default"))
            best = a;
    }
    for (const std::string& miss : best.misses)
        std::printf("  default misses %s\n", miss.c_str());
}

// The variants' defaults are the ranking's own score: true when they still
// give its scores, so that the table compares the ranking with what it beat.
bool variantsMatchTheRanking(const RankSet& set) {
    // The scores are compared for exact equality, every case with every palette, so both
    // implementations must compute alike to the last bit. The empty braces stand for the default
    // settings. The first mismatch ends the check.
    for (const RankCase& c : set.cases)
        for (const TPalette& palette : set.palettes)
            if (ScoreVariant(c.counts, palette, {}) != ScorePalette(c.counts, palette)) {
                std::fprintf(stderr, "%s: the variants' defaults score unlike the ranking\n",
                             c.name.c_str());
                return false;
            }
    return true;
}

int runAccuracy(int argc, char** argv) {
    RankSet set;
    addCodeMade(set);
    // Marks where the cases made in code end. Those from the folder are appended behind them, and
    // the two lists below are cut at this point.
    const std::size_t codeMade = set.cases.size();
    if (argc > 2)
        addFromFolder(set, argv[2]);
    // Runs after the folder has been added, so its pictures are checked too, and before any table
    // is printed. A mismatch ends the program with exit code 1.
    if (!variantsMatchTheRanking(set))
        return 1;
    const std::vector<RankCase> made(set.cases.begin(), set.cases.begin() + codeMade);
    const std::vector<RankCase> installed(set.cases.begin() + codeMade, set.cases.end());
    printAccuracy(set, "Pictures made in code", made, true);
    // Here the pictures compete against every palette in the set, so the figures can change when a
    // folder is given.
    printAccuracy(set, "Pictures made in code", made);
    // Without a folder, or with no usable pair in it, these tables are left out; their percentages
    // would divide by 0.
    if (!installed.empty()) {
        printAccuracy(set, "Pictures from Debian packages", installed);
        printAccuracy(set, "All", set.cases);
    }
    return 0;
}

// ---- timings ----

std::vector<TPalette> hundredPalettes() {
    std::vector<TPalette> palettes;
    // The length of the list ends the loop, not the seed, so seeds 1 to 100 are used.
    for (unsigned seed = 1; palettes.size() < 100; ++seed)
        palettes.push_back(rankset::rampPalette(seed).colours);
    return palettes;
}

// The pictures written this run, by side.
std::map<std::uint32_t, std::string>& artFiles() {
    // Shared by artFile(), which fills it, and main(), which deletes the folders of the files
    // listed here after the benchmarks.
    static std::map<std::uint32_t, std::string> files;
    return files;
}

// A picture of structured art, written once a run into a folder of its own.
const std::string& artFile(std::uint32_t side) {
    // Looking up a new side creates an empty name, which means not written yet. The reference
    // stays valid when other sides are added, as a map does not move its elements.
    std::string& file = artFiles()[side];
    if (file.empty()) {
        // An array rather than a pointer to the literal, because mkdtemp writes the final name
        // over the X's.
        char folder[] = "/tmp/palette_rank_bench.XXXXXX";
        if (!::mkdtemp(folder))
            std::abort();
        file = std::string(folder) + "/art.bpx";
        writeStructuredArtBpx(file, side);
    }
    return file;
}

// Counting the file's neighbours and scoring 100 palettes, as --rank-palettes does.
void BM_Rank100Palettes(benchmark::State& state) {
    // Writing the picture and making the palettes happen before the loop and are not timed. The
    // library may call this function several times per size, and artFile() then returns the file
    // it already has.
    const std::string& file = artFile(std::uint32_t(state.range(0)));
    const std::vector<TPalette> palettes = hundredPalettes();
    for (auto _ : state) {
        // Opened anew in each iteration, so that counting starts at the beginning of the file; the
        // time therefore includes the opening.
        TFileStream stream(file, TFileStream::Mode::OpenRead);
        NeighbourCounts counts;
        CountNeighbours(stream, counts);
        benchmark::DoNotOptimize(RankPalettes(counts, palettes));
    }
}
// The argument is the side: 1024 gives 1,048,576 pixels, 16384 gives 256 times as many.
BENCHMARK(BM_Rank100Palettes)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must be the first argument, as runAccuracy() takes the folder from the second. It is handled
    // before the benchmark library sees the command line.
    if (argc > 1 && std::strcmp(argv[1], "--accuracy") == 0)
        return runAccuracy(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Each picture has a folder to itself, so removing the parent folder takes nothing else with
    // it.
    for (const auto& [side, file] : artFiles())
        fs::remove_all(fs::path(file).parent_path());
    return 0;
}
