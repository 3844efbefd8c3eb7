// The listing of track data (its _debug lines), the form in which tests and
// fuzz targets compare what was read.
#pragma once

#include <string>
#include <vector>

#include "trackdata/UTTrackData.h"

namespace testsupport {

std::vector<std::string> ListingLines(const trackdata::TTrackData& data);
// The lines joined, each ending with CR LF.
std::string ListingText(const trackdata::TTrackData& data);

}  // namespace testsupport
