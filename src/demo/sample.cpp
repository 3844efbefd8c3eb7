/*
 * Builds a fixed TTrackData in memory: header fields first, then the tracks, then the waypoints.
 * AddTrack and AddWayPoint obtain each new item from the Add of the list concerned and fill it in
 * place, so the order of the calls is the order of creation.
 */
#include "demo/sample.h"

#include <string>

#include "demo/settings.h"

namespace demo {

using trackdata::TPointInfo;
using trackdata::TTrack;
using trackdata::TTrackData;
using trackdata::TWayPoint;

namespace {

struct TrackValues {
  const char* lat0;
  const char* lon0;
  const char* ele0;
  struct {
    const char *lat, *lon, *ele, *time;
    // The same position as in lat and lon, here as numbers; AddPoint receives both forms, so a
    // changed coordinate must be edited in both.
    double latF, lonF;
  } points[2];
  std::int32_t width, color;
  const char* name;
};

void AddTrack(TTrackData& data, const TrackValues& v) {
  // The cast is unchecked and relies on TrackList creating TTrack items; the casts for points and
  // waypoints depend on their lists likewise.
  auto* track = static_cast<TTrack*>(data.TrackList()->Add());
  // The first point gets only position and elevation through setters, with no time or numeric
  // coordinates passed; the two in v.points go through AddPoint with all six values.
  auto* first = static_cast<TPointInfo*>(track->TrackPoints()->Add());
  first->SetLat(v.lat0);
  first->SetLon(v.lon0);
  first->SetEle(v.ele0);
  for (const auto& p : v.points)
    track->TrackPoints()->AddPoint(p.lat, p.lon, p.ele, p.time, p.latF, p.lonF);
  track->SetPaintWidth(v.width);
  track->SetPaintColor(v.color);
  track->SetTrackName(v.name);
}

void AddWayPoint(TTrackData& data, const char* nombre, const char* desc, const char* lat,
                 const char* lon) {
  auto* wayPoint = static_cast<TWayPoint*>(data.WayPointList()->Add());
  wayPoint->SetNombre(nombre);
  wayPoint->SetDesc(desc);
  wayPoint->SetLat(lat);
  wayPoint->SetLon(lon);
}

}  // namespace

std::unique_ptr<TTrackData> BuildSampleTrackData() {
  auto data = std::make_unique<TTrackData>(nullptr);
  data->SetCreator("-Trevol\xED- Marzuk");  // Windows-1252 i acute
  data->SetVersion("v.1.0");
  data->SetHRef(std::string(AuthorWebAddress));
  // A hex escape runs on through every following hex digit. It ends here because "n" is not one; a
  // letter from a to f would need a split literal.
  data->SetText("Importaci\xF3n de tracks");  // Windows-1252 o acute
  data->SetTime("01/01/2013 08:00:00");
  AddTrack(*data, {"2.11",
                   "4.23",
                   "120",
                   {{"2.111", "4.333", "120", "01/01/2013 08:00:00", 2.111, 4.333},
                    {"2.234", "4.123", "125", "02:01/2013 08:00:05", 2.234, 4.123}},
                   3,
                   255,
                   "Track 1 -sendero-"});
  AddTrack(*data, {"2.90",
                   "4.55",
                   "320",
                   {{"2.333", "4.444", "180", "11/01/2013 07:00:00", 2.333, 4.444},
                    {"2.666", "4.666", "185", "12:01/2013 07:00:05", 2.666, 4.666}},
                   3,
                   32768,
                   "Track 2 -pista forestal-"});
  AddWayPoint(*data, "waypoint1", "Waypoint 1 -Inicio-", "2.12", "4.23");
  AddWayPoint(*data, "waypoint2", "Waypoint 2 -Final-", "2.65", "4.45");
  return data;
}

}  // namespace demo
