/*
 * Makes a repeatable data set and carries it between plain structs in Windows-1252, the same
 * structs in UTF-8, and live track data objects. One Random, seeded from the size, runs through
 * all generating steps together with one Bounds that collects the extremes. The order of the draws
 * is thus part of the result: adding, dropping or moving one changes the values drawn after it.
 * ToTrackData and FromTrackData go in opposite directions, and SameData tells whether a round trip
 * kept the values.
 */
#include "generator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>

#include <objecttext/rtl/codepage.h>
#include "demo/settings.h"

namespace bench {

namespace {

// SplitMix64: a tiny generator whose output is the same on every platform,
// unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Gives 0 to n - 1; n must be above zero, since it is the divisor.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

constexpr std::uint64_t kSeed = 20130101;

// Rounds to the given number of decimals: 41.23456 with 3 becomes "41.235".
std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// "dd/mm/yyyy hh:mm:ss", the time stamp form of the sample data.
std::string TimeStamp(std::chrono::sys_seconds t) {
  using namespace std::chrono;
  // Rounding down to whole days splits the stamp: the day part gives the date, the remainder the
  // time of day.
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{t - day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d", unsigned(ymd.day()),
                unsigned(ymd.month()), int(ymd.year()), int(hms.hours().count()),
                int(hms.minutes().count()), int(hms.seconds().count()));
  return buf;
}

std::string Numbered(std::string_view text, std::size_t n) {
  return std::string(text) + " " + std::to_string(n);
}

// Windows-1252 letters: \xF1 n tilde, \xD1 N tilde, \xFA u acute, \xC1 A acute,
// \xE9 e acute, \xF3 o acute, \xED i acute, \xE0 a grave, \xBA ordinal.
constexpr std::array<std::string_view, 5> kTrackNames = {
    "Track -sendero de la Pe\xF1"
    "a-",
    "Subida al Montseny -ruta", "Camino de Santiago, etapa",
    "Vuelta al pantano, d\xED"
    "a",
    "Cam\xED"
    " de ronda, tramo"};
// Some literals are split after a hex escape because a following letter from a to f would be read
// as one more digit of the escape, as in \xF1 before "a".
constexpr std::array<std::string_view, 6> kWayPointNames = {
    "Fuente de la Pe\xF1"
    "a",
    "Refugio \xD1"
    "and\xFA",
    "Mirador del \xC1"
    "guila",
    "Collado",
    "Font de la Cl\xE0"
    "pera",
    "Cruce n\xBA"};
constexpr std::array<std::string_view, 4> kWayPointDescs = {
    "Parada t\xE9"
    "cnica -agua-",
    "Punto de encuentro",
    "Vista panor\xE1"
    "mica del valle",
    "Desv\xED"
    "o hacia el refugio"};
constexpr std::array<std::string_view, 5> kSymbols = {"Flag, Blue", "Campground", "Summit",
                                                      "Drinking Water", ""};

// The limits start inverted, so the first point taken replaces all four. If none is taken they
// stay that way, with a minimum latitude of 90 and a maximum of -90.
struct Bounds {
  double minLat = 90, minLon = 180, maxLat = -90, maxLon = -180;
  void Take(double lat, double lon) {
    minLat = std::min(minLat, lat);
    maxLat = std::max(maxLat, lat);
    minLon = std::min(minLon, lon);
    maxLon = std::max(maxLon, lon);
  }
};

// Builds one track as a random walk from a random start. The index picks the name, the starting
// hour and the elevation format; the rest comes from rnd.
PlainTrack GenerateTrack(Random& rnd, int index, std::size_t points, Bounds& bounds) {
  using namespace std::chrono;
  PlainTrack track;
  // The names repeat after five tracks but the number does not: index 7 takes entry 2 and becomes
  // "Camino de Santiago, etapa 8".
  track.TrackName = Numbered(kTrackNames[index % kTrackNames.size()], index + 1);
  track.PaintWidth = 1 + rnd.Below(5);
  // The mask keeps 24 bits, so the colour is never negative as a 32-bit integer.
  track.PaintColor = static_cast<std::int32_t>(rnd.Next() & 0xFFFFFF);

  double lat = rnd.Between(36.0, 43.5), lon = rnd.Between(-9.0, 3.3);
  double ele = rnd.Between(20, 1800);
  // Track 0 starts between 7 and 8 o'clock, track 9 between 16 and 17.
  sys_seconds t = sys_days{2013y / January / 1} + hours{7 + index} + seconds{rnd.Below(3600)};
  const bool decimalEle = index % 2 == 1;
  track.TrackPoints.reserve(points);
  for (std::size_t i = 0; i < points; ++i) {
    // A step is smaller than half a unit of the three decimals written below, so neighbouring
    // points often share the same text while LatF and LonF still differ.
    lat += rnd.Between(-0.0004, 0.0004);
    lon += rnd.Between(-0.0004, 0.0004);
    // The walk may reach sea level but not go below it, so no elevation is negative.
    ele = std::max(0.0, ele + rnd.Between(-2.5, 2.5));
    // Adds 1 to 9 seconds, so time moves forward at each point.
    t += seconds{1 + rnd.Below(9)};
    bounds.Take(lat, lon);
    PlainPoint p;
    p.Lat = Fixed(lat, 3);
    p.Lon = Fixed(lon, 3);
    // Odd tracks write one decimal and even ones none, for example "812.4" against "812".
    p.Ele = Fixed(ele, decimalEle ? 1 : 0);
    // Now and then a point carries its coordinates as text only, like the
    // first point of each track in the sample.
    if (i % 50 != 0) {
      // Points 0, 50, 100 and so on skip this and keep an empty Time and zero doubles. ToTrackData
      // recognises them by exactly that combination.
      p.Time = TimeStamp(t);
      p.LatF = lat;
      p.LonF = lon;
    }
    track.TrackPoints.push_back(std::move(p));
  }
  return track;
}

PlainWayPoint GenerateWayPoint(Random& rnd, std::size_t index, Bounds& bounds) {
  PlainWayPoint w;
  const double lat = rnd.Between(36.0, 43.5), lon = rnd.Between(-9.0, 3.3);
  bounds.Take(lat, lon);
  w.Point.Lat = Fixed(lat, 3);
  w.Point.Lon = Fixed(lon, 3);
  // Waypoints with an odd index keep only their coordinate texts: elevation, time and both doubles
  // stay at their defaults. They also draw fewer numbers from rnd.
  if (index % 2 == 0) {
    w.Point.Ele = Fixed(rnd.Between(20, 1800), 0);
    // The offset stays below 2,592,000 seconds, so the stamps fall within the first 30 days of
    // January.
    w.Point.Time = TimeStamp(std::chrono::sys_days{std::chrono::year{2013} / 1 / 1} +
                             std::chrono::seconds{rnd.Below(86400 * 30)});
    w.Point.LatF = lat;
    w.Point.LonF = lon;
  }
  w.Nombre = Numbered(kWayPointNames[index % kWayPointNames.size()], index + 1);
  w.Desc = std::string(kWayPointDescs[rnd.Below(kWayPointDescs.size())]);
  w.Simbolo = std::string(kSymbols[rnd.Below(kSymbols.size())]);
  return w;
}

void ConvertStrings(PlainPoint& p) {
  for (auto* s : {&p.Lat, &p.Lon, &p.Ele, &p.Time}) *s = rtl::AnsiToUtf8(*s);
}

}  // namespace

// Both divisions drop the remainder: 1005 points give ten tracks of 100 and 10 waypoints. Below 10
// the ten tracks are still made, but empty, and there are no waypoints, so the bounds keep their
// inverted start values.
PlainTrackData GenerateTrackData(std::size_t points) {
  // Mixing in the size gives each size its own sequence, so a small set is not the beginning of a
  // larger one.
  Random rnd(kSeed ^ points);
  PlainTrackData data;
  data.Creator = "-Trevol\xED- Marzuk";
  data.Version = "v.1.0";
  data.Xsi = "http://www.w3.org/2001/XMLSchema-instance";
  data.HRef = std::string(demo::AuthorWebAddress);
  data.Text = "Importaci\xF3n de tracks (" + std::to_string(points) + " puntos)";
  data.Time = "01/01/2013 08:00:00";
  Bounds bounds;
  for (int i = 0; i < TrackCount; ++i)
    data.TrackList.push_back(GenerateTrack(rnd, i, points / TrackCount, bounds));
  for (std::size_t i = 0; i < points / 100; ++i)
    data.WayPointList.push_back(GenerateWayPoint(rnd, i, bounds));
  // The limits can be written only now, as the waypoints widen them as well as the tracks.
  data.MinLat = Fixed(bounds.minLat, 3);
  data.MinLon = Fixed(bounds.minLon, 3);
  data.MaxLat = Fixed(bounds.maxLat, 3);
  data.MaxLon = Fixed(bounds.maxLon, 3);
  return data;
}

std::size_t PointCount(const PlainTrackData& data) {
  std::size_t n = data.WayPointList.size();
  for (const auto& t : data.TrackList) n += t.TrackPoints.size();
  return n;
}

// Works on a full copy, so the Windows-1252 original stays usable for the object conversions. Only
// strings change; numbers are copied as they are.
PlainTrackData ToUtf8(const PlainTrackData& data) {
  PlainTrackData out = data;
  for (auto* s : {&out.Creator, &out.Version, &out.Xsi, &out.HRef, &out.Text, &out.Time,
                  &out.MinLat, &out.MinLon, &out.MaxLat, &out.MaxLon})
    *s = rtl::AnsiToUtf8(*s);
  for (auto& t : out.TrackList) {
    t.TrackName = rtl::AnsiToUtf8(t.TrackName);
    for (auto& p : t.TrackPoints) ConvertStrings(p);
  }
  for (auto& w : out.WayPointList) {
    ConvertStrings(w.Point);
    for (auto* s : {&w.Nombre, &w.Desc, &w.Simbolo}) *s = rtl::AnsiToUtf8(*s);
  }
  return out;
}

std::unique_ptr<trackdata::TTrackData> ToTrackData(const PlainTrackData& data) {
  using namespace trackdata;
  auto out = std::make_unique<TTrackData>(nullptr);
  out->SetCreator(data.Creator);
  out->SetVersion(data.Version);
  out->SetXsi(data.Xsi);
  out->SetHRef(data.HRef);
  out->SetText(data.Text);
  out->SetTime(data.Time);
  out->SetMinLat(data.MinLat);
  out->SetMinLon(data.MinLon);
  out->SetMaxLat(data.MaxLat);
  out->SetMaxLon(data.MaxLon);
  for (const auto& t : data.TrackList) {
    // Add returns a more general type, so the cast relies on the track list creating TTrack items.
    // The same holds for the points below.
    auto* track = static_cast<TTrack*>(out->TrackList()->Add());
    TPointList& points = *track->TrackPoints();
    for (const auto& p : t.TrackPoints) {
      // All three conditions are needed: a point that has a time or a nonzero double must go
      // through AddPoint, or that value would be lost.
      if (p.Time.empty() && p.LatF == 0 && p.LonF == 0) {
        // The way the sample makes such points: an empty item, then its texts.
        auto* point = static_cast<TPointInfo*>(points.Add());
        point->SetLat(p.Lat);
        point->SetLon(p.Lon);
        point->SetEle(p.Ele);
      } else {
        points.AddPoint(p.Lat, p.Lon, p.Ele, p.Time, p.LatF, p.LonF);
      }
    }
    track->SetTrackName(t.TrackName);
    track->SetPaintWidth(t.PaintWidth);
    track->SetPaintColor(t.PaintColor);
  }
  // The pointer is not kept, because the constructor gets the list the waypoint joins.
  // FromTrackData finds the waypoints again through that list.
  for (const auto& w : data.WayPointList)
    new TWayPoint(out->WayPointList(), w.Nombre, w.Desc, w.Simbolo, w.Point.Lat, w.Point.Lon,
                  w.Point.Ele, w.Point.Time, w.Point.LatF, w.Point.LonF);
  return out;
}

// Walks both lists by index and copies each value into plain structs, so the result does not
// depend on the objects afterwards.
PlainTrackData FromTrackData(const trackdata::TTrackData& data) {
  using namespace trackdata;
  PlainTrackData out;
  out.Creator = data.Creator();
  out.Version = data.Version();
  out.Xsi = data.Xsi();
  out.HRef = data.HRef();
  out.Text = data.Text();
  out.Time = data.Time();
  out.MinLat = data.MinLat();
  out.MinLon = data.MinLon();
  out.MaxLat = data.MaxLat();
  out.MaxLon = data.MaxLon();
  // Takes the point type that waypoints can also be passed as, so one lambda serves both loops.
  const auto plainPoint = [](const TPointInfo& p) {
    return PlainPoint{p.Lat(), p.Lon(), p.Ele(), p.Time(), p.LatF(), p.LonF()};
  };
  for (int i = 0; i < data.TrackList()->Count(); ++i) {
    const TTrack& t = *data.TrackList()->GetTrack(i);
    PlainTrack track;
    for (int j = 0; j < t.TrackPoints()->Count(); ++j)
      track.TrackPoints.push_back(plainPoint(*t.TrackPoints()->GetPoint(j)));
    track.TrackName = t.TrackName();
    track.PaintWidth = t.PaintWidth();
    track.PaintColor = t.PaintColor();
    out.TrackList.push_back(std::move(track));
  }
  for (int i = 0; i < data.WayPointList()->Count(); ++i) {
    const TWayPoint& w = *data.WayPointList()->GetWayPoint(i);
    out.WayPointList.push_back({plainPoint(w), w.Nombre(), w.Desc(), w.Simbolo()});
  }
  return out;
}

namespace {

// The tolerance scales with the larger value: with 6e-15, numbers near 40 may differ by about
// 2.4e-13. The equality test lets two zeros match, while a zero and a nonzero value do not match
// at such a tolerance.
bool Near(double a, double b, double tolerance) {
  return a == b || std::fabs(a - b) <= tolerance * std::max(std::fabs(a), std::fabs(b));
}

bool SamePoint(const PlainPoint& a, const PlainPoint& b, double tolerance) {
  return a.Lat == b.Lat && a.Lon == b.Lon && a.Ele == b.Ele && a.Time == b.Time &&
         Near(a.LatF, b.LatF, tolerance) && Near(a.LonF, b.LonF, tolerance);
}

}  // namespace

// Compares sizes before elements, at the top level and again for each track, so that indexing b
// with the positions of a stays in range. The tolerance reaches only LatF and LonF; the coordinate
// texts must be identical.
bool SameData(const PlainTrackData& a, const PlainTrackData& b, double tolerance) {
  if (a.Creator != b.Creator || a.Version != b.Version || a.Xsi != b.Xsi || a.HRef != b.HRef ||
      a.Text != b.Text || a.Time != b.Time || a.MinLat != b.MinLat || a.MinLon != b.MinLon ||
      a.MaxLat != b.MaxLat || a.MaxLon != b.MaxLon || a.TrackList.size() != b.TrackList.size() ||
      a.WayPointList.size() != b.WayPointList.size())
    return false;
  for (std::size_t i = 0; i < a.TrackList.size(); ++i) {
    const PlainTrack &s = a.TrackList[i], &t = b.TrackList[i];
    if (s.TrackName != t.TrackName || s.PaintWidth != t.PaintWidth ||
        s.PaintColor != t.PaintColor || s.TrackPoints.size() != t.TrackPoints.size())
      return false;
    for (std::size_t j = 0; j < s.TrackPoints.size(); ++j)
      if (!SamePoint(s.TrackPoints[j], t.TrackPoints[j], tolerance)) return false;
  }
  for (std::size_t i = 0; i < a.WayPointList.size(); ++i) {
    const PlainWayPoint &v = a.WayPointList[i], &w = b.WayPointList[i];
    if (!SamePoint(v.Point, w.Point, tolerance) || v.Nombre != w.Nombre || v.Desc != w.Desc ||
        v.Simbolo != w.Simbolo)
      return false;
  }
  return true;
}

}  // namespace bench
