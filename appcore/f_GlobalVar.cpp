/*
 * Holds the process's single log writer behind the raw pointer GlobalLogger, owned by a file-scope
 * object whose destruction clears the pointer at normal exit. CreateGlobalLogger must succeed
 * before WriteToGlobalLog has any effect; until then every line is dropped without a word.
 */
#include "appcore/f_GlobalVar.h"

#include "platform/Console.h"

#include <cstdio>
#include <exception>
#include <memory>

TLogger* GlobalLogger = nullptr;

namespace {

// Owns GlobalLogger; frees it at the program's normal end (static finalisation).
struct TGlobalLoggerOwner {
    std::unique_ptr<TLogger> Logger;
    TGlobalLoggerOwner() = default;
    // Clears the pointer before the member frees the logger, so a write during shutdown sees null
    // instead of a freed object.
    ~TGlobalLoggerOwner() { GlobalLogger = nullptr; }
    TGlobalLoggerOwner(const TGlobalLoggerOwner&) = delete;
    TGlobalLoggerOwner& operator=(const TGlobalLoggerOwner&) = delete;
};

TGlobalLoggerOwner GlobalLoggerOwner;

} // namespace

std::string CreateGlobalLogger(const std::string& Folder, TLogEncoding Encoding) {
    try {
        // When the constructor throws, the assignment never happens, so any earlier logger and
        // GlobalLogger stay as they were.
        GlobalLoggerOwner.Logger =
            std::make_unique<TLogger>(nullptr, Folder, std::string(), std::move(Encoding));
    } catch (const std::exception& Error) {
        return Error.what();
    }
    GlobalLogger = GlobalLoggerOwner.Logger.get();
    return std::string();
}

void WriteToGlobalLog(const std::string& Line) {
    if (GlobalLogger == nullptr) {
        return;
    }
    try {
        GlobalLogger->Write(Line, llInformation);
    } catch (const std::exception& Error) {
        platform::WriteText(stderr, std::string("Keltrima: ") + Error.what() + "\n");
    }
}
