// The small file pieces of the download client: the temporary folder and the GUID text that names a
// temporary file in it, and three queries of a file by name. Only TempFolder keeps state.
#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <string>

// The temporary folder with a trailing "/": TEMP, else TMPDIR, else /tmp; read once at start.
extern std::string TempFolder;
// How TempFolder is made from the two environment values (either may be null).
std::string MakeTempFolder(const char* Temp, const char* TmpDir);

// The 64-bit size of a file (a folder: its own reported size); 0 when it cannot be queried.
std::int64_t GetFileSize64(const std::string& FileName);
// The last-write time of a file in UTC; 0 when it cannot be queried.
platform::TDateTime GetFileWriteTime(const std::string& FileName);
// True for an existing file or folder.
bool IsFilePresent(const std::string& FileName);
// A new random GUID in registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case digits.
std::string NewGUIDString();
