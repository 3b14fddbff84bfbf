// The program's process-wide objects.
#pragma once

#include <string>

#include "appcore/f_Logger.h"

// The one log writer of the process. The start-up (appcore/StartUp.h) creates it with CreateGlobalLogger
// before any window; it is freed when the program ends normally. Null until then.
extern TLogger* GlobalLogger;

// Creates GlobalLogger writing into Folder (ending with a delimiter; empty means "Keltrima/Log/" beside the
// executable), its lines made bytes by Encoding. Returns the log writer's error text when it cannot be
// created, else an empty text.
std::string CreateGlobalLogger(const std::string& Folder, TLogEncoding Encoding = {});

// Writes one line of the main window at level 0. A line that cannot be written is lost, with a word on the
// standard error stream, and the program goes on.
void WriteToGlobalLog(const std::string& Line);
