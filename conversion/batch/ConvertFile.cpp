/*
 * Runs a writer on a deferred output and commits only when it reports nothing wrong. Every
 * exception derived from std::exception becomes a failed result, its type deciding which file is
 * named.
 */
#include "ConvertFile.h"

#include "DeferredOutputFile.h"
#include "Exceptions.h"
#include "StreamFailure.h"

ConversionResult ConvertFile(const std::string& input, const std::string& output, bool syncToDisk,
                             const WriteOutput& write) {
    try {
        DeferredOutputFile out(output);
        std::string nothingToSave = write(out);
        // Returning without Commit leaves an older file of the output's name as it was.
        if (!nothingToSave.empty())
            return Failed(input, nothingToSave);
        std::uint64_t size = out.Size();
        out.Commit(syncToDisk);
        return {true, {}, size};
    } catch (const EFOpenError& e) {
        return Failed(input, StreamFailure("cannot open file", e, "not a regular file"));
    } catch (const EReadError& e) {
        return Failed(input, StreamFailure("cannot read file", e, "it ends too early"));
    } catch (const EFCreateError& e) {
        return Failed(output, StreamFailure("cannot create file", e, "not a regular file"));
    } catch (const EWriteError& e) {
        return Failed(output, StreamFailure("cannot write file", e, "input/output error"));
    } catch (const EStreamError& e) {
        // Placed after the specific stream errors so that it takes just the remaining ones, which
        // are put down to the output.
        return Failed(output, e.Message());
    } catch (const std::exception& e) {
        return Failed(input, e.what());
    }
}
