// The daily log's bytes on Windows: the program's lines in code page 936 (GBK), as the Chinese Windows it
// is made for reads them. A character that code page lacks becomes "?".
#pragma once

#include <string>

// A UTF-8 text in code page 936 (WideCharToMultiByte).
std::string ToCodePage936(const std::string& Utf8);
