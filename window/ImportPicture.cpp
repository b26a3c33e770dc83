#include "ImportPicture.h"

#include "Application.h"
#include "Conversions.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Format_BPX.h"
#include "MemoryStream.h"
#include "OutputNaming.h"
#include "PictureCodecs.h"
#include "QtStrings.h"
#include "ReplacingFileStream.h"
#include "RussianCount.h"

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

// The BPX image of the picture in `image`, in the palette in effect, the
// settings mended as the user answers; false when the user cancelled.
bool convert(const std::string& picture, TMemoryStream& image) {
    ConversionSettings settings;
    settings.palette = Palette;
    for (;;) {
        image.Clear();
        ToBpxResult result = PictureToBPX(picture, image, ToBpxOptionsOf(settings));
        if (result.converted)
            return true;
        if (result.transparentNeedsIndex && !settings.transparent) {
            settings.transparent = askTransparentIndex();
            if (!settings.transparent)
                return false;
        } else if (result.missingColours && !settings.nearest) {
            if (!AskToMapMissingColours(result.missingColours, result.missingExamples))
                return false;
            settings.nearest = true;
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
