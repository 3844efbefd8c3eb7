/*
 * Builds the track data objects, writes them out as indented text lines and registers their
 * classes. Items join their list through the base constructor and the list frees them; a track
 * owns its point list, and TTrackData owns the track and waypoint lists. The _debug calls run down
 * that same tree, adding lines to one string list. Registration happens in the constructor of a
 * static object and is undone in its destructor.
 */
#include "trackdata/UTTrackData.h"

#include <objecttext/rtl/format.h>
#include <objecttext/rtl/registry.h>

namespace trackdata {

namespace {
constexpr std::string_view kSeparator = "---------------------------------";
}

// ---- TPointInfo ----

TPointInfo::TPointInfo(rtl::TCollection* collection) : TCollectionItem(collection) {}

TPointInfo::TPointInfo(rtl::TCollection* collection, std::string lat, std::string lon,
                       std::string ele, std::string time, double latF, double lonF)
    : TCollectionItem(collection) {
  // By now the base constructor has put the item in its collection and told it of the change, so
  // an Update run then saw these fields still empty.
  FEle = std::move(ele);
  FLat = std::move(lat);
  FLon = std::move(lon);
  FTime = std::move(time);
  FLatF = latF;
  FLonF = lonF;
}

void TPointInfo::_debugLine(rtl::TStrings& strings, std::string& line) const {
  line = "          lat:" + FLat + " lon:" + FLon + " Ele:" + FEle + " Time: " + FTime;
  strings.Add(line);
}

// ---- TWayPoint ----

TWayPoint::TWayPoint(rtl::TCollection* collection, std::string nombre, std::string desc,
                     std::string simbolo, std::string lat, std::string lon, std::string ele,
                     std::string time, double latF, double lonF)
    : TPointInfo(collection, std::move(lat), std::move(lon), std::move(ele), std::move(time), latF,
                 lonF) {
  FNombre = std::move(nombre);
  FDesc = std::move(desc);
  FSimbolo = std::move(simbolo);
}

void TWayPoint::_debugLine(rtl::TStrings& strings, std::string& line) const {
  line = "          (" + FNombre + "/" + FDesc + ")  lat:" + Lat() + " lon:" + Lon() +
         " Ele:" + Ele() + " Time: " + Time();
  strings.Add(line);
}

// ---- TPointList ----

void TPointList::AddPoint(std::string lat, std::string lon, std::string ele, std::string time,
                          double latF, double lonF) {
  // The pointer is not kept here: the constructor hands the item to this list, which deletes it.
  new TPointInfo(this, std::move(lat), std::move(lon), std::move(ele), std::move(time), latF, lonF);
}

void TPointList::_debug(rtl::TStrings& strings) const {
  std::string line;
  for (int i = 0; i < Count(); ++i) {
    // Each point adds two lines: _debugLine adds its own and leaves it in line, which is then
    // added again eight spaces further in.
    GetPoint(i)->_debugLine(strings, line);
    strings.Add("        " + line);
  }
}

void TPointList::_debugCount(rtl::TStrings& strings) const {
  strings.Add(rtl::Format("        definidos %d puntos", {std::int64_t{Count()}}));
}

// ---- TTrack ----

TTrack::TTrack(rtl::TCollection* collection)
    : TCollectionItem(collection),
      FTrackPoints(std::make_unique<TPointList>(TPointInfo::StaticClass())) {}

TTrack::~TTrack() {
  // Frees the points while the track is still whole; the base destructor then takes the track off
  // its list.
  FTrackPoints.reset();
}

void TTrack::_debug(rtl::TStrings& strings) const {
  strings.Add("TrackName: " + FTrackName);
  strings.Add("Width: " + rtl::IntToStr(FPaintWidth));
  strings.Add("Color: " + rtl::IntToStr(FPaintColor));
  FTrackPoints->_debug(strings);
}

// ---- TTrackList ----

TTrackList::TTrackList(const rtl::TClassInfo& /*itemClass*/) : TCollection(TTrack::StaticClass()) {}

void TTrackList::_debug(rtl::TStrings& strings) const {
  for (int i = 0; i < Count(); ++i) {
    const TTrack* track = GetTrack(i);
    strings.Add("  TRACK: " + track->TrackName());
    track->_debug(strings);
  }
}

// ---- TWayPointList ----

void TWayPointList::_debug(rtl::TStrings& strings) const {
  std::string line;
  for (int i = 0; i < Count(); ++i) {
    const TWayPoint* wayPoint = GetWayPoint(i);
    strings.Add("  WAYPOINT: " + wayPoint->Nombre());
    wayPoint->_debugLine(strings, line);
  }
}

// ---- TTrackData ----

TTrackData::TTrackData(rtl::TComponent* owner)
    : TComponent(owner),
      FTrackList(std::make_unique<TTrackList>(TTrack::StaticClass())),
      FWayPointList(std::make_unique<TWayPointList>(TWayPoint::StaticClass())) {}

TTrackData::~TTrackData() {
  // Tracks go before waypoints; left to the members' own order it would be the reverse.
  FTrackList.reset();
  FWayPointList.reset();
}

void TTrackData::_debug(rtl::TStrings& strings) const {
  strings.Add("-------- Track debug ------------");
  strings.Add("Version: " + FVersion);
  strings.Add("XSi: " + FXsi);
  strings.Add("Creador: " + FCreator);
  strings.Add("HRef: " + FHRef);
  strings.Add("Time: " + FTime);
  strings.Add("Text: " + FText);
  strings.Add("Min. Lat: " + FMinLat);
  strings.Add("Max. Lat: " + FMaxLat);
  strings.Add("Min. Lon: " + FMinLon);
  strings.Add("Max. Lon: " + FMaxLon);
  strings.Add(kSeparator);
  FTrackList->_debug(strings);
  strings.Add(kSeparator);
  FWayPointList->_debug(strings);
  strings.Add(kSeparator);
}

// ---- unit start and stop ----

void UnitStart() {
  // Each call also registers the bases not yet known. Repeating it changes nothing, as a name
  // already held by the same class is accepted.
  rtl::RegisterClass<TTrack>();
  rtl::RegisterClass<TTrackData>();
  rtl::RegisterClass<TTrackList>();
}

void UnitStop() {
  // Just these three names go; the bases registered with them stay.
  rtl::UnRegisterClass<TTrackList>();
  rtl::UnRegisterClass<TTrackData>();
  rtl::UnRegisterClass<TTrack>();
}

namespace {
// Starts the unit when the program loads and stops it when the program ends.
struct Unit {
  // A refused registration throws from here during static initialisation, which ends the program
  // through std::terminate.
  Unit() { UnitStart(); }
  // The registry is a function static built no later than UnitStart, so it is destroyed after
  // theUnit and is still there for this call.
  ~Unit() { UnitStop(); }
} const theUnit;
}  // namespace

}  // namespace trackdata
