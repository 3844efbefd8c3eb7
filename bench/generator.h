// Track data sets for the benchmarks: ten tracks of varied, realistic points
// and a hundredth as many waypoints, always the same for the same size. The
// same data comes as plain structs for the JSON libraries and the plain
// object text rows, and as live track data objects for the component rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <objecttext/plain.h>

#include "trackdata/UTTrackData.h"

namespace bench {

struct PlainPoint {
  std::string Lat, Lon, Ele, Time;
  double LatF = 0, LonF = 0;
  bool operator==(const PlainPoint&) const = default;
};
OBJECTTEXT_DESCRIBE(PlainPoint, Lat, Lon, Ele, Time, LatF, LonF)

struct PlainWayPoint {
  PlainPoint Point;
  std::string Nombre, Desc, Simbolo;
  bool operator==(const PlainWayPoint&) const = default;
};
OBJECTTEXT_DESCRIBE(PlainWayPoint, Point, Nombre, Desc, Simbolo)

struct PlainTrack {
  std::vector<PlainPoint> TrackPoints;
  std::string TrackName;
  std::int32_t PaintWidth = 0, PaintColor = 0;
  bool operator==(const PlainTrack&) const = default;
};
OBJECTTEXT_DESCRIBE(PlainTrack, TrackPoints, TrackName, PaintWidth, PaintColor)

struct PlainTrackData {
  std::string Creator, Version, Xsi, HRef, Text, Time;
  std::string MinLat, MinLon, MaxLat, MaxLon;
  std::vector<PlainTrack> TrackList;
  std::vector<PlainWayPoint> WayPointList;
  bool operator==(const PlainTrackData&) const = default;
};
OBJECTTEXT_DESCRIBE(PlainTrackData, Creator, Version, Xsi, HRef, Text, Time, MinLat, MinLon, MaxLat,
                    MaxLon, TrackList, WayPointList)

inline constexpr int TrackCount = 10;

// A data set of `points` track points (points / 10 per track) and points / 100
// waypoints. Strings are Windows-1252, like the track data classes hold them.
// The values come from a fixed seed, so a size always yields the same set.
PlainTrackData GenerateTrackData(std::size_t points);

// The number of track points and waypoints together.
std::size_t PointCount(const PlainTrackData& data);

// The same set with every string converted to UTF-8, the encoding JSON texts carry.
PlainTrackData ToUtf8(const PlainTrackData& data);

// The same set as live objects, built through the classes' own operations.
std::unique_ptr<trackdata::TTrackData> ToTrackData(const PlainTrackData& data);
// And back: every published value of the objects.
PlainTrackData FromTrackData(const trackdata::TTrackData& data);

// Equal strings and integers, and doubles equal within a relative tolerance:
// texts that carry 15 significant digits do not give every double back.
bool SameData(const PlainTrackData& a, const PlainTrackData& b, double relativeTolerance);

}  // namespace bench
