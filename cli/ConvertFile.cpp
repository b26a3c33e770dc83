#include "ConvertFile.h"

#include "BmpLayout.h"
#include "DeferredOutputFile.h"
#include "Exceptions.h"
#include "Format_BPX.h"

#include <array>
#include <cstring>

namespace {

BitmapInfoHeader readInfoHeader(TStream& bmp) {
    std::array<std::uint8_t, BMP_INFOHDR_SIZE> bytes;
    bmp.SetPosition(BMP_FILEHDR_SIZE);
    bmp.ReadBuffer(bytes.data(), bytes.size());
    return DecodeInfoHeader(bytes);
}

void writeInfoHeader(TStream& bmp, const BitmapInfoHeader& info) {
    auto bytes = EncodeInfoHeader(info);
    bmp.SetPosition(BMP_FILEHDR_SIZE);
    bmp.WriteBuffer(bytes.data(), bytes.size());
}

std::string emptyImage(const BitmapInfoHeader& info) {
    return "no picture to save (width " + std::to_string(info.width) + ", height " +
           std::to_string(info.height) + ")";
}

// Converts into `out`; an empty string, or why there is nothing to save.
// Errors of the input's file come out as EFOpenError or EReadError.
std::string convertInto(const std::string& input, DeferredOutputFile& out) {
    if (!BPXToBMP(input, out))
        return "not a BPX image (its size does not match its header)";
    BitmapInfoHeader info = readInfoHeader(out);
    if (info.width == 0 || info.height == 0)
        return emptyImage(info);
    // The viewer's saved file counts the colours of its table; the
    // converter's image leaves the count at 0 ("all").
    info.clrUsed = BMP_COLOURS_8BIT;
    writeInfoHeader(out, info);
    return {};
}

// "cannot create file: Permission denied": what failed and the system's
// reason; the file is named once, by the caller.
std::string failure(const char* what, const EStreamError& e, const char* withoutCode) {
    return std::string(what) + ": " + (e.ErrorCode ? std::strerror(e.ErrorCode) : withoutCode);
}

} // namespace

ConversionResult ConvertFile(const std::string& input, const std::string& output, bool syncToDisk) {
    return ConvertFile(input, output, syncToDisk,
                       [&input](DeferredOutputFile& out) { return convertInto(input, out); });
}

ConversionResult ConvertFile(const std::string& input, const std::string& output, bool syncToDisk,
                             const WriteOutput& write) {
    try {
        DeferredOutputFile out(output);
        std::string nothingToSave = write(out);
        if (!nothingToSave.empty())
            return Failed(input, nothingToSave);
        std::uint64_t size = out.Size();
        out.Commit(syncToDisk);
        return {true, {}, size};
    } catch (const EFOpenError& e) {
        return Failed(input, failure("cannot open file", e, "not a regular file"));
    } catch (const EReadError& e) {
        return Failed(input, failure("cannot read file", e, "it ends too early"));
    } catch (const EFCreateError& e) {
        return Failed(output, failure("cannot create file", e, "not a regular file"));
    } catch (const EWriteError& e) {
        return Failed(output, failure("cannot write file", e, "input/output error"));
    } catch (const EStreamError& e) {
        return Failed(output, e.Message());
    } catch (const std::exception& e) {
        return Failed(input, e.what());
    }
}
