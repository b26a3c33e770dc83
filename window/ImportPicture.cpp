#include "ImportPicture.h"

#include "Application.h"
#include "ColourMappingDialog.h"
#include "Conversions.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Format_BPX.h"
#include "MemoryStream.h"
#include "OutputNaming.h"
#include "PictureCodecs.h"
#include "PictureReader.h"
#include "QtStrings.h"
#include "ReplacingFileStream.h"
#include "RussianCount.h"

#include <QApplication>
#include <optional>

namespace {

enum MissingColoursAnswer { MapToNearest, CancelImport };

// The picture chosen in the open dialog; empty when cancelled.
std::string askForPicture(const std::string& folder) {
    OpenDialogSettings settings;
    settings.Filter = ImportPictureFilter;
    settings.InitialDir = folder;
    return Dialogs().executeOpen(settings) ? settings.FileName : std::string();
}

std::optional<std::uint8_t> askTransparentIndex() {
    std::optional<int> index = Dialogs().askNumber(
        Application::Title(), "В изображении есть прозрачные пиксели.\nИндекс палитры для них:", 0,
        0, 255);
    return index ? std::optional<std::uint8_t>(std::uint8_t(*index)) : std::nullopt;
}

// The picture's pixels for the mapping dialog, as PictureToBPX reads them:
// an indexed picture's colours opaque. A fault part-way leaves the rest of
// the rows blank (the conversion reports it); a picture too large to show
// comes back empty.
std::shared_ptr<RgbaPicture> readPixels(const std::string& file) {
    constexpr std::uint64_t MostShown = std::uint64_t(1) << 25; // 128 MiB of pixels
    auto picture = std::make_shared<RgbaPicture>();
    std::unique_ptr<PictureReader> reader = OpenPicture(file);
    const PictureLayout& layout = reader->Layout();
    if (std::uint64_t(layout.width) * layout.height > MostShown)
        return picture;
    picture->width = layout.width;
    picture->height = layout.height;
    picture->pixels.resize(std::size_t(layout.width) * layout.height * 4);
    std::vector<std::uint8_t> indices(layout.indexed ? layout.width : 0);
    try {
        for (std::uint32_t y = 0; y < layout.height; ++y) {
            std::uint8_t* out = picture->pixels.data() + std::size_t(y) * layout.width * 4;
            if (!layout.indexed) {
                reader->ReadRow(out);
                continue;
            }
            reader->ReadRow(indices.data());
            for (std::uint8_t index : indices) {
                const TPaletteEntry entry =
                    index < layout.colourTable.size() ? layout.colourTable[index] : TPaletteEntry{};
                *out++ = entry.Red;
                *out++ = entry.Green;
                *out++ = entry.Blue;
                *out++ = 255;
            }
        }
    } catch (const EPictureFault&) {
    }
    return picture;
}

bool hasPartialAlpha(const RgbaPicture& picture) {
    for (std::size_t i = 3; i < picture.pixels.size(); i += 4)
        if (picture.pixels[i] != 0 && picture.pixels[i] != 255)
            return true;
    return false;
}

// "Подбор цветов" for the picture; none when cancelled. `why` says what the
// palette lacks. The choice is remembered for the next time.
std::optional<ColourMapping> askForMapping(const std::string& picture,
                                           std::optional<std::uint8_t> transparent,
                                           const ToBpxResult& why) {
    std::shared_ptr<RgbaPicture> pixels = readPixels(picture);
    const bool partlyTransparent = why.partlyTransparent || hasPartialAlpha(*pixels);
    TColourMappingDialog dialog(pixels, Palette, transparent, partlyTransparent,
                                LastColourMapping(), QApplication::activeWindow());
    if (why.missingColours) {
        QString text = ToQString(MissingColoursText(why.missingColours) + ":");
        for (const std::string& example : why.missingExamples)
            text += "\n" + ToQString(example);
        dialog.Why->setText(text);
    } else {
        dialog.Why->setText("В изображении есть полупрозрачные пиксели");
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    RememberColourMapping(dialog.Mapping());
    return dialog.Mapping();
}

// The BPX image of the picture in `image`, in the palette in effect, the
// settings mended as the user answers; false when the user cancelled.
bool convert(const std::string& picture, TMemoryStream& image) {
    ConversionSettings settings;
    settings.palette = Palette;
    bool mappingChosen = false;
    for (;;) {
        image.Clear();
        ToBpxResult result = PictureToBPX(picture, image, ToBpxOptionsOf(settings));
        if (result.converted)
            return true;
        if (result.transparentNeedsIndex && !settings.transparent) {
            settings.transparent = askTransparentIndex();
            if (!settings.transparent)
                return false;
        } else if ((result.missingColours || result.partlyTransparent) && !mappingChosen) {
            std::optional<ColourMapping> mapping =
                askForMapping(picture, settings.transparent, result);
            if (!mapping)
                return false;
            // As bpxconv with the same options: each of them implies --nearest.
            settings.mapping = *mapping;
            settings.nearest = true;
            mappingChosen = true;
        } else {
            throw Exception(picture + ": " + result.reason);
        }
    }
}

// Where the BPX image goes; empty when cancelled.
std::string askForTarget(const std::string& picture, const std::string& folder) {
    SaveDialogSettings settings;
    settings.DefaultExt = "bpx";
    settings.Filter = ImportedImageFilter;
    settings.InitialDir = folder;
    settings.FileName = OutputFileName(picture, OutputFormat::Bpx);
    settings.OverwritePrompt = true; // an image of the game's data is not replaced unasked
    return Dialogs().executeSave(settings) ? settings.FileName : std::string();
}

void write(const TMemoryStream& image, const std::string& target) {
    TReplacingFileStream file(target);
    file.WriteBuffer(image.Memory(), image.Size());
    file.Commit(true);
}

} // namespace

bool AskToMapMissingColours(std::uint64_t count, const std::vector<std::string>& examples) {
    Question question;
    question.caption = Application::Title();
    question.text = ToQString(MissingColoursText(count) + ":");
    for (const std::string& example : examples)
        question.text += "\n" + ToQString(example);
    question.buttons = {"Ближайшие цвета", "Отмена"};
    return Dialogs().ask(question) == MapToNearest;
}

std::string MissingColoursText(std::uint64_t count) {
    // After "нет" the word is genitive: "цвета" after one, "цветов" after more.
    return RussianCount(count, "цвета", "цветов", "цветов") + " нет в палитре";
}

std::string ImportPicture(const std::string& folder) {
    const std::string picture = askForPicture(folder);
    if (picture.empty())
        return {};
    TMemoryStream image;
    if (!convert(picture, image))
        return {};
    const std::string target = askForTarget(picture, folder);
    if (target.empty())
        return {};
    write(image, target);
    return target;
}
