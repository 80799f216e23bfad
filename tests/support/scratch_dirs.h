// Private XDG configuration and runtime folders for the life of a test
// process; removed again at the end.
#pragma once

#include <filesystem>

class ScratchDirs {
  public:
    ScratchDirs();
    ~ScratchDirs();
    ScratchDirs(const ScratchDirs&) = delete;
    ScratchDirs& operator=(const ScratchDirs&) = delete;

    std::filesystem::path root;
    std::filesystem::path config;
    std::filesystem::path runtime;
};
