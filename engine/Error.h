#pragma once

#include <string>

namespace Brassmoth {

// The only exceptions the system throws itself. Each carries one message;
// none derives from std::exception, so a handler for these never swallows a
// library's exception by accident.
class Error {
public:
    explicit Error(const std::string& message) : message(message) {}
    Error(const Error&) = default;
    virtual ~Error() = default;

    const std::string& GetMessage() const { return message; }

protected:
    std::string message;
};

// Thrown by the file layer and by every file-format reader; the text names the file.
class FileError : public Error {
public:
    explicit FileError(const std::string& message) : Error(message) {}
    FileError(const FileError&) = default;
};

// Thrown by MessageManager::Fatal and a few set-up failures; ends the game.
class FatalError : public Error {
public:
    explicit FatalError(const std::string& message) : Error(message) {}
    FatalError(const FatalError&) = default;
};

}  // namespace Brassmoth
