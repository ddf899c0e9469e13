/*
 * Drives the family link operations against real record files in a temporary directory made for
 * each test. A typical test builds people and families on disk, stages a change in a LinkChanges,
 * commits it, then reads the records back and runs the data check over both files. Two logs show
 * what was reported on the way: g_messages holds the lines of the record store, waits_ the message
 * line of each wait for a key. The later tests make reads and writes fail, or damage records by
 * hand, and compare the files byte for byte with a copy taken before.
 */
#include "maintain/family_links.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/device_error.h"
#include "platform/file.h"
#include "platform/headless_host.h"
#include "platform/host.h"
#include "store/data_check.h"
#include "store/record_file.h"
#include "testing/family_builder.h"
#include "testing/scripted_console.h"
#include "testing/test_support.h"

namespace {

// Kept at file scope because collect is handed over as a plain function and has no fixture to
// reach. SetUp empties it, so a test sees only its own lines.
std::vector<std::string> g_messages;
void collect(std::string_view line) { g_messages.emplace_back(line); }

// Host, message sink, injected faults and the device-error handler are set globally, outside the
// fixture object, so what one test installs would reach the next one if SetUp and TearDown did not
// reset it.
class FamilyLinksTest : public ::testing::Test {
 protected:
  RecordNumber person(char sex) { return build_person(sex); }
  // Writes the family at once, without a LinkChanges. Children are given oldest first and
  // kNoRecord stands for an absent spouse: {a, b, c} leaves c as youngest_child and a with
  // older_sibling 0.
  RecordNumber family(RecordNumber husband, RecordNumber wife,
                      std::initializer_list<RecordNumber> children = {}) {
    return build_family(husband, wife, children);
  }
  void SetUp() override {
    // Every wait for a key is answered with Return; the message line of each is kept.
    host_.set_feeder([this](HeadlessHost& h, const ScreenBuffer& screen) {
      // Copied while the wait is still on, because the message may be cleared as soon as the key
      // is answered.
      waits_.push_back(screen.row_text(22));
      // Past 100 waits no more keys are queued, so a prompt that keeps coming back is not fed for
      // ever.
      if (waits_.size() > 100) return false;
      return h.queue_keys("ENTER");
    });
    host_set(&host_);
    dir_ = test_make_temp_dir();
    file_faults_clear();
    uinit(kRecordSlots);
    usetdir(dir_ + "/");
    ufile_set_message_sink(&collect);
    g_messages.clear();
    start_rin = 1;
    start_mrin = 1;
    // A fatal failure here makes the test framework skip the test body; TearDown still runs.
    ASSERT_TRUE(data_files_create());
  }
  void TearDown() override {
    // host_ is a member and dies with the fixture, so the global pointer to it must go first.
    host_set(nullptr);
    data_close_all();
    ucloseall();
    // Needed here because the tests with an aborted write and a failed read do not clear their own
    // fault.
    file_faults_clear();
    // A failed ASSERT returns from a test at once, which would leave its throwing handler
    // installed for the next test.
    device_error_set_handler(nullptr);
    ufile_set_message_sink(nullptr);
  }

  // Reads through the record store, so changes staged but not yet committed do not show. A failed
  // read is recorded as a failure but the test goes on with whatever the buffer holds.
  IndividualRecord indiv(RecordNumber n) {
    IndividualBuffer b;
    EXPECT_TRUE(indiv_read(b, n));
    return b.record;
  }
  MarriageRecord marr(RecordNumber n) {
    MarriageBuffer b;
    EXPECT_TRUE(marr_read(b, n));
    return b.record;
  }
  // Uses a LinkChanges of its own with nothing staged, so the chain is walked as it stands in the
  // files and not as some pending change would leave it.
  std::vector<RecordNumber> children_of(RecordNumber f) {
    LinkChanges c;
    std::vector<RecordNumber> out;
    EXPECT_EQ(family_children(c, f, &out), LinkResult::kDone);
    return out;
  }
  bool is_free(bool individual, RecordNumber n) {
    // An ordinary read refuses a deleted record, which is the very state asked about here, so the
    // check is off until this function returns. A read that fails all the same counts as not free.
    ScopedDeletedCheckOff off;
    if (individual) {
      IndividualBuffer b;
      return indiv_read(b, n) && b.record.deleted();
    }
    MarriageBuffer b;
    return marr_read(b, n) && b.record.deleted();
  }

  // Returns one problem per line and an empty string for a sound data set. Files that could not be
  // read give a line of their own, so they cannot pass for sound. The data files are closed first
  // because data_check goes by the directory and has to see what was written.
  std::string problems() {
    data_close_all();
    DataCheckReport r = data_check(dir_);
    std::string out = r.unreadable ? "unreadable\n" : "";
    for (const std::string& p : r.problems) out += p + "\n";
    return out;
  }
  // The bytes of both files in one string, for comparing before and after a change. Closing first
  // makes sure the comparison is of what reached the disk.
  std::string files() {
    data_close_all();
    return test_file_bytes(dir_ + "/indiv2.dat") + "|" + test_file_bytes(dir_ + "/marr2.dat");
  }

  // True when a wait showed `text` on the message line.
  bool waited_on(std::string_view text) const {
    // Looks through the waits since the start of the test, so a message from an earlier step
    // matches too; clear waits_ first where that matters.
    for (const std::string& w : waits_) {
      if (w.find(text) != std::string::npos) return true;
    }
    return false;
  }

  ScriptedConsole con_;
  HeadlessHost host_;
  std::vector<std::string> waits_;
  std::string dir_;
};

}  // namespace

// The chain runs from young to old: with a, b and c the family points at c, c at b, b at a, and a
// holds 0. A fourth child is then put at each possible position and taken out again, so that every
// case starts from the same three.
TEST_F(FamilyLinksTest, ChildrenChainAtTheYoungEndAndAtPositions) {
  RecordNumber h = person('M'), w = person('F');
  RecordNumber a = person('F'), b = person('M'), c = person('F');
  RecordNumber f = family(h, w, {a, b, c});
  EXPECT_EQ(marr(f).youngest_child(), c);
  EXPECT_EQ(indiv(c).older_sibling(), b);
  EXPECT_EQ(indiv(b).older_sibling(), a);
  EXPECT_EQ(indiv(a).older_sibling(), kNoRecord);
  for (RecordNumber x : {a, b, c}) EXPECT_EQ(indiv(x).parents_marriage(), f);
  EXPECT_EQ(problems(), "");

  struct Case {
    int position;
    std::vector<int> order;  // indexes into {a, b, c, new}
  };
  // Position 2 gives {0, 3, 1, 2}, that is a, n, b, c: n takes over a as its older_sibling and b
  // then points at n. Position 4 is count + 1, where no child holds the place and the family's
  // youngest_child becomes n.
  const Case cases[] = {
      {1, {3, 0, 1, 2}},
      {2, {0, 3, 1, 2}},
      {3, {0, 1, 3, 2}},
      {4, {0, 1, 2, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.position);
    RecordNumber n = person('M');
    LinkChanges changes;
    ASSERT_EQ(child_link_at(changes, f, n, k.position), LinkResult::kDone);
    ASSERT_TRUE(changes.commit());
    const RecordNumber all[] = {a, b, c, n};
    std::vector<RecordNumber> want;
    for (int i : k.order) want.push_back(all[i]);
    EXPECT_EQ(children_of(f), want);
    EXPECT_EQ(problems(), "");
    // The commit has forgotten the insertion, so the same object can take a new change. kRelease
    // releases nothing here, since the family still has its parents and three children.
    ASSERT_EQ(child_unlink(changes, f, n, true, EmptyFamily::kRelease), LinkResult::kDone);
    ASSERT_TRUE(changes.commit());
    EXPECT_EQ(children_of(f), (std::vector<RecordNumber>{a, b, c}));
    EXPECT_EQ(indiv(n).parents_marriage(), kNoRecord);
    EXPECT_EQ(indiv(n).older_sibling(), kNoRecord);
    EXPECT_EQ(problems(), "");
  }
}

// Both ends of the chain are covered. No sibling points at c, so removing it moves youngest_child
// on to b; a is the far end, so removing it clears the older_sibling of b. Only b is left.
TEST_F(FamilyLinksTest, UnlinkingChildren) {
  RecordNumber a = person('F'), b = person('M'), c = person('F'), stranger = person('M');
  RecordNumber f = family(person('M'), kNoRecord, {a, b, c});
  LinkChanges changes;
  // Youngest, then oldest, then the last one.
  ASSERT_EQ(child_unlink(changes, f, c, true, EmptyFamily::kRelease), LinkResult::kDone);
  ASSERT_TRUE(changes.commit());
  EXPECT_EQ(marr(f).youngest_child(), b);
  ASSERT_EQ(child_unlink(changes, f, a, true, EmptyFamily::kRelease), LinkResult::kDone);
  ASSERT_TRUE(changes.commit());
  EXPECT_EQ(children_of(f), std::vector<RecordNumber>{b});
  EXPECT_EQ(indiv(b).older_sibling(), kNoRecord);
  EXPECT_EQ(problems(), "");

  // The stranger is not on the chain, and with report_missing set that is a refusal with a
  // message. The change must stay empty, so a caller may carry on with the same object.
  EXPECT_EQ(child_unlink(changes, f, stranger, true, EmptyFamily::kRelease), LinkResult::kRefused);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(waited_on("Error on pointers for children."));
}

TEST_F(FamilyLinksTest, OnlyChildOfAFamilyWithoutParentsReleasesIt) {
  RecordNumber a = person('F');
  RecordNumber f = family(kNoRecord, kNoRecord, {a});
  LinkChanges changes;
  ASSERT_EQ(child_unlink(changes, f, a, true, EmptyFamily::kRelease), LinkResult::kDone);
  ASSERT_TRUE(changes.commit());
  EXPECT_TRUE(is_free(false, f));
  EXPECT_EQ(problems(), "");
  // The next allocation hands out the same number, which shows that the record really went back to
  // the file's free records and was not merely marked.
  EXPECT_EQ(marr_alloc(), f);
}

TEST_F(FamilyLinksTest, SpouseChains) {
  RecordNumber h = person('M');
  RecordNumber first = family(h, person('F'));
  RecordNumber second = family(h, person('F'));
  // A new marriage goes to the end of the chain, so own_marriage keeps naming the first one and
  // only the last marriage's link changes.
  EXPECT_EQ(indiv(h).own_marriage(), first);
  EXPECT_EQ(marr(first).husband_next_marriage(), second);
  RecordNumber third = family(h, person('F'));
  EXPECT_EQ(marr(second).husband_next_marriage(), third);
  EXPECT_EQ(indiv(h).own_marriage(), first);
  EXPECT_EQ(problems(), "");

  // Out of the middle: the first marriage leads on to the third.
  LinkChanges changes;
  ASSERT_EQ(spouse_unlink(changes, h, second, marr(second).husband_next_marriage()),
            LinkResult::kDone);
  MarriageBuffer m;
  // spouse_unlink changes only the link that led to the family. The family's own husband fields
  // are cleared here in the same change; otherwise the marriage would still name a man whose chain
  // skips it.
  ASSERT_TRUE(changes.read(second, &m));
  m.record.set_husband(kNoRecord);
  m.record.set_husband_next_marriage(kNoRecord);
  changes.put(m);
  ASSERT_TRUE(changes.commit());
  EXPECT_EQ(marr(first).husband_next_marriage(), third);
  EXPECT_EQ(problems(), "");
  // The first one: own_marriage takes the link.
  ASSERT_EQ(spouse_unlink(changes, h, first, third), LinkResult::kDone);
  ASSERT_TRUE(changes.read(first, &m));
  m.record.set_husband(kNoRecord);
  m.record.set_husband_next_marriage(kNoRecord);
  changes.put(m);
  ASSERT_TRUE(changes.commit());
  // The first marriage has no marriage before it, so the value passed as next lands in the
  // person's record: own_marriage goes from first to third.
  EXPECT_EQ(indiv(h).own_marriage(), third);
  EXPECT_EQ(problems(), "");
}

// None of these people has a marriage, so the refusal comes before any walk along a chain. The
// blank person gets the text about the sex field and not one about marriages, so that check comes
// first. The three texts differ, so no case can pass on the message of an earlier one.
TEST_F(FamilyLinksTest, SpouseUnlinkRefusals) {
  RecordNumber blank = person(' ');
  RecordNumber lone_man = person('M'), lone_woman = person('F'), other = person('M');
  RecordNumber f = family(other, kNoRecord);
  struct Case {
    RecordNumber who;
    const char* text;
  };
  const Case cases[] = {
      {blank, "The sex field for a parent is blank--family cannot be deleted."},
      {lone_man, "Error on husband's marriages."},
      {lone_woman, "Error on wife's marriage."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    LinkChanges changes;
    EXPECT_EQ(spouse_unlink(changes, k.who, f, kNoRecord), LinkResult::kRefused);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(waited_on(k.text));
  }
}

// The family is taken apart in an order that never leaves a half-linked data set, and its record
// is released after everything pointing at it has been changed.
TEST_F(FamilyLinksTest, UndoOfAnAbandonedFamily) {
  RecordNumber h = person('M'), w = person('F');
  // Gives the husband a chain of two, so the undo has to cut the link in the earlier marriage,
  // while the wife, with this family only, gets own_marriage 0.
  RecordNumber earlier = family(h, person('F'));
  FamilyEntry entry;
  entry.family = family(h, w);
  entry.husband = h;
  entry.wife = w;
  for (int i = 0; i < 3; ++i) {
    RecordNumber c = person('F');
    // Each child is a committed change of its own, so the undo later works on links that are
    // already in the files.
    LinkChanges changes;
    ASSERT_EQ(child_link_youngest(changes, entry.family, c), LinkResult::kDone);
    ASSERT_TRUE(changes.commit());
    entry.children.push_back(c);
  }
  EXPECT_EQ(problems(), "");
  LinkChanges changes;
  ASSERT_EQ(family_undo(changes, entry), LinkResult::kDone);
  ASSERT_TRUE(changes.commit());
  EXPECT_EQ(problems(), "");
  EXPECT_TRUE(is_free(false, entry.family));
  EXPECT_EQ(marr(earlier).husband_next_marriage(), kNoRecord);
  EXPECT_EQ(indiv(w).own_marriage(), kNoRecord);
  for (RecordNumber c : entry.children) {
    EXPECT_EQ(indiv(c).parents_marriage(), kNoRecord);
    EXPECT_EQ(indiv(c).older_sibling(), kNoRecord);
  }
}

// The deleted family is the middle one of three on the wife's chain, so her first marriage must
// lead on to the third through wife_next_marriage. For the husband it is the only one, and his
// own_marriage becomes 0.
TEST_F(FamilyLinksTest, DeletingAFamilyOfAWomansSecondMarriage) {
  RecordNumber w = person('F');
  RecordNumber first = family(person('M'), w);
  RecordNumber h = person('M');
  RecordNumber a = person('M'), b = person('F');
  RecordNumber second = family(h, w, {a, b});
  RecordNumber third = family(person('M'), w);
  LinkChanges changes;
  ASSERT_EQ(family_delete(changes, second), LinkResult::kDone);
  ASSERT_TRUE(changes.commit());
  EXPECT_EQ(problems(), "");
  EXPECT_TRUE(is_free(false, second));
  EXPECT_EQ(indiv(w).own_marriage(), first);
  EXPECT_EQ(marr(first).wife_next_marriage(), third);
  EXPECT_EQ(indiv(h).own_marriage(), kNoRecord);
  for (RecordNumber c : {a, b}) {
    EXPECT_EQ(indiv(c).parents_marriage(), kNoRecord);
    EXPECT_EQ(indiv(c).older_sibling(), kNoRecord);
  }
}

TEST_F(FamilyLinksTest, DeletingAFamilyGoesOnAfterARefusedUnlink) {
  RecordNumber h = person('M'), a = person('F');
  RecordNumber f = family(h, kNoRecord, {a});
  // A husband whose own_marriage was lost: the message, and the family still goes.
  IndividualBuffer damaged;
  // Written straight through the record store, which breaks one side of the link only: the family
  // still names the husband, but he names no marriage.
  ASSERT_TRUE(indiv_read(damaged, h));
  damaged.record.set_own_marriage(kNoRecord);
  ASSERT_TRUE(indiv_write(damaged, h));
  LinkChanges changes;
  ASSERT_EQ(family_delete(changes, f), LinkResult::kDone);
  EXPECT_TRUE(waited_on("Error on husband's marriages."));
  ASSERT_TRUE(changes.commit());
  // The damage goes with the family, because the released record was the one still naming him.
  EXPECT_EQ(problems(), "");
  EXPECT_TRUE(is_free(false, f));
}

TEST_F(FamilyLinksTest, DeletingAManWithThreeMarriages) {
  RecordNumber x = person('M');
  RecordNumber kid = person('F');
  // The three marriages cover both outcomes: this one has nobody else and is released, while the
  // next keeps a wife and the last a child, so those two stay with husband 0.
  RecordNumber empty_after = family(x, kNoRecord);
  RecordNumber with_wife = family(x, person('F'));
  RecordNumber with_child = family(x, kNoRecord, {kid});
  LinkChanges changes;
  ASSERT_EQ(individual_delete(changes, x), LinkResult::kDone);
  ASSERT_TRUE(changes.commit());
  EXPECT_EQ(problems(), "");
  EXPECT_TRUE(is_free(true, x));
  EXPECT_TRUE(is_free(false, empty_after));
  EXPECT_EQ(marr(with_wife).husband(), kNoRecord);
  EXPECT_EQ(marr(with_child).husband(), kNoRecord);
  EXPECT_EQ(marr(with_child).youngest_child(), kid);
  // The record goes to the next new individual.
  EXPECT_EQ(indiv_alloc(), x);
}

// A person of unknown sex is a spouse by record number: every marriage that names the person
// loses that side.
TEST_F(FamilyLinksTest, DeletingAMarriedPersonOfUnknownSex) {
  RecordNumber x = person('M');
  RecordNumber w1 = person('F'), w2 = person('F');
  RecordNumber first = family(x, w1);
  RecordNumber second = family(x, w2);
  IndividualBuffer b;
  ASSERT_TRUE(indiv_read(b, x));
  // Built as a man so that he is linked as a husband, then blanked on disk. spouse_unlink refuses
  // a blank sex, but deleting the person must still find his side by record number.
  b.record.set_sex(' ');
  ASSERT_TRUE(indiv_write(b, x));
  LinkChanges changes;
  ASSERT_EQ(individual_delete(changes, x), LinkResult::kDone);
  ASSERT_TRUE(changes.commit());
  EXPECT_EQ(problems(), "");
  EXPECT_EQ(marr(first).husband(), kNoRecord);
  EXPECT_EQ(marr(second).husband(), kNoRecord);
  EXPECT_EQ(marr(first).husband_next_marriage(), kNoRecord);
}

// Two ways out of a parents' family: a leaves a brother and both parents behind, so only the chain
// changes, while lone was the last person in g, which is released along with her.
TEST_F(FamilyLinksTest, DeletingAChild) {
  RecordNumber a = person('F'), b = person('M');
  RecordNumber lone = person('F');
  RecordNumber f = family(person('M'), person('F'), {a, b});
  RecordNumber g = family(kNoRecord, kNoRecord, {lone});
  LinkChanges changes;
  ASSERT_EQ(individual_delete(changes, a), LinkResult::kDone);
  ASSERT_TRUE(changes.commit());
  EXPECT_EQ(children_of(f), std::vector<RecordNumber>{b});
  ASSERT_EQ(individual_delete(changes, lone), LinkResult::kDone);
  ASSERT_TRUE(changes.commit());
  EXPECT_TRUE(is_free(false, g));
  EXPECT_EQ(problems(), "");
}

// A write that fails anywhere in a change puts back every record written before it: the files
// are byte for byte as they were. Each write of the change fails in turn, in either file,
// until the nth write is past the change and it goes through.
TEST_F(FamilyLinksTest, FailedWriteLeavesTheDataSetSound) {
  struct Case {
    const char* what;
    std::function<LinkResult(LinkChanges&, RecordNumber)> stage;
  };
  // The functions only stage; the loop below does the commit, so the same fault can be tried on
  // each kind of change.
  const Case cases[] = {
      {"delete family", [](LinkChanges& c, RecordNumber f) { return family_delete(c, f); }},
      {"undo family",
       [this](LinkChanges& c, RecordNumber f) {
         // Rebuilds from the files the entry that the screens would have gathered while the family
         // was entered.
         FamilyEntry e{.family = f, .husband = marr(f).husband(), .wife = marr(f).wife()};
         e.children = children_of(f);
         return family_undo(c, e);
       }},
      {"delete husband",
       [this](LinkChanges& c, RecordNumber f) { return individual_delete(c, marr(f).husband()); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The wife has an earlier marriage, so taking the family apart also has to change a marriage
    // record other than its own.
    RecordNumber w = person('F');
    (void)family(person('M'), w);
    RecordNumber f = family(person('M'), w, {person('F'), person('M')});
    const std::string before = files();
    int failures = 0;
    bool done = false;
    for (int nth = 1; nth <= 20 && !done; ++nth) {
      for (const char* file : {"marr2.dat", "indiv2.dat"}) {
        SCOPED_TRACE(std::string(file) + " write " + std::to_string(nth));
        g_messages.clear();
        // Armed before staging, which is harmless because staging writes nothing; the fault can
        // only strike in commit.
        file_fault_inject(file, FileOp::kWrite, nth, ENOSPC);
        LinkChanges changes;
        ASSERT_EQ(k.stage(changes, f), LinkResult::kDone);
        const bool ok = changes.commit();
        // Cleared before the check, so that a fault not yet used up cannot strike anything but the
        // commit under test.
        file_faults_clear();
        EXPECT_EQ(problems(), "");
        if (ok) {
          // A commit that goes through has carried out the change for good, so it cannot be staged
          // again from the same f and the loop must end.
          done = true;
          break;
        }
        ++failures;
        ASSERT_FALSE(g_messages.empty());
        // A record's short write, or that of a free link when a record is released.
        EXPECT_TRUE(g_messages[0].find("Disk may be full") != std::string::npos ||
                    g_messages[0].find("Disk write error") != std::string::npos)
            << g_messages[0];
        EXPECT_EQ(files(), before);
      }
    }
    EXPECT_TRUE(done);
    // Without at least two failed commits the loop would have shown little: the faults might not
    // have struck the change at all.
    EXPECT_GT(failures, 1);
  }
}

// Abort at the device-error prompt during the writes: the records written are put back before
// the program leaves.
TEST_F(FamilyLinksTest, AbortDuringTheWritesPutsTheRecordsBack) {
  RecordNumber h = person('M');
  RecordNumber f = family(h, person('F'), {person('F'), person('M')});
  data_close_all();
  const std::string before = files();
  // The handler throws instead of returning an answer, so the exception passes out through commit,
  // and the records must be put back on its way.
  device_error_set_handler([](const DeviceError&) -> DeviceAnswer { throw AbortProgram{}; });
  // The change touches four people (husband, wife and two children), so the third write to this
  // file falls in the middle of the change, with earlier records already written.
  file_fault_inject("indiv2.dat", FileOp::kWrite, 3, EIO);
  LinkChanges changes;
  ASSERT_EQ(family_delete(changes, f), LinkResult::kDone);
  EXPECT_THROW((void)changes.commit(), AbortProgram);
  device_error_set_handler(nullptr);
  EXPECT_EQ(problems(), "");
  EXPECT_EQ(files(), before);
}

TEST_F(FamilyLinksTest, ReadFailureStagesNothingToKeep) {
  RecordNumber h = person('M');
  RecordNumber f = family(h, person('F'), {person('F')});
  // Closed after building, so that the deletion has to open and read the files again and meets the
  // fault at its first read of indiv2.dat.
  data_close_all();
  file_fault_inject("indiv2.dat", FileOp::kRead, 1, EINVAL);
  LinkChanges changes;
  // kFailed and not kRefused: the record store has already reported the reason, and the caller
  // drops the change instead of committing it.
  EXPECT_EQ(family_delete(changes, f), LinkResult::kFailed);
  EXPECT_FALSE(g_messages.empty());
}

// A man with 60 marriages takes no 61st, not through Add Parent either; a man with 61 (made by
// hand) is a chain the 60-step walk cannot finish: deleting him, or one of his families, stops
// with nothing written and names the marriage where the walk stopped.
TEST_F(FamilyLinksTest, SixtyMarriagesAreTheMostAndALongerChainStopsTheChange) {
  const RecordNumber man = person('M');
  std::vector<RecordNumber> families;
  // Each call adds to the end of his chain, so this makes exactly the longest chain allowed.
  for (int i = 0; i < 60; ++i) families.push_back(family(man, kNoRecord));
  const RecordNumber other = family(kNoRecord, person('F'));
  LinkChanges changes;
  EXPECT_EQ(spouse_link(changes, other, man, Spouse::kHusband), LinkResult::kRefused);
  EXPECT_TRUE(waited_on("An individual may have 60 marriages."));
  // Committing after a refusal succeeds and writes nothing, as the husband still missing from
  // other shows.
  EXPECT_TRUE(changes.commit());
  EXPECT_EQ(marr(other).husband(), kNoRecord);

  // The 61st by hand.
  MarriageBuffer last;
  // spouse_link refuses the 61st, so both sides are written directly: the 60th marriage leads on
  // to other, and other names the man. The links agree with each other; only the length is wrong.
  ASSERT_TRUE(marr_read(last, families.back()));
  last.record.set_husband_next_marriage(other);
  ASSERT_TRUE(marr_write(last, families.back()));
  MarriageBuffer o;
  ASSERT_TRUE(marr_read(o, other));
  o.record.set_husband(man);
  ASSERT_TRUE(marr_write(o, other));
  const std::string before = files();
  // Emptied so that the message found below must come from the deletion.
  waits_.clear();
  // The result has to be kFailed, because family_delete goes on after a kRefused from a spouse's
  // chain. An unfinished walk must stop the whole change.
  EXPECT_EQ(individual_delete(changes, man), LinkResult::kFailed);
  EXPECT_TRUE(changes.commit());
  EXPECT_TRUE(waited_on("Error on marriages."));
  EXPECT_EQ(con_.row(23), "");  // the line below is cleared after the wait
  EXPECT_EQ(family_delete(changes, other), LinkResult::kFailed);
  EXPECT_TRUE(changes.commit());
  // Both commits above returned true, so only this comparison shows that neither deletion left
  // anything staged.
  EXPECT_EQ(files(), before);
}

// Nobody becomes his own ancestor: a man is no child of his son's family (Add Child, Add
// Family), and a grandson is no parent of his grandfather's family (Add Parent).
TEST_F(FamilyLinksTest, OwnAncestorIsRefused) {
  // Three generations in a line: grandfather, son, grandson. The elder family is unrelated until
  // the grandfather is made its child.
  const RecordNumber grandfather = person('M');
  const RecordNumber son = person('M');
  const RecordNumber grandson = person('M');
  (void)family(grandfather, kNoRecord, {son});
  const RecordNumber sons_family = family(son, person('F'), {grandson});
  const RecordNumber elder = family(kNoRecord, person('F'), {person('M')});
  const std::string before = files();
  LinkChanges changes;
  EXPECT_EQ(child_link_youngest(changes, sons_family, grandfather), LinkResult::kRefused);
  // The son is himself the husband of this family, so a parent counts as an ancestor of it just as
  // the grandfather does.
  EXPECT_EQ(child_link_at(changes, sons_family, son, 1), LinkResult::kRefused);
  EXPECT_TRUE(waited_on("This individual is an ancestor of this family."));
  // The grandson as the husband of a family whose child is his grandfather.
  ASSERT_EQ(child_link_youngest(changes, elder, grandfather), LinkResult::kDone);
  ASSERT_TRUE(changes.commit());
  // The grandfather is now a child of elder, so as its husband the grandson would be his
  // grandfather's father and thus his own ancestor.
  EXPECT_EQ(spouse_link(changes, elder, grandson, Spouse::kHusband), LinkResult::kRefused);
  EXPECT_TRUE(changes.commit());
  EXPECT_EQ(marr(elder).husband(), kNoRecord);
  // The files do differ from the start, because the permitted link of the grandfather to elder was
  // committed; only the refused ones left no trace.
  EXPECT_NE(files(), before);
  EXPECT_EQ(problems(), "");
}
