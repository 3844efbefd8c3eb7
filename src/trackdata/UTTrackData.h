// The track data model: a track data set owns a list of tracks and a list of
// waypoints; every track owns its list of track points. Everything the model
// carries is a published property, and every class lists itself as text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/strings.h>

namespace trackdata {

class TPointInfo : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TPointInfo, rtl::TCollectionItem)

 public:
  // Used when an item is added to a point list: empty strings, zero doubles.
  explicit TPointInfo(rtl::TCollection* collection);
  // The filling constructor: four strings then two doubles.
  TPointInfo(rtl::TCollection* collection, std::string lat, std::string lon, std::string ele,
             std::string time, double latF, double lonF);

  // Appends the point's listing line and returns it in line as well.
  virtual void _debugLine(rtl::TStrings& strings, std::string& line) const;

  const std::string& Lat() const noexcept { return FLat; }
  const std::string& Lon() const noexcept { return FLon; }
  const std::string& Ele() const noexcept { return FEle; }
  const std::string& Time() const noexcept { return FTime; }
  double LatF() const noexcept { return FLatF; }
  double LonF() const noexcept { return FLonF; }
  void SetLat(std::string v) { FLat = std::move(v); }
  void SetLon(std::string v) { FLon = std::move(v); }
  void SetEle(std::string v) { FEle = std::move(v); }
  void SetTime(std::string v) { FTime = std::move(v); }
  void SetLatF(double v) noexcept { FLatF = v; }
  void SetLonF(double v) noexcept { FLonF = v; }

  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(Prop<&TPointInfo::FLat>("Lat"), Prop<&TPointInfo::FLon>("Lon"),
                           Prop<&TPointInfo::FEle>("Ele"), Prop<&TPointInfo::FTime>("Time"),
                           Prop<&TPointInfo::FLatF>("LatF"), Prop<&TPointInfo::FLonF>("LonF"));
  }

 private:
  std::string FLat, FLon, FEle, FTime;
  double FLatF = 0, FLonF = 0;
};

class TWayPoint : public TPointInfo {
  OBJECTTEXT_CLASS(TWayPoint, TPointInfo)

 public:
  using TPointInfo::TPointInfo;
  TWayPoint(rtl::TCollection* collection, std::string nombre, std::string desc, std::string simbolo,
            std::string lat, std::string lon, std::string ele, std::string time, double latF,
            double lonF);

  void _debugLine(rtl::TStrings& strings, std::string& line) const override;

  const std::string& Nombre() const noexcept { return FNombre; }
  const std::string& Desc() const noexcept { return FDesc; }
  const std::string& Simbolo() const noexcept { return FSimbolo; }
  void SetNombre(std::string v) { FNombre = std::move(v); }
  void SetDesc(std::string v) { FDesc = std::move(v); }
  void SetSimbolo(std::string v) { FSimbolo = std::move(v); }

  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(Prop<&TWayPoint::FNombre>("Nombre"), Prop<&TWayPoint::FDesc>("Desc"),
                           Prop<&TWayPoint::FSimbolo>("Simbolo"));
  }

 private:
  std::string FNombre, FDesc, FSimbolo;
};

class TPointList : public rtl::TCollection {
  OBJECTTEXT_CLASS(TPointList, rtl::TCollection)

 public:
  explicit TPointList(const rtl::TClassInfo& itemClass) : TCollection(itemClass) {}

  // Appends a point made by the filling constructor.
  void AddPoint(std::string lat, std::string lon, std::string ele, std::string time, double latF,
                double lonF);
  TPointInfo* GetPoint(int index) const { return static_cast<TPointInfo*>(Items(index)); }

  void _debug(rtl::TStrings& strings) const;
  void _debugCount(rtl::TStrings& strings) const;
};

class TTrack : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TTrack, rtl::TCollectionItem)

 public:
  // Also the item class's virtual constructor: every track gets its own points.
  explicit TTrack(rtl::TCollection* collection);
  ~TTrack() override;

  void _debug(rtl::TStrings& strings) const;

  TPointList* TrackPoints() const noexcept { return FTrackPoints.get(); }
  const std::string& TrackName() const noexcept { return FTrackName; }
  std::int32_t PaintWidth() const noexcept { return FPaintWidth; }
  std::int32_t PaintColor() const noexcept { return FPaintColor; }
  void SetTrackName(std::string v) { FTrackName = std::move(v); }
  void SetPaintWidth(std::int32_t v) noexcept { FPaintWidth = v; }
  void SetPaintColor(std::int32_t v) noexcept { FPaintColor = v; }

  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(
        Prop<&TTrack::FTrackPoints>("TrackPoints"), Prop<&TTrack::FTrackName>("TrackName"),
        Prop<&TTrack::FPaintWidth>("PaintWidth"), Prop<&TTrack::FPaintColor>("PaintColor"));
  }

 private:
  std::unique_ptr<TPointList> FTrackPoints;
  std::string FTrackName;
  std::int32_t FPaintWidth = 0, FPaintColor = 0;
};

class TTrackList : public rtl::TCollection {
  OBJECTTEXT_CLASS(TTrackList, rtl::TCollection)

 public:
  // The argument is not consulted: the items are always tracks.
  explicit TTrackList(const rtl::TClassInfo& itemClass);

  TTrack* GetTrack(int index) const { return static_cast<TTrack*>(Items(index)); }
  void _debug(rtl::TStrings& strings) const;
};

class TWayPointList : public rtl::TCollection {
  OBJECTTEXT_CLASS(TWayPointList, rtl::TCollection)

 public:
  explicit TWayPointList(const rtl::TClassInfo& itemClass) : TCollection(itemClass) {}

  TWayPoint* GetWayPoint(int index) const { return static_cast<TWayPoint*>(Items(index)); }
  void _debug(rtl::TStrings& strings) const;
};

class TTrackData : public rtl::TComponent {
  OBJECTTEXT_CLASS(TTrackData, rtl::TComponent)

 public:
  // Also the class's virtual constructor: both lists exist before any
  // property is read.
  explicit TTrackData(rtl::TComponent* owner);
  ~TTrackData() override;

  void _debug(rtl::TStrings& strings) const;

  const std::string& Creator() const noexcept { return FCreator; }
  const std::string& Version() const noexcept { return FVersion; }
  const std::string& Xsi() const noexcept { return FXsi; }
  const std::string& HRef() const noexcept { return FHRef; }
  const std::string& Text() const noexcept { return FText; }
  const std::string& Time() const noexcept { return FTime; }
  const std::string& MinLat() const noexcept { return FMinLat; }
  const std::string& MinLon() const noexcept { return FMinLon; }
  const std::string& MaxLat() const noexcept { return FMaxLat; }
  const std::string& MaxLon() const noexcept { return FMaxLon; }
  void SetCreator(std::string v) { FCreator = std::move(v); }
  void SetVersion(std::string v) { FVersion = std::move(v); }
  void SetXsi(std::string v) { FXsi = std::move(v); }
  void SetHRef(std::string v) { FHRef = std::move(v); }
  void SetText(std::string v) { FText = std::move(v); }
  void SetTime(std::string v) { FTime = std::move(v); }
  void SetMinLat(std::string v) { FMinLat = std::move(v); }
  void SetMinLon(std::string v) { FMinLon = std::move(v); }
  void SetMaxLat(std::string v) { FMaxLat = std::move(v); }
  void SetMaxLon(std::string v) { FMaxLon = std::move(v); }

  TTrackList* TrackList() const noexcept { return FTrackList.get(); }
  TWayPointList* WayPointList() const noexcept { return FWayPointList.get(); }

  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(
        Prop<&TTrackData::FCreator>("Creator"), Prop<&TTrackData::FVersion>("Version"),
        Prop<&TTrackData::FXsi>("Xsi"), Prop<&TTrackData::FHRef>("HRef"),
        Prop<&TTrackData::FText>("Text"), Prop<&TTrackData::FTime>("Time"),
        Prop<&TTrackData::FMinLat>("MinLat"), Prop<&TTrackData::FMinLon>("MinLon"),
        Prop<&TTrackData::FMaxLat>("MaxLat"), Prop<&TTrackData::FMaxLon>("MaxLon"),
        Prop<&TTrackData::FTrackList>("TrackList"),
        Prop<&TTrackData::FWayPointList>("WayPointList"));
  }

 private:
  std::string FCreator, FVersion, FXsi, FHRef, FText, FTime;
  std::string FMinLat, FMinLon, FMaxLat, FMaxLon;
  std::unique_ptr<TTrackList> FTrackList;
  std::unique_ptr<TWayPointList> FWayPointList;
};

// Unit start registers TTrack, TTrackData and TTrackList (and so their
// bases); unit stop removes those three. Start runs before main and stop
// after it; both may be called again, for tests.
void UnitStart();
void UnitStop();

}  // namespace trackdata
