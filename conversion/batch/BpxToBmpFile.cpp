/*
 * Refuses an unusable BPX input, otherwise streams it as a BMP from the input file into the
 * deferred output.
 */
#include "BpxToBmpFile.h"

#include "BpxBmpWriter.h"
#include "BpxInput.h"
#include "DeferredOutputFile.h"
#include "FileStream.h"

std::string WriteBpxAsBmp(const std::string& input, DeferredOutputFile& out,
                          const TPalette& palette) {
    TFileStream file(input, TFileStream::Mode::OpenRead);
    const BpxInput bpx = ReadBpxInput(file);
    // Leaving before the first write means no output file gets created for a refused input.
    if (!bpx.refusal.empty())
        return bpx.refusal;
    const BpxBmpWriter bmp(bpx.header, palette, BmpColoursStated);
    out.SetPosition(0);
    bmp.WriteGathered(file,
                      [&out](const iovec* pieces, int count) { out.WriteGather(pieces, count); });
    return {};
}
