// fuzz - fuzz targets
// FuzzFiles: the scratch folder and file reads the targets that work on files share.
#pragma once

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

// A fresh folder under /tmp, made once per process ("/tmp" when that fails).
inline std::string FuzzScratchFolder(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
    return mkdtemp(&pattern[0]) != nullptr ? pattern : std::string("/tmp");
}

inline std::string FuzzReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
