/*
 * Runs the track data's _debug into a local string list and returns its lines or its joined text.
 */
#include "support/listing.h"

#include <objecttext/rtl/strings.h>

namespace testsupport {

std::vector<std::string> ListingLines(const trackdata::TTrackData& data) {
  rtl::TStringList lines;
  data._debug(lines);
  return lines.Lines();
}

std::string ListingText(const trackdata::TTrackData& data) {
  rtl::TStringList lines;
  data._debug(lines);
  return lines.Text();
}

}  // namespace testsupport
