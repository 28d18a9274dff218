#pragma once
// The instant-messaging library's log. Every line goes to the console at once and,
// on the library's serial logging queue, to Documents/application-0.log with the
// local time to the millisecond. The first line of a run shifts the logs of earlier
// runs (application-0 … 29 become 1 … 30, the oldest is dropped); a run that logs
// nothing touches no file. A run's file that reaches 1 MiB is renamed
// application-0.log.1 (replacing an earlier one) and begun again, so no run keeps more
// than about 2 MiB. Lines reach the file in batches, a tenth of a second after the
// first of each, and at the process's exit. Callable from any thread; callers never
// wait for the file.
//
// Lines carry kinds, ids and sizes, never message texts, payload bytes, passwords,
// digests, session ids or device tokens.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace hl::im {

// printf-style formatting (texts as %s).
void QuvLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An already formatted line.
void QuvLogLine(std::string message);

// MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
std::string QuvMD5Hex(std::string_view text);

// The time-stamp prefix of a line written at `when` (local time): "%Y-%m-%d %H:%M",
// then ":%2d.%.3d " from the seconds and milliseconds of that one reading.
std::string QuvLogPrefix(std::chrono::system_clock::time_point when);

namespace quvlog_testing {
// Waits until every line queued so far is in the file.
void flush();
// Closes the current file, so that the next line starts a new run (rotation).
void startNewRun();
// The size at which a run's file is set aside (0: the real 1 MiB).
void setMaxFileBytes(std::size_t bytes);
}  // namespace quvlog_testing

}  // namespace hl::im
