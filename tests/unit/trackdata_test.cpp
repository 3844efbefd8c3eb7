/*
 * Checks the track data classes from three sides: the debug listing they print, the way items
 * enter and leave their lists, and the class information and registry behind them. Most tests
 * build a small TTrackData by hand or take the demo sample, then compare listed lines or property
 * values exactly. The registry is shared by the whole process, so the last test, which empties
 * part of it, has to fill it again before it ends.
 */
#include <gtest/gtest.h>

#include <objecttext/rtl/registry.h>
#include <objecttext/rtl/strings.h>
#include "demo/sample.h"
#include "demo/settings.h"
#include "sample_text.h"
#include "trackdata/UTTrackData.h"

using namespace trackdata;

namespace {

// Collects the lines in a new list on each call, because _debug() appends to whatever the list
// already holds.
std::vector<std::string> Listing(const TTrackData& data) {
  rtl::TStringList lines;
  data._debug(lines);
  return lines.Lines();
}

TEST(TrackDataListing, SampleListsTheThirtyEightLines) {
  auto sample = demo::BuildSampleTrackData();
  EXPECT_EQ(Listing(*sample), testing_fixtures::SampleListingLines());
}

TEST(TrackDataListing, EmptyDataSetListsFourteenLinesAndTwiceDoubles) {
  TTrackData data(nullptr);
  rtl::TStringList lines;
  data._debug(lines);
  ASSERT_EQ(lines.Count(), 14u);
  // The last three lines of an empty listing are identical, so comparing neighbours is enough to
  // pin them.
  EXPECT_EQ(lines[11], lines[12]);
  EXPECT_EQ(lines[12], lines[13]);
  // The second call appends to the same list: 14 + 14 = 28 lines, with the heading of the second
  // listing at index 14.
  data._debug(lines);
  ASSERT_EQ(lines.Count(), 28u);
  EXPECT_EQ(lines[14], "-------- Track debug ------------");
}

TEST(TrackDataListing, TrackWithoutPointsAndPointCount) {
  TTrackData data(nullptr);
  auto* track = static_cast<TTrack*>(data.TrackList()->Add());
  track->SetTrackName("t");
  // A negative colour has to be listed as a signed number, here "-5".
  track->SetPaintColor(-5);
  rtl::TStringList lines;
  data.TrackList()->_debug(lines);
  EXPECT_EQ(lines.Lines(),
            (std::vector<std::string>{"  TRACK: t", "TrackName: t", "Width: 0", "Color: -5"}));
  // Coordinates are passed both as text and as numbers; the line checked below shows the text
  // values.
  track->TrackPoints()->AddPoint("1", "2", "3", "x\r\ny", 1, 2);
  rtl::TStringList count;
  track->TrackPoints()->_debugCount(count);
  EXPECT_EQ(count.Lines(), std::vector<std::string>{"        definidos 1 puntos"});
  std::string line;
  rtl::TStringList one;
  // _debugLine() delivers its result twice, in the string passed to it and as one entry added to
  // the list.
  track->TrackPoints()->GetPoint(0)->_debugLine(one, line);
  EXPECT_EQ(line, "          lat:1 lon:2 Ele:3 Time: x\r\ny");  // line breaks kept as they are
  EXPECT_EQ(one.Lines(), std::vector<std::string>{line});
}

TEST(TrackDataModel, AddedItemsStartEmpty) {
  TTrackData data(nullptr);
  auto* track = static_cast<TTrack*>(data.TrackList()->Add());
  EXPECT_EQ(track->ClassName(), "TTrack");
  ASSERT_NE(track->TrackPoints(), nullptr);
  EXPECT_EQ(track->TrackPoints()->Count(), 0);
  EXPECT_EQ(track->TrackName(), "");
  EXPECT_EQ(track->PaintWidth(), 0);
  EXPECT_EQ(track->PaintColor(), 0);

  auto* point = static_cast<TPointInfo*>(track->TrackPoints()->Add());
  EXPECT_EQ(point->ClassName(), "TPointInfo");
  // The joined string is empty only if each of the four fields is empty.
  EXPECT_EQ(point->Lat() + point->Lon() + point->Ele() + point->Time(), "");
  EXPECT_EQ(point->LatF(), 0.0);
  EXPECT_EQ(point->LonF(), 0.0);

  // The empty point added above keeps index 0, so this one lands at index 1.
  track->TrackPoints()->AddPoint("a", "b", "c", "d", 1.5, 2.5);
  ASSERT_EQ(track->TrackPoints()->Count(), 2);
  TPointInfo* second = track->TrackPoints()->GetPoint(1);
  EXPECT_EQ(second->Index(), 1);
  EXPECT_EQ(second->Lat() + second->Lon() + second->Ele() + second->Time(), "abcd");
  // The two numbers differ, 1.5 and 2.5, so a mix-up of latitude and longitude would show here.
  EXPECT_EQ(second->LonF(), 2.5);

  auto* wayPoint = static_cast<TWayPoint*>(data.WayPointList()->Add());
  EXPECT_EQ(wayPoint->ClassName(), "TWayPoint");
  EXPECT_EQ(wayPoint->Nombre() + wayPoint->Desc() + wayPoint->Simbolo(), "");
}

TEST(TrackDataModel, WayPointWithAndWithoutCollection) {
  TTrackData data(nullptr);
  TWayPoint loose(nullptr, "n", "d", "s", "1", "2", "3", "t", 1, 2);
  EXPECT_EQ(loose.Collection(), nullptr);
  // Without a collection there is no position to report, and Index() gives -1.
  EXPECT_EQ(loose.Index(), -1);
  // Passing the list to the constructor is what enters the item; no Add() call follows, and the
  // list then returns this same pointer.
  auto* listed = new TWayPoint(data.WayPointList(), "n", "d", "s", "1", "2", "3", "t", 1, 2);
  EXPECT_EQ(data.WayPointList()->Count(), 1);
  EXPECT_EQ(data.WayPointList()->Items(0), listed);
  rtl::TStringList lines;
  data.WayPointList()->_debug(lines);
  EXPECT_EQ(lines.Lines(), (std::vector<std::string>{
                               "  WAYPOINT: n", "          (n/d)  lat:1 lon:2 Ele:3 Time: t"}));
}

TEST(TrackDataModel, FreeingATrackRemovesItFromItsList) {
  auto sample = demo::BuildSampleTrackData();
  TTrackList& tracks = *sample->TrackList();
  ASSERT_EQ(tracks.Count(), 2);
  TTrack* second = tracks.GetTrack(1);
  // Deleting the item directly also takes it out of its list. The track behind it moves up, from
  // index 1 to 0, and its pointer stays valid.
  delete tracks.GetTrack(0);
  ASSERT_EQ(tracks.Count(), 1);
  EXPECT_EQ(tracks.GetTrack(0), second);
  EXPECT_EQ(second->Index(), 0);
  tracks.Clear();
  EXPECT_EQ(tracks.Count(), 0);
}

// The vectors are compared element by element, so a property that is added, dropped or moved fails
// the test. Name and Tag head the list of TTrackData but are absent from the two item classes.
TEST(TrackDataModel, PublishedPropertiesInDeclarationOrder) {
  auto names = [](const rtl::TClassInfo& cls) {
    std::vector<std::string> out;
    for (const auto& p : cls.Properties) out.emplace_back(p.Name);
    return out;
  };
  EXPECT_EQ(names(TTrackData::StaticClass()),
            (std::vector<std::string>{"Name", "Tag", "Creator", "Version", "Xsi", "HRef", "Text",
                                      "Time", "MinLat", "MinLon", "MaxLat", "MaxLon", "TrackList",
                                      "WayPointList"}));
  EXPECT_EQ(names(TWayPoint::StaticClass()),
            (std::vector<std::string>{"Lat", "Lon", "Ele", "Time", "LatF", "LonF", "Nombre", "Desc",
                                      "Simbolo"}));
  EXPECT_EQ(names(TTrack::StaticClass()),
            (std::vector<std::string>{"TrackPoints", "TrackName", "PaintWidth", "PaintColor"}));
  // The odd spelling shows that property lookup ignores case.
  const rtl::TPropInfo* tag = TTrackData::StaticClass().FindProperty("tAG");
  ASSERT_NE(tag, nullptr);
  // Tag has an explicit default of 0, whereas PaintWidth below has no default at all, which is a
  // different state from a default of zero.
  EXPECT_EQ(tag->Default, 0);
  EXPECT_FALSE(TTrackData::StaticClass().FindProperty("name")->Stored);
  EXPECT_FALSE(TTrack::StaticClass().FindProperty("PaintWidth")->Default.has_value());
  EXPECT_EQ(TTrack::StaticClass().FindProperty("trackpoints")->Kind, rtl::TPropKind::Collection);
  EXPECT_EQ(TPointInfo::StaticClass().FindProperty("Nombre"), nullptr);
}

TEST(TrackDataUnit, RegistryAfterStartAndStop) {
  // These lookups succeed before the test calls UnitStart(), so the unit is already registered
  // when it begins. Names match in any case.
  for (const char* name : {"TTrackData", "ttrackdata", "TTrackList", "TTrack", "TComponent",
                           "TCollection", "TCollectionItem", "TPersistent"})
    EXPECT_NE(rtl::GetClass(name), nullptr) << name;
  for (const char* name : {"TPointInfo", "TWayPoint", "TPointList", "TWayPointList", ""})
    EXPECT_EQ(rtl::GetClass(name), nullptr) << name;
  // The registry hands out the address of the one static class description, so pointers can be
  // compared.
  EXPECT_EQ(rtl::GetClass("TTRACKDATA"), &TTrackData::StaticClass());
  EXPECT_TRUE(TTrackData::StaticClass().IsComponentClass());
  EXPECT_FALSE(TTrack::StaticClass().IsComponentClass());

  // UnitStop() withdraws this unit's classes but leaves TComponent registered. The checks up to
  // UnitStart() use EXPECT, which lets the test run on after a failure, so the registration is
  // still restored for other tests in the same process.
  UnitStop();
  for (const char* name : {"TTrackData", "TTrackList", "TTrack"})
    EXPECT_EQ(rtl::GetClass(name), nullptr) << name;
  EXPECT_NE(rtl::GetClass("TComponent"), nullptr);
  UnitStart();
  EXPECT_NE(rtl::GetClass("TTrackData"), nullptr);
}

}  // namespace
