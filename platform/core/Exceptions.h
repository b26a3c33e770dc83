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

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& fileName)
        : EStreamError("Cannot open file " + fileName) {}
};

class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& fileName)
        : EStreamError("Cannot create file " + fileName) {}
};

class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};

class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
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
