/*
 * Creates a unique temporary root with config and runtime folders and points the XDG variables at
 * them; the destructor deletes the whole tree.
 */
#include "support/scratch_dirs.h"

#include <cstdlib>
#include <string>

ScratchDirs::ScratchDirs() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tintora-test-XXXXXX").string();
    root = mkdtemp(pattern.data());
    config = root / "config";
    runtime = root / "runtime";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(runtime);
    // Owner-only (0700), as an XDG runtime folder must be.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

ScratchDirs::~ScratchDirs() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
