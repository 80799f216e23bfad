// The Windows packages as users get them: the zip holds tintora.exe, which
// needs no DLL of its own, and the licence; the installer, run silently under
// Wine, puts Tintora into Program Files with a Start-menu shortcut, an
// uninstaller and an entry among the installed programs; the installed
// program starts and ends with code 0; the silent uninstall leaves nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/tintora_driver.h"
#include "support/wine.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WindowsPackage : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = session_.environment().at("HOME") + "/packages";
        fs::create_directories(scratch_);
        const std::string made = command_output("cd '" + scratch_ +
                                                "' && cpack --config '" TINTORA_WINDOWS_BUILD
                                                "/CPackConfig.cmake' -B '" +
                                                scratch_ + "' 2>&1");
        for (const auto& entry : fs::directory_iterator(scratch_)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".exe")) installer_ = entry.path().string();
            if (name.ends_with(".zip")) zip_ = entry.path().string();
        }
        ASSERT_FALSE(installer_.empty()) << made;
        ASSERT_FALSE(zip_.empty()) << made;
    }

    // A Wine tool under the test's display; its exit code.
    std::optional<int> wine(const std::vector<std::string>& arguments) {
        Process tool =
            launch_under_wine(session_, arguments[0], {arguments.begin() + 1, arguments.end()});
        return tool.wait(3min);
    }

    std::string drive_c() const { return wine_environment().at("WINEPREFIX") + "/drive_c"; }

    bool listed_as_installed() {
        std::string line;
        for (const auto& [key, value] : wine_environment())
            line += key + "='" + value + "' ";
        const std::string answer = command_output(
            line +
            "wine reg query "
            "'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tintora' "
            "/v DisplayName 2>/dev/null");
        return answer.find("Tintora") != std::string::npos;
    }

    XSession session_;
    std::string scratch_, installer_, zip_;
};

TEST_F(WindowsPackage, TheZipHoldsTheProgramAndTheLicence) {
    const std::string listing = command_output("unzip -Z1 '" + zip_ + "' | sort");
    EXPECT_EQ(listing, "LICENSE.txt\ntintora.exe\n");
    command_output("cd '" + scratch_ + "' && unzip -o -q '" + zip_ + "'");
    // Only DLLs that every Windows has; the common dialogs' comes when the
    // color dialog first opens.
    const std::string imports =
        command_output("x86_64-w64-mingw32-objdump -p '" + scratch_ +
                       "/tintora.exe' | sed -n 's/.*DLL Name: //p' | tr A-Z a-z | sort");
    EXPECT_EQ(imports, "comctl32.dll\ngdi32.dll\nkernel32.dll\nmsvcrt.dll\nuser32.dll\n");
}

TEST_F(WindowsPackage, InstallsStartsAndUninstallsSilently) {
    ASSERT_EQ(wine({installer_, "/S"}), 0);
    const fs::path installed = drive_c() + "/Program Files/Tintora";
    EXPECT_TRUE(fs::exists(installed / "tintora.exe"));
    EXPECT_TRUE(fs::exists(installed / "Uninstall.exe"));
    EXPECT_TRUE(fs::exists(installed / "LICENSE.txt"));
    const fs::path menu = drive_c() + "/ProgramData/Microsoft/Windows/Start Menu/Programs/Tintora";
    EXPECT_TRUE(fs::exists(menu / "Tintora.lnk"));
    EXPECT_TRUE(fs::exists(menu / "Pick a Color.lnk"));
    EXPECT_TRUE(listed_as_installed());

    {
        const Program program{"windows", (installed / "tintora.exe").string(), true, "Color"};
        Tintora app(session_, program);
        EXPECT_EQ(app.copy_field(spot::red_field), "0");
        EXPECT_EQ(app.close_by_window_manager(), 0);
    }

    // The uninstaller hands over to a copy of itself and returns at once.
    ASSERT_EQ(wine({(installed / "Uninstall.exe").string(), "/S"}), 0);
    EXPECT_TRUE(waited_for(
        "the installed files to go", [&] { return !fs::exists(installed); }, 120s));
    EXPECT_TRUE(waited_for(
        "the Start-menu shortcut to go", [&] { return !fs::exists(menu); }, 60s));
    EXPECT_TRUE(waited_for(
        "the entry among the installed programs to go", [&] { return !listed_as_installed(); },
        60s));
}

}  // namespace
