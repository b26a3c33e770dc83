/*
 * Packs BPX images into one indexed PNG and a JSON manifest beside it. PackSheet gathers the
 * faults of the names and of the loaded files, and goes on only when there are none; then it lays
 * the images out, writes the PNG and last the manifest. From the layout on, images, names, sizes
 * and places are lists in step: one index means the same image in each, in the order of the names.
 * The pixels stay in memory as loaded, and writeRows composes the sheet from them one row at a
 * time.
 */
#include "PackSheet.h"

#include "BpxInput.h"
#include "Conversions.h"
#include "ConvertFile.h"
#include "DeferredOutputFile.h"
#include "FileStream.h"
#include "ParallelItems.h"
#include "PictureCodecs.h"
#include "SheetManifest.h"
#include "StreamFailure.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <set>
#include <thread>

namespace {

// The header and pixels count only while `fault` is empty: a read that fails halfway can leave
// them partly filled.
struct LoadedImage {
    BpxHeader header;
    std::vector<std::uint8_t> pixels; // width × height, top row first
    std::string fault;                // "<file>: <reason>" when it cannot go in
};

// Turns the failures it meets into the image's fault instead of letting them out, so one bad file
// does not keep the others from being read and reported.
LoadedImage load(const std::string& path) {
    LoadedImage image;
    try {
        TFileStream file(path, TFileStream::Mode::OpenRead);
        BpxInput input = ReadBpxInput(file);
        if (!input.refusal.empty()) {
            image.fault = path + ": " + input.refusal;
            return image;
        }
        image.header = input.header;
        // One byte a pixel. The buffer gets its full size first, as ReadBuffer fills memory that
        // must already be there.
        image.pixels.resize(input.header.PixelCount());
        file.ReadBuffer(image.pixels.data(), image.pixels.size());
    } catch (const EFOpenError& e) {
        image.fault = path + ": " + StreamFailure("cannot open file", e, "not a regular file");
    } catch (const EReadError& e) {
        image.fault = path + ": " + StreamFailure("cannot read file", e, "it ends too early");
    } catch (const std::exception& e) { // no memory for its pixels: on a worker thread
        image.fault = path + ": " + e.what();
    }
    return image;
}

// The list has its full length before the work starts and each task writes only its own element,
// so no lock is needed and the result keeps the order of `images`, whichever file is done first.
std::vector<LoadedImage> loadAll(const std::vector<SheetImage>& images) {
    std::vector<LoadedImage> loaded(images.size());
    // hardware_concurrency may return 0 when the number of cores is not known; at least one thread
    // is asked for.
    RunParallel(images.size(), std::max(1u, std::thread::hardware_concurrency()),
                [&](std::size_t i) { loaded[i] = load(images[i].path); });
    return loaded;
}

// The images in the order of their names: the manifest's and the grid's.
std::vector<std::size_t> nameOrder(const std::vector<SheetImage>& images) {
    // Positions are sorted rather than the images, so that one index reaches both the request's
    // image and its loaded pixels. Names compare byte by byte: "a10.bpx" comes before "a2.bpx".
    std::vector<std::size_t> order(images.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return images[a].name < images[b].name; });
    return order;
}

// Names a manifest cannot hold, or that two images share.
void checkNames(const std::vector<SheetImage>& images, std::vector<std::string>& faults) {
    std::set<std::string> seen;
    for (const SheetImage& image : images) {
        std::string fault = ManifestNameFault(image.name);
        if (fault.empty())
            fault = FrameNameFault(image.name);
        // Compared in normal form, as different spellings can mean one file: "a/./b.bpx" and
        // "a/b.bpx" both give "a/b.bpx", and the second is refused.
        const std::string normal =
            std::filesystem::path(image.name).lexically_normal().generic_string();
        if (fault.empty() && !seen.insert(normal).second)
            fault = "a second image of the name \"" + image.name + "\" in the sheet";
        if (!fault.empty())
            faults.push_back(image.path + ": " + fault);
    }
}

// Writes the sheet row by row: the background, then the row of every image
// that crosses it. Images are taken in the order of their tops, and dropped
// once passed.
void writeRows(PngIndexedWriter& writer, const SheetLayout& layout,
               const std::vector<const LoadedImage*>& images, std::uint8_t background) {
    // Sorted by top, the images need one cursor, `next`, which only moves forward as y grows.
    std::vector<std::size_t> byTop(images.size());
    std::iota(byTop.begin(), byTop.end(), 0);
    std::sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
        return layout.places[a].y < layout.places[b].y;
    });
    std::vector<std::uint8_t> row(layout.width);
    std::vector<std::size_t> crossing;
    std::size_t next = 0;
    for (std::uint64_t y = 0; y < layout.height; ++y) {
        // Testing for equality is enough because y takes each value in turn and the tops come in
        // rising order, so none is jumped over.
        while (next < byTop.size() && layout.places[byTop[next]].y == y)
            crossing.push_back(byTop[next++]);
        // An image of height 4 placed at y = 10 covers rows 10 to 13 and is dropped at y = 14,
        // before its pixels would be read past their end.
        std::erase_if(crossing, [&](std::size_t i) {
            return y >= layout.places[i].y + images[i]->header.height;
        });
        std::fill(row.begin(), row.end(), background);
        for (std::size_t i : crossing) {
            const LoadedImage& image = *images[i];
            const std::uint64_t width = image.header.width;
            // Copies one row of the image: for sheet row 12, an image at y = 10 and 5 pixels wide
            // is read from pixel (12 - 10) * 5 = 10. The images do not overlap, so the order
            // within `crossing` does not matter.
            std::memcpy(row.data() + layout.places[i].x,
                        image.pixels.data() + (y - layout.places[i].y) * width, width);
        }
        writer.WriteRow(row.data());
    }
    writer.Finish();
}

// Returns a reference, so the fallback is static: a local palette would be gone when the caller
// used it.
const TPalette& coloursOf(const ConversionSettings& settings) {
    static const TPalette allBlack{};
    return settings.palette ? *settings.palette : allBlack;
}

// Takes the lists in step, places[i], images[i] and named[i] being one image. The casts to 32 bits
// lose nothing, as PackSheet has refused larger sheets by then.
SheetManifest manifestOf(const PackRequest& request, const SheetLayout& layout,
                         const std::vector<const LoadedImage*>& images,
                         const std::vector<const SheetImage*>& named,
                         const ConversionSettings& settings) {
    SheetManifest manifest;
    // The file name alone, without its folder: the two files can move together, and parseMeta
    // would refuse an absolute path when reading the manifest back.
    manifest.image = std::filesystem::path(request.sheet).filename().string();
    manifest.width = std::uint32_t(layout.width);
    manifest.height = std::uint32_t(layout.height);
    manifest.palette = coloursOf(settings);
    manifest.background = request.background;
    manifest.version = request.version;
    for (std::size_t i = 0; i < images.size(); ++i)
        manifest.frames.push_back({named[i]->name, std::uint32_t(layout.places[i].x),
                                   std::uint32_t(layout.places[i].y), images[i]->header.width,
                                   images[i]->header.height});
    return manifest;
}

} // namespace

// "art/a.b.png" gives "art/a.b.json", and a name without an extension gains one: "sheet" gives
// "sheet.json".
std::string ManifestPathFor(const std::string& sheet) {
    return std::filesystem::path(sheet).replace_extension(".json").string();
}

// Every early return leaves `written` false and at least one fault in the result; the manifest's
// path is filled in either way.
PackResult PackSheet(const PackRequest& request, const ConversionSettings& settings) {
    PackResult result;
    result.manifest = ManifestPathFor(request.sheet);
    if (request.images.empty()) {
        result.faults.push_back(request.sheet + ": no images to pack");
        return result;
    }
    // A sheet named "a.json" would have "a.json" as its manifest too, and the second file written
    // would replace the first.
    if (result.manifest == request.sheet) {
        result.faults.push_back(request.sheet + ": the sheet would be its own manifest; name it "
                                                "with another extension, such as .png");
        return result;
    }
    // Names and contents are both checked before the faults are looked at, so the caller gets them
    // all in one run; a file wrong in both ways is listed twice.
    checkNames(request.images, result.faults);
    std::vector<LoadedImage> loaded = loadAll(request.images);
    for (const LoadedImage& image : loaded)
        if (!image.fault.empty())
            result.faults.push_back(image.fault);
    if (!result.faults.empty())
        return result;

    // Pointers into `loaded` and request.images, so neither list may grow or be reordered from
    // here on.
    std::vector<const LoadedImage*> images;
    std::vector<const SheetImage*> named;
    std::vector<FrameSize> sizes;
    for (std::size_t i : nameOrder(request.images)) {
        images.push_back(&loaded[i]);
        named.push_back(&request.images[i]);
        sizes.push_back({loaded[i].header.width, loaded[i].header.height});
    }
    SheetLayout layout = request.columns ? PlaceInGrid(sizes, *request.columns, request.padding)
                                         : PlaceOnShelves(sizes, request.padding);
    // Compared in 64 bits, before the sides are cut to 32 for the PNG writer and the manifest, and
    // before a folder is made.
    if (layout.width > MaxSheetSide || layout.height > MaxSheetSide) {
        result.faults.push_back(request.sheet + ": the sheet would be " +
                                std::to_string(layout.width) + " x " +
                                std::to_string(layout.height) + " pixels; its sides are at most " +
                                std::to_string(MaxSheetSide));
        return result;
    }

    if (std::string fault = MakeOutputFolder(request.sheet); !fault.empty()) {
        result.faults.push_back(std::filesystem::path(request.sheet).parent_path().string() +
                                ": cannot create folder: " + fault);
        return result;
    }
    ConversionResult png = ConvertFile(
        request.sheet, request.sheet, settings.syncToDisk, [&](DeferredOutputFile& out) {
            PngIndexedWriter writer(out, std::uint32_t(layout.width), std::uint32_t(layout.height),
                                    coloursOf(settings), settings.transparent);
            writeRows(writer, layout, images, request.background);
            return std::string();
        });
    if (!png.converted) {
        result.faults.push_back(png.message);
        return result;
    }
    // Built once the PNG has been written, so a sheet that fails gets no new manifest.
    const std::string text = ManifestText(manifestOf(request, layout, images, named, settings));
    ConversionResult manifest = ConvertFile(result.manifest, result.manifest, settings.syncToDisk,
                                            [&](DeferredOutputFile& out) {
                                                out.WriteBuffer(text.data(), text.size());
                                                return std::string();
                                            });
    if (!manifest.converted) {
        result.faults.push_back(manifest.message);
        return result;
    }
    result.written = true;
    // Moved only here, as writeRows and manifestOf still read the layout.
    result.layout = std::move(layout);
    return result;
}
