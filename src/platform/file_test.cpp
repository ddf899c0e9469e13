/*
 * Exercises the file layer on real files in a temporary directory, from DOS-style names through
 * transfers and read-ahead to injected faults, device prompts and the directory lock. Names pass
 * through file_path first, and its result goes to open, create or unlink. The layer keeps
 * process-wide state (fault rules, device handler, device writer, held lock), which the FileTest
 * fixture resets after each of its tests. The plain TEST cases cover name mapping, name comparison
 * and error texts and create no files.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/device_error.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

// The span points into the string and copies nothing, so the characters must outlive the call that
// gets it.
std::span<const std::uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_make_temp_dir() + "/";
    file_faults_clear();
  }
  void TearDown() override {
    file_faults_clear();
    device_error_set_handler(nullptr);
    file_set_device_writer(nullptr);
    file_unlock_directory();
    fs::remove_all(dir_);
  }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement.
  // Opening it truncates an existing file of that name, which the read-ahead test uses to replace
  // content in place.
  void make_file(const std::string& name, std::string_view content) {
    std::ofstream(dir_ + name, std::ios::binary) << content;
  }
  // Directory iteration has no defined order, so the names are sorted before they are compared
  // with a fixed list.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
};

// A prefix applies only to a relative name, and a drive letter in either the name or the prefix is
// replaced through its QLN_DRIVE_ variable. NUL is redirected to /dev/null but stays a kDisk name.
TEST(FilePath, NamesMapOntoHostPaths) {
  // One mapping lacks the final slash and the other has it: the rows for A: and C: show that
  // exactly one slash ends up before the rest of the path.
  setenv("QLN_DRIVE_A", "/mnt/floppy", 1);
  setenv("QLN_DRIVE_C", "/home/me/c/", 1);
  unsetenv("QLN_DRIVE_B");
  struct Case {
    const char* name;
    const char* prefix;
    const char* path;
    int error;
  };
  const Case cases[] = {
      {"indiv2.dat", "/data/", "/data/indiv2.dat", 0},
      {"indiv2.dat", "/data", "/data/indiv2.dat", 0},  // the prefix gets its '/'
      {"indiv2.dat", "", "indiv2.dat", 0},             // empty prefix: current directory
      {"SUB\\X.DAT", "/data/", "/data/SUB/X.DAT", 0},
      {"\\TMP\\X.DAT", "/data/", "/TMP/X.DAT", 0},  // a leading backslash is not prefixed
      {"/tmp/x.dat", "/data/", "/tmp/x.dat", 0},
      {"A:\\DATA\\INDIV2.DAT", "/data/", "/mnt/floppy/DATA/INDIV2.DAT", 0},
      {"a:INDIV2.DAT", "/data/", "/mnt/floppy/INDIV2.DAT", 0},
      {"indiv2.dat", "C:\\QLN\\", "/home/me/c/QLN/indiv2.dat", 0},
      {"B:\\INDIV2.DAT", "/data/", "B:/INDIV2.DAT", ENOENT},  // a drive without mapping
      {"NUL", "/data/", "/dev/null", 0},
      {"c:\\nul", "/data/", "/dev/null", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " under " + c.prefix);
    FileName f = file_path(c.name, c.prefix);
    EXPECT_EQ(f.path, c.path);
    EXPECT_EQ(f.error, c.error);
    EXPECT_EQ(f.device, FileDevice::kDisk);
  }
}

// A device is recognised in either letter case and behind a drive, and its path is the bare
// upper-case name. PRN shares unit 1 with LPT1. Near misses stay files: LPT4 is past the three
// printer units, prn.txt has an extension and CONFIG merely starts with CON.
TEST(FilePath, DeviceNames) {
  struct Case {
    const char* name;
    FileDevice device;
    int unit;
    const char* path;
  };
  const Case cases[] = {
      {"PRN", FileDevice::kPrinter, 1, "PRN"},
      {"prn:", FileDevice::kPrinter, 1, "PRN"},
      {"LPT1", FileDevice::kPrinter, 1, "LPT1"},
      {"lpt3", FileDevice::kPrinter, 3, "LPT3"},
      {"CON", FileDevice::kConsole, 0, "CON"},
      {"A:\\PRN", FileDevice::kPrinter, 1, "PRN"},
      {"LPT4", FileDevice::kDisk, 0, "/d/LPT4"},
      {"prn.txt", FileDevice::kDisk, 0, "/d/prn.txt"},
      {"CONFIG", FileDevice::kDisk, 0, "/d/CONFIG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileName f = file_path(c.name, "/d/");
    EXPECT_EQ(f.device, c.device);
    EXPECT_EQ(f.unit, c.unit);
    EXPECT_EQ(f.path, c.path);
  }
}

TEST(FileNameEqual, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(file_name_equal("INDIV2.DAT", "indiv2.dat"));
  EXPECT_TRUE(file_name_equal("MiXeD", "mIxEd"));
  EXPECT_FALSE(file_name_equal("indiv2.dat", "indiv3.dat"));
  EXPECT_FALSE(file_name_equal("abc", "abcd"));
  // Bytes outside a-z/A-Z are compared as they are: '@' (0x40) and '`' (0x60) are not letters.
  EXPECT_FALSE(file_name_equal("@", "`"));
  // The second bytes, 0x89 and 0xA9, differ only in bit 0x20, as '@' and '`' do, so a fold that
  // just set that bit would wrongly match them.
  EXPECT_FALSE(file_name_equal("\xC3\x89", "\xC3\xA9"));  // É and é stay different
}

// Open, create and unlink all settle on an existing file that differs only in letter case.
// Otherwise create would put indiv2.dat beside INDIV2.DAT and leave two data files.
TEST_F(FileTest, OpenFindsACaseVariantAndCreateReusesIt) {
  make_file("INDIV2.DAT", "from a DOS disk");
  HostFile f;
  ASSERT_EQ(file_open(file_path("indiv2.dat", dir_), FileAccess::kRead, &f), 0);
  EXPECT_EQ(f.path, dir_ + "INDIV2.DAT");
  std::vector<std::uint8_t> buf(64);
  int err = -1;
  EXPECT_EQ(file_read(f, buf, &err), 15);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(file_close(f), 0);

  HostFile c;
  ASSERT_EQ(file_create(file_path("indiv2.dat", dir_), &c), 0);
  EXPECT_EQ(c.path, dir_ + "INDIV2.DAT");
  EXPECT_EQ(file_close(c), 0);
  EXPECT_EQ(listing(), std::vector<std::string>{"INDIV2.DAT"});
  EXPECT_EQ(fs::file_size(dir_ + "INDIV2.DAT"), 0u);  // truncated

  EXPECT_EQ(file_unlink(file_path("Indiv2.Dat", dir_)), 0);
  EXPECT_TRUE(listing().empty());
}

// The search for a variant may only step in when the exact name is absent, or the choice between
// the two files would depend on directory order.
TEST_F(FileTest, ExactNameWinsOverVariants) {
  make_file("marr2.dat", "exact");
  make_file("MARR2.DAT", "variant");
  HostFile f;
  ASSERT_EQ(file_open(file_path("marr2.dat", dir_), FileAccess::kRead, &f), 0);
  EXPECT_EQ(f.path, dir_ + "marr2.dat");
}

TEST_F(FileTest, MissingIsDecidedByErrno) {
  make_file("plain", "x");
  HostFile f;
  int err = file_open(file_path("absent.dat", dir_), FileAccess::kRead, &f);
  EXPECT_EQ(err, ENOENT);
  EXPECT_TRUE(file_missing_error(err));
  err = file_open(file_path("plain/below.dat", dir_), FileAccess::kRead, &f);
  EXPECT_EQ(err, ENOTDIR);
  EXPECT_TRUE(file_missing_error(err));
  // POSIX open refuses a directory with EISDIR when write access is asked for, while a read-only
  // open succeeds.
  err = file_open(file_path("", dir_), FileAccess::kReadWrite, &f);  // the directory itself
  EXPECT_EQ(err, EISDIR);
  EXPECT_FALSE(file_missing_error(err));
  EXPECT_FALSE(f.is_open());
}

TEST_F(FileTest, CreatedFilesArePrivateAndNotInherited) {
  HostFile f;
  ASSERT_EQ(file_create(file_path("new.dat", dir_), &f), 0);
  struct stat st;
  ASSERT_EQ(::stat((dir_ + "new.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(::fcntl(f.fd, F_GETFD) & FD_CLOEXEC, 0);
}

// Follows the offset kept in the handle. Writing "ab" at 3 leaves 012ab56789 and offset 5, moving
// by -4 gives 1, and 9 bytes remain from there. The third argument of file_seek is the origin: 0
// start, 1 current offset, 2 end. A seek to 10 - 11 = -1 is refused.
TEST_F(FileTest, TransfersUseTheTrackedOffset) {
  HostFile f;
  ASSERT_EQ(file_create(file_path("t.dat", dir_), &f), 0);
  int err = 0;
  EXPECT_EQ(file_write(f, as_bytes("0123456789"), &err), 10);
  EXPECT_EQ(f.offset, 10);
  EXPECT_EQ(file_seek(f, 3, 0, &err), 3);
  EXPECT_EQ(file_write(f, as_bytes("ab"), &err), 2);
  EXPECT_EQ(file_seek(f, -4, 1, &err), 1);
  std::vector<std::uint8_t> buf(20);
  EXPECT_EQ(file_read(f, buf, &err), 9);  // short at the end, no error
  EXPECT_EQ(err, 0);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 9), "12ab56789");
  EXPECT_EQ(file_seek(f, -2, 2, &err), 8);
  EXPECT_EQ(file_seek(f, -11, 2, &err), -1);
  EXPECT_EQ(err, EINVAL);
  std::int64_t size = 0;
  EXPECT_EQ(file_size(f, &size), 0);
  EXPECT_EQ(size, 10);
}

TEST_F(FileTest, ReadAheadNeverReturnsBytesOlderThanTheLastWrite) {
  make_file("scan.dat", std::string(1000, 'a'));
  HostFile reader, writer;
  ASSERT_EQ(file_open(file_path("scan.dat", dir_), FileAccess::kRead, &reader), 0);
  ASSERT_EQ(file_open(file_path("scan.dat", dir_), FileAccess::kReadWrite, &writer), 0);
  std::vector<std::uint8_t> buf(10);
  int err = 0;
  auto read_at = [&](std::int64_t at) {
    EXPECT_EQ(file_seek(reader, at, 0, &err), at);
    EXPECT_EQ(file_read(reader, buf, &err), 10);
    return std::string(buf.begin(), buf.end());
  };
  // Reading in sequence up to 100 gives read-ahead the chance to fetch further, so the bytes at
  // 100 may already be buffered when the writer changes them.
  for (std::int64_t at = 0; at < 100; at += 10) EXPECT_EQ(read_at(at), std::string(10, 'a'));
  writer.offset = 100;
  ASSERT_EQ(file_write(writer, as_bytes("bbbbbbbbbb"), &err), 10);
  EXPECT_EQ(read_at(100), "bbbbbbbbbb");  // through another handle
  EXPECT_EQ(read_at(110), std::string(10, 'a'));
  reader.offset = 995;
  EXPECT_EQ(file_read(reader, buf, &err), 5);  // short at the end as before
  // A change made behind every handle (by a child program) is seen once the blocks are dropped.
  EXPECT_EQ(read_at(200), std::string(10, 'a'));
  make_file("scan.dat", std::string(1000, 'c'));
  file_discard_read_ahead();
  // Position 210 follows directly on the read at 200, whose block may still have held the old 'a'
  // bytes without the discard.
  EXPECT_EQ(read_at(210), std::string(10, 'c'));
}

TEST(FileErrorText, EnglishAndAtMost39Characters) {
  EXPECT_EQ(file_error_text(ENOENT), "No such file or directory");
  EXPECT_EQ(file_error_text(ENOSPC), "No space left on device");
  // "Cannot send after transport endpoint shutdown" is longer than the message field.
  EXPECT_EQ(file_error_text(ESHUTDOWN), "Cannot send after transport endpoint sh");
  EXPECT_EQ(file_error_text(ESHUTDOWN).size(), 39u);
  EXPECT_FALSE(file_error_text(100000).empty());
}

TEST_F(FileTest, FreeSpaceIsSixtyFourBit) {
  std::uint64_t bytes = 0;
  EXPECT_EQ(file_free_space(dir_, &bytes), 0);
  EXPECT_GT(bytes, 0u);
  EXPECT_EQ(file_free_space(dir_ + "absent/", &bytes), ENOENT);
}

// Runs `body` in a child process and returns its exit status.
template <typename Body>
int in_child(Body body) {
  // The child leaves through _exit, which skips exit handlers and does not flush stdio buffers
  // inherited from the parent, so test output is not repeated. Only the low 8 bits of the result
  // survive as exit status, so -1 below cannot be mistaken for one.
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lock belongs to the process: asking again for the held directory succeeds, and taking
// another gives up the first. A refusal can therefore only be seen from a second process, which
// in_child provides.
TEST_F(FileTest, SecondProgramOnTheSameDataIsRefused) {
  std::string other = dir_ + "other/";
  fs::create_directory(other);
  ASSERT_EQ(file_lock_directory(dir_), DirLock::kLocked);
  EXPECT_EQ(file_lock_directory(dir_), DirLock::kLocked);  // held already
  // A child stands for a second program: it drops what it inherited (a second program holds
  // nothing) and tries the lock itself.
  auto child_lock = [](std::string d) {
    return in_child([&] {
      file_unlock_directory();
      return static_cast<int>(file_lock_directory(d));
    });
  };
  EXPECT_EQ(child_lock(dir_), static_cast<int>(DirLock::kBusy));
  EXPECT_EQ(child_lock(dir_ + "."), static_cast<int>(DirLock::kBusy));  // same directory
  EXPECT_EQ(child_lock(other), static_cast<int>(DirLock::kLocked));
  // Moving to another directory frees the first.
  ASSERT_EQ(file_lock_directory(other), DirLock::kLocked);
  EXPECT_EQ(child_lock(dir_), static_cast<int>(DirLock::kLocked));
  EXPECT_EQ(child_lock(other), static_cast<int>(DirLock::kBusy));
  file_unlock_directory();
  EXPECT_EQ(child_lock(other), static_cast<int>(DirLock::kLocked));
  EXPECT_EQ(file_lock_directory(dir_ + "absent/"), DirLock::kUnavailable);
  std::string text = file_lock_busy_text(dir_);
  EXPECT_NE(text.find("Another QLN is using the data in "), std::string::npos);
  EXPECT_NE(text.find(fs::canonical(dir_).string()), std::string::npos);
  // A long directory keeps its end, so the line and its "Press <Return>" fit 80 columns.
  const std::string deep = dir_ + std::string(60, 'd') + "/";
  fs::create_directories(deep);
  text = file_lock_busy_text(deep);
  // The 15 are a space and the 14 characters of "Press <Return>", which leaves 65 for the text
  // itself.
  EXPECT_LE(text.size() + 15, 80u);
  EXPECT_EQ(text.substr(text.size() - 12), std::string(11, 'd') + ".");
}

// A rule gives the file name in any letter case, the kind of operation and which occurrence fails.
// With 2 the first write passes, the second fails, and the third passes because the rule is spent.
TEST_F(FileTest, InjectedFaultHitsTheNthOperationOnce) {
  HostFile f;
  ASSERT_EQ(file_create(file_path("indiv2.dat", dir_), &f), 0);
  file_fault_inject("INDIV2.DAT", FileOp::kWrite, 2, ENOSPC);
  int err = 0;
  EXPECT_EQ(file_write(f, as_bytes("one"), &err), 3);
  EXPECT_EQ(file_write(f, as_bytes("two"), &err), -1);
  EXPECT_EQ(err, ENOSPC);
  // A failed write must not move the offset, so "three" lands right after "one".
  EXPECT_EQ(f.offset, 3);
  EXPECT_EQ(file_write(f, as_bytes("three"), &err), 5);
  EXPECT_EQ(err, 0);
}

// A rule is name:operation:count:errno, and commas separate rules. The rejected lists cover a
// count of 0, an unknown operation, an unknown errno name, an empty file name, a missing part and
// a broken second entry.
TEST_F(FileTest, FaultSpecsParse) {
  make_file("marr2.dat", "x");
  ASSERT_TRUE(file_faults_parse("indiv2.dat:write:3:EIO,marr2.dat:open:1:ENOSPC"));
  HostFile f;
  EXPECT_EQ(file_open(file_path("marr2.dat", dir_), FileAccess::kRead, &f), ENOSPC);
  EXPECT_EQ(file_open(file_path("marr2.dat", dir_), FileAccess::kRead, &f), 0);
  ASSERT_TRUE(file_faults_parse("marr2.dat:read:1:5"));  // errno by number (EIO)
  std::vector<std::uint8_t> buf(1);
  int err = 0;
  EXPECT_EQ(file_read(f, buf, &err), -1);
  EXPECT_EQ(err, EIO);
  for (const char* bad : {"x.dat:write:0:EIO", "x.dat:flush:1:EIO", "x.dat:write:1:ENOPE",
                          ":write:1:EIO", "x.dat:write:EIO", "ok.dat:read:1:EIO,broken"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(file_faults_parse(bad));
  }
  // A malformed rule list adds nothing, not even its good entries.
  make_file("ok.dat", "x");
  HostFile ok;
  EXPECT_EQ(file_open(file_path("ok.dat", dir_), FileAccess::kRead, &ok), 0);
  // The last rejected list began with a valid read fault for ok.dat; had it been kept, this read
  // would fail with EIO.
  EXPECT_EQ(file_read(ok, buf, &err), 1);
}

int g_device_calls = 0;
DeviceError g_last_device_error;

// Answers Retry on the first call and Fail from the second on. The count runs across operations,
// so the test resets it first, and its later read fault meets Fail at once.
DeviceAnswer retry_once(const DeviceError& e) {
  g_last_device_error = e;
  return ++g_device_calls == 1 ? DeviceAnswer::kRetry : DeviceAnswer::kFail;
}

TEST_F(FileTest, DeviceErrorsGoToThePromptAndRetryReissues) {
  g_device_calls = 0;
  device_error_set_handler(&retry_once);
  HostFile f;
  ASSERT_EQ(file_create(file_path("indiv2.dat", dir_), &f), 0);
  file_fault_inject("indiv2.dat", FileOp::kWrite, 1, EIO);
  int err = 0;
  EXPECT_EQ(file_write(f, as_bytes("abc"), &err), 3);  // failed once, retried, written
  EXPECT_EQ(err, 0);
  EXPECT_EQ(g_device_calls, 1);
  EXPECT_EQ(g_last_device_error.err, EIO);
  EXPECT_TRUE(g_last_device_error.write);
  EXPECT_TRUE(g_last_device_error.disk);
  EXPECT_EQ(g_last_device_error.where + "/", dir_);

  // The prompt answering Fail: the call fails with the error.
  file_fault_inject("indiv2.dat", FileOp::kRead, 1, EROFS);
  std::vector<std::uint8_t> buf(3);
  EXPECT_EQ(file_read(f, buf, &err), -1);
  EXPECT_EQ(err, EROFS);
  EXPECT_EQ(g_device_calls, 2);

  // A full disk is an ordinary short write, never a device prompt.
  file_fault_inject("indiv2.dat", FileOp::kWrite, 1, ENOSPC);
  EXPECT_EQ(file_write(f, as_bytes("abc"), &err), -1);
  EXPECT_EQ(err, ENOSPC);
  EXPECT_EQ(g_device_calls, 2);
}

std::string g_printed;
// Records device, unit and data and reports every byte as taken. In "2:2:page" the first 2 is the
// numeric value of kPrinter, so renumbering FileDevice changes the expected text.
std::int64_t collect_print(FileDevice device, int unit, std::span<const std::uint8_t> data, int*) {
  g_printed += std::to_string(static_cast<int>(device)) + ":" + std::to_string(unit) + ":" +
               std::string(data.begin(), data.end());
  return static_cast<std::int64_t>(data.size());
}

TEST_F(FileTest, DevicesRouteTheirOutput) {
  HostFile nul;
  ASSERT_EQ(file_open(file_path("NUL", dir_), FileAccess::kWrite, &nul), 0);
  int err = 0;
  EXPECT_EQ(file_write(nul, as_bytes("gone"), &err), 4);

  HostFile prn;
  // Opening a printer succeeds with no writer installed, and the lack shows as ENXIO at the write.
  // A handle opened earlier works as soon as a writer is set.
  ASSERT_EQ(file_open(file_path("LPT2", dir_), FileAccess::kWrite, &prn), 0);
  EXPECT_TRUE(prn.is_open());
  EXPECT_EQ(prn.device, FileDevice::kPrinter);
  EXPECT_EQ(file_write(prn, as_bytes("page"), &err), -1);  // nothing routes printers yet
  EXPECT_EQ(err, ENXIO);
  g_printed.clear();
  file_set_device_writer(&collect_print);
  EXPECT_EQ(file_write(prn, as_bytes("page"), &err), 4);
  EXPECT_EQ(g_printed, "2:2:page");
  EXPECT_EQ(file_unlink(file_path("PRN", dir_)), EACCES);
  EXPECT_EQ(file_close(prn), 0);
  EXPECT_FALSE(prn.is_open());
}

}  // namespace
