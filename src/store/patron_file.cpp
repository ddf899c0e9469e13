/*
 * Converts between the fixed-width bytes of the patron record and its texts, and moves those bytes
 * to and from disk. The two halves never call each other: a caller that wants texts decodes after
 * a read, and encodes before a write. Both conversions use the same offsets and leave out the last
 * byte of each field.
 */
#include "store/patron_file.h"

#include "base/bytes.h"
#include "store/records.h"
#include "store/title_file.h"

namespace {

// A text of a field that keeps its last byte for the terminator.
std::string field_text(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  return get_text(bytes, offset, width - 1);
}

void put_field(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
               std::string_view text) {
  // Cuts before storing: a 45-character address in a 41-byte field keeps its first 40 characters.
  put_text(bytes, offset, width, text.substr(0, width - 1));
}

}  // namespace

PatronRecord patron_decode(std::span<const std::uint8_t> bytes) {
  using namespace patron_layout;
  return {.patron_name = field_text(bytes, kPatronName, kAddressWidth),
          .address1 = field_text(bytes, kAddress1, kAddressWidth),
          .address2 = field_text(bytes, kAddress2, kAddressWidth),
          .address3 = field_text(bytes, kAddress3, kAddressWidth),
          .telephone = field_text(bytes, kTelephone, kTelephoneWidth),
          .stake = field_text(bytes, kStake, kStakeWidth),
          .stake_unit = field_text(bytes, kStakeUnit, kStakeUnitWidth)};
}

// The span must hold 224 bytes here too, since the last field starts at 216 and is 8 wide.
void patron_encode(const PatronRecord& record, std::span<std::uint8_t> bytes) {
  using namespace patron_layout;
  put_field(bytes, kPatronName, kAddressWidth, record.patron_name);
  put_field(bytes, kAddress1, kAddressWidth, record.address1);
  put_field(bytes, kAddress2, kAddressWidth, record.address2);
  put_field(bytes, kAddress3, kAddressWidth, record.address3);
  put_field(bytes, kTelephone, kTelephoneWidth, record.telephone);
  put_field(bytes, kStake, kStakeWidth, record.stake);
  put_field(bytes, kStakeUnit, kStakeUnitWidth, record.stake_unit);
}

bool patron_read(PatronBytes& buffer) {
  // Clearing first keeps an earlier record's bytes from showing through when nothing is read.
  buffer.fill(0);
  return single_record_read(data_files.patron, kPatronFileName, buffer, true);
}

bool patron_write(const PatronBytes& buffer) {
  // Unlike the read, this passes false, so a missing file is reported.
  return single_record_write(data_files.patron, kPatronFileName, buffer, false);
}
