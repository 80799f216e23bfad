// Counts the requests of one kind that an X server receives from its
// clients, through the RECORD extension: what a program asked of the server,
// as the server saw it, with no change to the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include <xcb/xcb.h>

class RequestCounter {
  public:
    // Counts core requests with `opcode` from every client but the one
    // whose resources start at `ignored_base` (the test's own connection).
    RequestCounter(const std::string& display, std::uint8_t opcode, std::uint32_t ignored_base);
    ~RequestCounter();
    RequestCounter(const RequestCounter&) = delete;
    RequestCounter& operator=(const RequestCounter&) = delete;

    // Whether the server records at all.
    bool recording() const { return recording_; }
    int count() const { return count_; }
    // Requests seen since the last call.
    int take() { return count_.exchange(0); }

  private:
    void read_records();

    xcb_connection_t* control_ = nullptr;
    xcb_connection_t* data_ = nullptr;
    std::uint32_t context_ = 0;
    std::uint32_t ignored_base_;
    bool recording_ = false;
    std::atomic<int> count_{0};
    std::thread reader_;
};

// The core opcode of GetImage: how every X11 screen read reaches the server.
inline constexpr std::uint8_t get_image_opcode = 73;
