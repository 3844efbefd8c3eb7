#include "trackdata/UTTrackData.h"

#include <objecttext/rtl/format.h>
#include <objecttext/rtl/registry.h>

namespace trackdata {

using rtl::FieldProperty;
using rtl::MakeClassInfo;

namespace {
constexpr std::string_view kSeparator = "---------------------------------";
}

// ---- TPointInfo ----

const rtl::TClassInfo& TPointInfo::StaticClass() {
  static const rtl::TClassInfo info = MakeClassInfo<TPointInfo>(
      "TPointInfo", &rtl::TCollectionItem::StaticClass(),
      {FieldProperty<&TPointInfo::FLat>("Lat"), FieldProperty<&TPointInfo::FLon>("Lon"),
       FieldProperty<&TPointInfo::FEle>("Ele"), FieldProperty<&TPointInfo::FTime>("Time"),
       FieldProperty<&TPointInfo::FLatF>("LatF"), FieldProperty<&TPointInfo::FLonF>("LonF")});
  return info;
}

TPointInfo::TPointInfo(rtl::TCollection* collection) : TCollectionItem(collection) {}

TPointInfo::TPointInfo(rtl::TCollection* collection, std::string lat, std::string lon,
                       std::string ele, std::string time, double latF, double lonF)
    : TCollectionItem(collection) {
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

const rtl::TClassInfo& TWayPoint::StaticClass() {
  static const rtl::TClassInfo info = MakeClassInfo<TWayPoint>(
      "TWayPoint", &TPointInfo::StaticClass(),
      {FieldProperty<&TWayPoint::FNombre>("Nombre"), FieldProperty<&TWayPoint::FDesc>("Desc"),
       FieldProperty<&TWayPoint::FSimbolo>("Simbolo")});
  return info;
}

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

const rtl::TClassInfo& TPointList::StaticClass() {
  static const rtl::TClassInfo info =
      MakeClassInfo<TPointList>("TPointList", &rtl::TCollection::StaticClass(), {});
  return info;
}

void TPointList::AddPoint(std::string lat, std::string lon, std::string ele, std::string time,
                          double latF, double lonF) {
  new TPointInfo(this, std::move(lat), std::move(lon), std::move(ele), std::move(time), latF, lonF);
}

void TPointList::_debug(rtl::TStrings& strings) const {
  std::string line;
  for (int i = 0; i < Count(); ++i) {
    GetPoint(i)->_debugLine(strings, line);
    strings.Add("        " + line);
  }
}

void TPointList::_debugCount(rtl::TStrings& strings) const {
  strings.Add(rtl::Format("        definidos %d puntos", {std::int64_t{Count()}}));
}

// ---- TTrack ----

const rtl::TClassInfo& TTrack::StaticClass() {
  static const rtl::TClassInfo info =
      MakeClassInfo<TTrack>("TTrack", &rtl::TCollectionItem::StaticClass(),
                            {FieldProperty<&TTrack::FTrackPoints>("TrackPoints"),
                             FieldProperty<&TTrack::FTrackName>("TrackName"),
                             FieldProperty<&TTrack::FPaintWidth>("PaintWidth"),
                             FieldProperty<&TTrack::FPaintColor>("PaintColor")});
  return info;
}

TTrack::TTrack(rtl::TCollection* collection)
    : TCollectionItem(collection),
      FTrackPoints(std::make_unique<TPointList>(TPointInfo::StaticClass())) {}

TTrack::~TTrack() {
  FTrackPoints.reset();
}

void TTrack::_debug(rtl::TStrings& strings) const {
  strings.Add("TrackName: " + FTrackName);
  strings.Add("Width: " + rtl::IntToStr(FPaintWidth));
  strings.Add("Color: " + rtl::IntToStr(FPaintColor));
  FTrackPoints->_debug(strings);
}

// ---- TTrackList ----

const rtl::TClassInfo& TTrackList::StaticClass() {
  static const rtl::TClassInfo info =
      MakeClassInfo<TTrackList>("TTrackList", &rtl::TCollection::StaticClass(), {});
  return info;
}

TTrackList::TTrackList(const rtl::TClassInfo& /*itemClass*/) : TCollection(TTrack::StaticClass()) {}

void TTrackList::_debug(rtl::TStrings& strings) const {
  for (int i = 0; i < Count(); ++i) {
    const TTrack* track = GetTrack(i);
    strings.Add("  TRACK: " + track->TrackName());
    track->_debug(strings);
  }
}

// ---- TWayPointList ----

const rtl::TClassInfo& TWayPointList::StaticClass() {
  static const rtl::TClassInfo info =
      MakeClassInfo<TWayPointList>("TWayPointList", &rtl::TCollection::StaticClass(), {});
  return info;
}

void TWayPointList::_debug(rtl::TStrings& strings) const {
  std::string line;
  for (int i = 0; i < Count(); ++i) {
    const TWayPoint* wayPoint = GetWayPoint(i);
    strings.Add("  WAYPOINT: " + wayPoint->Nombre());
    wayPoint->_debugLine(strings, line);
  }
}

// ---- TTrackData ----

const rtl::TClassInfo& TTrackData::StaticClass() {
  static const rtl::TClassInfo info = MakeClassInfo<TTrackData>(
      "TTrackData", &rtl::TComponent::StaticClass(),
      {FieldProperty<&TTrackData::FCreator>("Creator"),
       FieldProperty<&TTrackData::FVersion>("Version"), FieldProperty<&TTrackData::FXsi>("Xsi"),
       FieldProperty<&TTrackData::FHRef>("HRef"), FieldProperty<&TTrackData::FText>("Text"),
       FieldProperty<&TTrackData::FTime>("Time"), FieldProperty<&TTrackData::FMinLat>("MinLat"),
       FieldProperty<&TTrackData::FMinLon>("MinLon"), FieldProperty<&TTrackData::FMaxLat>("MaxLat"),
       FieldProperty<&TTrackData::FMaxLon>("MaxLon"),
       FieldProperty<&TTrackData::FTrackList>("TrackList"),
       FieldProperty<&TTrackData::FWayPointList>("WayPointList")});
  return info;
}

TTrackData::TTrackData(rtl::TComponent* owner)
    : TComponent(owner),
      FTrackList(std::make_unique<TTrackList>(TTrack::StaticClass())),
      FWayPointList(std::make_unique<TWayPointList>(TWayPoint::StaticClass())) {}

TTrackData::~TTrackData() {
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
  rtl::RegisterClass(TTrack::StaticClass());
  rtl::RegisterClass(TTrackData::StaticClass());
  rtl::RegisterClass(TTrackList::StaticClass());
}

void UnitStop() {
  rtl::UnRegisterClass(TTrackList::StaticClass());
  rtl::UnRegisterClass(TTrackData::StaticClass());
  rtl::UnRegisterClass(TTrack::StaticClass());
}

namespace {
// Starts the unit when the program loads and stops it when the program ends.
struct Unit {
  Unit() { UnitStart(); }
  ~Unit() { UnitStop(); }
} const theUnit;
}  // namespace

}  // namespace trackdata
