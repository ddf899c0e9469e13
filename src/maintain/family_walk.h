// Family walks: the one way the program follows the chains that tie records together, a
// family's children (youngest_child, then each child's older_sibling) and a person's marriages
// (own_marriage, then the husband's or the wife's next-marriage link of each marriage).
//
// The links come from the data files and may be damaged: a chain can loop back on itself or
// run on for ever. Every walk therefore stops after the most links a sound chain can have (30
// children, 60 marriages) or at a record it has seen already, shows "Error on pointers for
// children." or "Error on marriages." with the record where it stopped on the line below, and
// waits for Return. A walk never ends in a hang.
//
// A person's side of a marriage is decided by record number (the marriage's husband or wife is
// the person), never by the sex byte, so a married person whose sex is blank or damaged still
// has a walkable chain of marriages.
//
// Every walk reads into buffers of its own and hands each record to a visitor; the shared work
// buffers of the record screens are never touched.
#pragma once

#include <cstdint>
#include <functional>

#include "store/records.h"

// The most children a family can hold and the most marriages one person can have.
inline constexpr int kMaxChildren = 30;
inline constexpr int kMaxMarriages = 60;

// The texts shown when a chain is damaged.
inline constexpr const char* kChildChainError = "Error on pointers for children.";
inline constexpr const char* kMarriageChainError = "Error on marriages.";

// Shows that a chain is damaged: `text` on the message line and, on the line below, the record
// where the walk stopped ("The chain stops at MRIN 12."); waits for Return.
void chain_error(const char* text, const char* kind, std::uint32_t number);

// How a walk ended.
enum class WalkEnd {
  kEnded,    // the chain ended with a link of 0
  kStopped,  // the visitor asked to stop
  kFailed,   // a record could not be read (the record store has said why)
  kDamaged,  // the chain is damaged (the error text has been shown)
};

// ---- Which side of a marriage ----

enum class MarriageSide { kNone, kHusband, kWife };

// The side `person` takes in marriage `m`: the husband when m.husband is the person (so a
// damaged record that names him twice counts him as husband), else the wife when m.wife is,
// else kNone.
[[nodiscard]] MarriageSide marriage_side(const MarriageRecord& m, RecordNumber person);
// The person's spouse in `m` (0 when the marriage has none, or the person is not in it).
[[nodiscard]] RecordNumber marriage_spouse(const MarriageRecord& m, RecordNumber person);
// The person's next marriage after `m` (0 at the end of the chain, or when the person is not
// in it).
[[nodiscard]] RecordNumber marriage_next_for(const MarriageRecord& m, RecordNumber person);

// ---- Walks ----

// Called with each record read; true goes on to the next link, false stops the walk.
using ChildVisitor = std::function<bool(const IndividualBuffer& child)>;
using MarriageVisitor = std::function<bool(const MarriageBuffer& marriage)>;

// Visits the children of a family from `youngest` (the marriage's youngest_child) along the
// older_sibling links, youngest first. A 31st child, or a child met twice, is damage.
WalkEnd walk_children(RecordNumber youngest, const ChildVisitor& visit);

// Visits the marriages of `person` from `first` (the person's own_marriage) along the person's
// next-marriage links. A 61st marriage, a marriage met twice, or a marriage the person is not
// in, is damage.
WalkEnd walk_marriages(RecordNumber person, RecordNumber first, const MarriageVisitor& visit);
