/*
 * Counts the core requests of one opcode that reach an X server, using the RECORD extension over
 * two connections. The control connection creates the context. The data connection then enables it
 * and blocks, and the server streams each record back as a reply. A reader thread walks every
 * record from a client and adds the number of requests in it to an atomic counter. The destructor
 * disables the context from the control connection, which ends the stream, then joins the thread
 * and frees the context. If either connection, the extension or the context fails, the constructor
 * returns with recording_ false and the destructor only disconnects.
 */
#include "support/x_record.h"

#include <cstdlib>

#include <xcb/record.h>

namespace {

// The number of requests in an intercepted stretch of a client's protocol:
// each gives its own length in words (0 where BIG-REQUESTS puts a 32-bit
// length after the header).
int requests_in(const std::uint8_t* data, int length) {
    // Example: a 20-byte stretch holding a request of length 2 (8 bytes) then one of length 3 (12
    // bytes) counts 2.
    int count = 0;
    for (int at = 0; at + 4 <= length;) {
        std::uint32_t words = data[at + 2] | (data[at + 3] << 8);
        // A zero short length means the 32-bit length follows the header; if those four bytes are
        // not in the stretch, the length stays 0 and counting stops.
        if (words == 0 && at + 8 <= length) {
            words = data[at + 4] | (data[at + 5] << 8) | (data[at + 6] << 16) |
                    (std::uint32_t(data[at + 7]) << 24);
        }
        // A zero length cannot advance the walk, so it ends here rather than looping forever.
        if (words == 0) break;
        ++count;
        at += static_cast<int>(words * 4);
    }
    return count;
}

}  // namespace

RequestCounter::RequestCounter(const std::string& display, std::uint8_t opcode,
                               std::uint32_t ignored_base)
    : ignored_base_(ignored_base) {
    control_ = xcb_connect(display.c_str(), nullptr);
    data_ = xcb_connect(display.c_str(), nullptr);
    // On any connection error recording_ stays false, so the destructor skips the context and only
    // disconnects.
    if (xcb_connection_has_error(control_) || xcb_connection_has_error(data_)) return;
    const xcb_query_extension_reply_t* record = xcb_get_extension_data(control_, &xcb_record_id);
    if (!record || !record->present) return;
    context_ = xcb_generate_id(control_);
    // Zero-initialised, so the range selects nothing but the one core opcode: no replies, events,
    // errors or extension requests.
    xcb_record_range_t range{};
    range.core_requests = {opcode, opcode};
    const xcb_record_client_spec_t everyone = XCB_RECORD_CS_ALL_CLIENTS;
    xcb_generic_error_t* error = xcb_request_check(
        control_,
        xcb_record_create_context_checked(control_, context_, 0, 1, 1, &everyone, &range));
    if (error) {
        std::free(error);
        return;
    }
    // The data connection blocks in this request: its replies are the
    // records, until the context is disabled from the control connection.
    const xcb_record_enable_context_cookie_t cookie = xcb_record_enable_context(data_, context_);
    xcb_flush(data_);
    recording_ = true;
    // The thread reads only data_, and the constructor uses only control_ from here on, so the two
    // connections are never used from two threads at once.
    reader_ = std::thread([this, cookie] {
        while (xcb_record_enable_context_reply_t* reply =
                   xcb_record_enable_context_reply(data_, cookie, nullptr)) {
            const bool from_client = reply->category == 1;  // XRecordFromClient
            const bool end = reply->category == 5;          // XRecordEndOfData
            // Lengths are read low byte first, so only records from clients in the server's own
            // byte order are decoded; records of the ignored client are skipped.
            if (from_client && reply->client_swapped == 0 && reply->xid_base != ignored_base_) {
                count_ += requests_in(xcb_record_enable_context_data(reply),
                                      xcb_record_enable_context_data_length(reply));
            }
            std::free(reply);
            // The end-of-data record comes after the disable sent by the destructor; a null reply
            // (a broken connection) also ends the loop.
            if (end) break;
        }
    });
}

RequestCounter::~RequestCounter() {
    if (recording_) {
        xcb_record_disable_context(control_, context_);
        xcb_flush(control_);
        // The join must come before data_ is disconnected, because the thread is still reading
        // from it until end of data arrives.
        reader_.join();
        xcb_record_free_context(control_, context_);
        xcb_flush(control_);
    }
    xcb_disconnect(data_);
    xcb_disconnect(control_);
}
