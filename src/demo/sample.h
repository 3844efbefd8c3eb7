// The fixed sample track data set that every press of the convert button
// starts from.
#pragma once

#include <memory>

#include "trackdata/UTTrackData.h"

namespace demo {

// A new TTrackData with no owner: two tracks of three points, two waypoints.
std::unique_ptr<trackdata::TTrackData> BuildSampleTrackData();

}  // namespace demo
