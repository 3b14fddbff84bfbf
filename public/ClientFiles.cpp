/*
 * Holds the client's small file helpers. TempFolder is computed once, during static
 * initialisation, from TEMP and TMPDIR. The size and write-time queries return 0 whenever the
 * attributes cannot be read, and GUIDs are drawn from std::random_device.
 */
#include "public/ClientFiles.h"

#include "platform/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

std::string MakeTempFolder(const char* Temp, const char* TmpDir) {
    std::string Folder = Temp && *Temp ? Temp : TmpDir && *TmpDir ? TmpDir : "/tmp";
    // Folder is never empty here, since a value is chosen only when non-empty, so back() is valid.
    // A delimiter is added only when one is missing.
    if (std::strchr(platform::PathDelimiters, Folder.back()) == nullptr) {
        Folder += platform::PathDelim;
    }
    return Folder;
}

std::string TempFolder = MakeTempFolder(std::getenv("TEMP"), std::getenv("TMPDIR"));

std::int64_t GetFileSize64(const std::string& FileName) {
    platform::TFileAttributeData Data;
    return platform::GetFileAttributesEx(FileName, Data) ? Data.Size : 0;
}

platform::TDateTime GetFileWriteTime(const std::string& FileName) {
    platform::TFileAttributeData Data;
    return platform::GetFileAttributesEx(FileName, Data) ? Data.LastWriteTime : 0;
}

bool IsFilePresent(const std::string& FileName) {
    return platform::PathExists(FileName);
}

std::string NewGUIDString() {
    std::random_device Device;
    std::uint8_t G[16];
    // Four 32-bit draws fill the 16 bytes, low byte of each draw first.
    for (int i = 0; i < 16; i += 4) {
        const std::uint32_t R = Device();
        for (int k = 0; k < 4; ++k) {
            G[i + k] = static_cast<std::uint8_t>(R >> (8 * k));
        }
    }
    G[6] = static_cast<std::uint8_t>((G[6] & 0x0F) | 0x40); // version 4
    G[8] = static_cast<std::uint8_t>((G[8] & 0x3F) | 0x80); // variant
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", G[0], G[1], G[2],
                  G[3], G[4], G[5], G[6], G[7], G[8], G[9], G[10], G[11], G[12], G[13], G[14], G[15]);
    return Buffer;
}
