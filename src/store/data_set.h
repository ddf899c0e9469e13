// The data set as a whole: the files of one data directory that belong together (indiv2.dat,
// marr2.dat, name2.dat, namadd2.dat, reptitl2.dat, notes2.dat, with the alphabetic index, the
// rollback journal qln.jnl and the lock file qln.lck beside them), opened once for the program.
//
// Opening takes the directory's lock, so one program writes the data at a time; when the lock
// cannot be taken for any reason but another program holding it (no lock file can be made, the
// file system refuses locks), and when the directory or a data file cannot be written, the set
// is opened read-only: browsing, searching and printing work, every change is refused with "The
// data files are read-only: changes cannot be saved." and no write is attempted on the data. A
// damaged file header found later (record_file.h) turns the set read-only the same way.
//
// A writable set is then made whole again: a rollback journal left by an interrupted change is
// played back (journal.h), and records that an interrupted add screen left reserved (a
// placeholder with the deletion mark that is on no free chain) are put back on their file's
// free chain, under the journal like any change.
#pragma once

#include <string>
#include <string_view>

#include "store/record_file.h"

inline constexpr std::string_view kLockFileName = "qln.lck";

enum class DataSetOpen {
  kOpen,          // writable and whole
  kReadOnly,      // opened for reading only (the message has been shown)
  kRefused,       // must not be used: another program holds it, or its journal cannot be played
                  // back (the message has been shown and waited for)
  kRefusedShown,  // must not be used: an interrupted change cannot be undone on a set that
                  // cannot be written (kJournalReadOnlyText is on the message line, the caller
                  // waits)
};
inline constexpr const char* kJournalReadOnlyText =
    "\aAn interrupted change cannot be undone: the data files are read-only.";

// Opens the data set of the current data directory (u_data_dir). The data files are closed
// afterwards.
[[nodiscard]] DataSetOpen data_set_open();
// Releases the lock; the read-only state ends.
void data_set_close();

// True when `name` (a last path component, any letter case) is a file of a data set: its data
// files, the alphabetic index, the journal or the lock file.
bool data_set_file(std::string_view name);

// Whether every change is refused.
bool data_set_read_only();
void data_set_set_read_only(bool on);
// The refusal of a change to a read-only set: shows the message.
void data_set_refuse_change();
inline constexpr const char* kReadOnlyText =
    "The data files are read-only: changes cannot be saved.";

// Puts every reserved record of indiv2.dat and marr2.dat that is on no free chain back on its
// chain. Returns the number of records reclaimed, or -1 after a failure that has been shown.
int data_set_reclaim_reservations();

// True when the host path `path` is a file of the data set in `data_dir` (a prefix as upath
// takes it): one of its files, the journal or the lock file, in any letter case, reached by any
// path or link, or a device.
bool data_set_owns_path(const std::string& path, std::string_view data_dir);
