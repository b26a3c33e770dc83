/*
 * Keeps report lines and error messages in order, and builds the JSON strings and fault texts that
 * go into them. Line writes to stdout's buffer, and Error flushes that buffer before it writes to
 * stderr. Write failures show up only in Finish, so it must be called last and its result heeded.
 */
#include "ReportLines.h"

#include "Exceptions.h"
#include "StreamFailure.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

void ReportLines::Line(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
}

void ReportLines::Error(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "bpxconv: %s\n", message.c_str());
}

bool ReportLines::Finish() {
    // The stream's error flag stays set, so ferror also catches a write that failed before this
    // flush.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "bpxconv: standard output: %s\n", std::strerror(errno ? errno : EIO));
    return false;
}

namespace {

// The length of the UTF-8 sequence at `i`, or 0 when none starts there.
std::size_t utf8Length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return std::uint8_t(text[k]); };
    const std::uint8_t lead = byte(i);
    // Bytes 0x80 to 0xC1 start no sequence: they are continuation bytes or would begin an overlong
    // form. From 0xF5 on, the code point would pass U+10FFFF.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && byte(i + 1) < 0xA0) || (lead == 0xED && byte(i + 1) >= 0xA0) ||
        (lead == 0xF0 && byte(i + 1) < 0x90) || (lead == 0xF4 && byte(i + 1) >= 0x90))
        return 0;
    return length;
}

} // namespace

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8Length(text, i);
        if (length == 0) {
            json += "\\ufffd";
            ++i;
        } else if (c == '"' || c == '\\') {
            json += '\\';
            json += char(c);
            ++i;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            json += escaped;
            ++i;
        } else {
            json.append(text, i, length);
            i += length;
        }
    }
    return json + "\"";
}

std::string FileFault(const std::string& file) {
    try {
        // Rethrows the current exception to sort it by type; with none being handled this would
        // end the program.
        throw;
    } catch (const EFOpenError& e) {
        return file + ": " + StreamFailure("cannot open file", e, "not a regular file");
    } catch (const EReadError& e) {
        return file + ": " + StreamFailure("cannot read file", e, "it ends too early");
    } catch (const std::exception& e) {
        return file + ": " + e.what();
    }
}
