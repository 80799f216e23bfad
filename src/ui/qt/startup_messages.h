// Until Qt has started, its messages are held back. Should Qt give up (it
// would abort, dump core and advise reinstalling), Tintora says instead in
// one line what is wrong and ends with start_failure_code (toolkit.h).
#pragma once

#include <string>

// `reason` is what to say should Qt give up; empty, Qt's own account of
// the cause is said.
void hold_startup_messages(const std::string& reason);
// Passes the held messages on as Qt would have shown them, and shows later
// ones as they come.
void release_startup_messages();

[[noreturn]] void fail_to_start(const std::string& reason);
