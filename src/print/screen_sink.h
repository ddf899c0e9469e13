// Print to screen: the bytes a printer would receive, shown teletype-style in the screen's
// upper 22 rows (the message line and the key line stay as they are), scrolling up as lines
// arrive. Only text reaches the screen: carriage return, line feed, backspace, tab and form
// feed move the cursor, printer escape sequences and every other control byte are dropped, so
// nothing a report sends can act on the terminal or disturb the screen.
#pragma once

#include <cstdint>
#include <span>

// Shows the bytes (a job's first byte starts on a cleared area at the top left).
void screen_sink_write(std::span<const std::uint8_t> bytes);
// True when the current job has shown something.
bool screen_sink_used();
// Ends the job: when something was shown, waits for Return so the user can read the last page.
void screen_sink_end();
// Forgets the job without waiting (tests).
void screen_sink_reset();
