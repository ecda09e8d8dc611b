#pragma once
// The program's exit statuses, one table for the menu and every command.

namespace eprom {

inline constexpr int kStatusGood = 0;
// The part failed: a mismatch, not blank, a programming failure, needs erasing; or the
// printer was not on line.
inline constexpr int kStatusPartFailed = 1;
// The job was not done, or not all of it: bad usage, an input that could not be had, an
// output that could not be written (a full disk, a pipe whose reader has gone).
inline constexpr int kStatusNotDone = 2;
// The menu's key script (--keys) was used up before the menu was left.
inline constexpr int kStatusScriptUsedUp = 3;

// Ended by signal `signal`, after the clean-up.
constexpr int status_for_signal(int signal) { return 128 + signal; }

}  // namespace eprom
