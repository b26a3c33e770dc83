#include "DryRun.h"

#include "Exceptions.h"
#include "FileStream.h"

std::string PlanLine(const PlannedFile& file) {
    return file.input + " -> " + file.output + "\n";
}

ConversionResult CheckPlanned(const PlannedFile& file) {
    if (!file.refusal.empty())
        return Failed(file.input, file.refusal);
    try {
        // Opened as a conversion opens it, so that the message is the same.
        TFileStream input(file.input, TFileStream::Mode::OpenRead);
    } catch (const EFOpenError& e) {
        return Failed(file.input, e.Message());
    }
    return {true, {}, 0};
}
