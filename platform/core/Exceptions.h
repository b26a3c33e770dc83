#pragma once
// The error hierarchy of the platform layer. Every error the program can meet
// once it runs is one of these, carrying the text that the error report shows.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};

// A picture that the bitmap cannot take.
class EInvalidGraphic : public Exception {
public:
    EInvalidGraphic() : Exception("Bitmap image is not valid") {}
};

// A file or stream error. The message is the platform's fixed text; the
// reason the system gave travels beside it for those who show it.
class EStreamError : public Exception {
public:
    explicit EStreamError(const std::string& message, int errorCode = 0)
        : Exception(message), ErrorCode(errorCode) {}
    // The errno of the failed call; 0 when there is none, such as a short
    // read at the end of a file or a file of a kind that is refused (not a
    // regular file).
    int ErrorCode;
};

class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& fileName, int errorCode = 0)
        : EStreamError("Cannot open file " + fileName, errorCode) {}
};

class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& fileName, int errorCode = 0)
        : EStreamError("Cannot create file " + fileName, errorCode) {}
};

class EReadError : public EStreamError {
public:
    explicit EReadError(int errorCode = 0) : EStreamError("Stream read error", errorCode) {}
};

class EWriteError : public EStreamError {
public:
    explicit EWriteError(int errorCode = 0) : EStreamError("Stream write error", errorCode) {}
};

// An operating-system error of a file operation that has no stream of its
// own, such as entering a folder; the text comes from InOutErrorText().
class EInOutError : public Exception {
public:
    EInOutError(int errorCode, const std::string& message)
        : Exception(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

// "File not found", "File access denied", ... for an errno value.
std::string InOutErrorText(int errnoValue);
