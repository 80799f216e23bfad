// Programs of the Windows build under Wine, on a test's X display. One Wine
// prefix serves a whole test run: the wine_prefix test makes it and the
// wine_prefix_removed test removes it; WINEPREFIX names it. Each program gets
// a wineserver of its own, ended with stop_wine(), so that the next one
// starts on its own test's display.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/x_session.h"

std::map<std::string, std::string> wine_environment();

// Starts `exe` (with `arguments`) under Wine on the session's display.
Process launch_under_wine(const XSession& session, const std::string& exe,
                          const std::vector<std::string>& arguments = {},
                          std::map<std::string, std::string> extra = {});

// Ends the prefix's wineserver and every Wine process with it, and waits
// until they are gone.
void stop_wine();

// Makes the prefix anew (wineboot), or removes it.
void make_wine_prefix();
void remove_wine_prefix();

// A setting in the Wine prefix's registry for one test, taken out again
// after it. Each program under Wine starts its own wineserver, which reads it.
class WineSetting {
  public:
    WineSetting(const std::string& key, const std::string& name, const std::string& type,
                const std::string& value);
    ~WineSetting();
    WineSetting(const WineSetting&) = delete;
    WineSetting& operator=(const WineSetting&) = delete;

  private:
    std::string key_, name_;
};
