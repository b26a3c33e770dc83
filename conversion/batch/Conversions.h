#pragma once
// One planned file converted in its direction: a BPX image into a BMP or an
// indexed PNG in the settings' palette, or a BMP or PNG picture into a BPX
// image whose indices refer to it.

#include "ConversionSettings.h"
#include "ConvertFile.h"
#include "OutputPlan.h"
#include "PictureCodecs.h"

// Without a palette in `settings`, a BPX image is coloured all black and an
// indexed picture's indices are copied as they are; the result then says so,
// for the one warning of the run. True-colour pictures cannot be matched and
// fail. The output's folder is made first when the plan says so and the input
// exists.
ConversionResult ConvertPlanned(const PlannedFile& file, const ConversionSettings& settings);

// Makes the folder of the output, with its parents, unless it is there.
// Empty, or why it could not be made (the system's reason).
std::string MakeOutputFolder(const std::string& output);

// The settings as PictureToBPX takes them; they refer to `settings`' palette.
ToBpxOptions ToBpxOptionsOf(const ConversionSettings& settings);
