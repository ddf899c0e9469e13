// Print to screen: the page viewer. The bytes a printer would receive are taken in as lines of
// text; only text is kept: carriage return, line feed, backspace and tab move the position, form
// feed ends a page, printer escape sequences and every other control byte are dropped, so
// nothing a report sends can act on the terminal. Configured line characters above 127 show as
// the rules they stand for.
//
// Each page is shown in the screen's upper 22 rows from its top, one screenful at a time, with
// its trailing blank rows left out. Return (or PgDn) shows the next screenful, PgUp the one
// before (back into earlier pages of the job), Left and Right move the view sideways by 40
// columns on a page wider than the screen, and Esc, F2 or Ctrl-C end the report. The last
// screenful of a page stays until the next page arrives or the job ends, and is then waited on:
// the last page of a report waits for Return.
#pragma once

#include <cstdint>
#include <span>

// Takes bytes of the current job (the job's first byte starts it).
void screen_sink_write(std::span<const std::uint8_t> bytes);
// Ends a page and shows it, waiting on every screenful of the job shown before it. False when
// the user ended the report (and for the rest of the job).
[[nodiscard]] bool screen_sink_page_end();
// True once the user ended the report; nothing more is shown in this job.
bool screen_sink_stopped();
// True when the current job has taken something.
bool screen_sink_used();
// Ends the job: shows what has not been shown and waits on the last screenful.
void screen_sink_end();
// Forgets the job without waiting (tests, shut-down).
void screen_sink_reset();
