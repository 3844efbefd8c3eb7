// Any bytes read by the component track data and by a plain struct of the
// same names and kinds: under fail and under skip, the same failure with its
// place, the same warnings, and the same values (the plain struct's written
// and read back by the component class, so that both are laid out alike).
#include <string>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/plain.h>
#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/exceptions.h>
#include "fuzz_target.h"
#include "trackdata/UTTrackData.h"

namespace mirror {

using objecttext::Digits15;
using objecttext::Windows1252;

// The component classes' strings are Windows-1252 and their doubles of 15
// digits.
struct TPointInfo {
  std::string Lat, Lon, Ele, Time;
  double LatF = 0, LonF = 0;
};
OBJECTTEXT_DESCRIBE(TPointInfo, (Lat, Windows1252), (Lon, Windows1252), (Ele, Windows1252),
                    (Time, Windows1252), (LatF, Digits15), (LonF, Digits15))
struct TWayPoint {
  std::string Lat, Lon, Ele, Time;
  double LatF = 0, LonF = 0;
  std::string Nombre, Desc, Simbolo;
};
OBJECTTEXT_DESCRIBE(TWayPoint, (Lat, Windows1252), (Lon, Windows1252), (Ele, Windows1252),
                    (Time, Windows1252), (LatF, Digits15), (LonF, Digits15), (Nombre, Windows1252),
                    (Desc, Windows1252), (Simbolo, Windows1252))
struct TTrack {
  std::vector<TPointInfo> TrackPoints;
  std::string TrackName;
  std::int32_t PaintWidth = 0, PaintColor = 0;
};
OBJECTTEXT_DESCRIBE(TTrack, TrackPoints, (TrackName, Windows1252), PaintWidth, PaintColor)
struct TTrackData {
  std::string Creator, Version, Xsi, HRef, Text, Time, MinLat, MinLon, MaxLat, MaxLon;
  std::vector<TTrack> TrackList;
  std::vector<TWayPoint> WayPointList;
};
OBJECTTEXT_DESCRIBE(TTrackData, (Creator, Windows1252), (Version, Windows1252), (Xsi, Windows1252),
                    (HRef, Windows1252), (Text, Windows1252), (Time, Windows1252),
                    (MinLat, Windows1252), (MinLon, Windows1252), (MaxLat, Windows1252),
                    (MaxLon, Windows1252), TrackList, WayPointList)

}  // namespace mirror

namespace {

using objecttext::TReadWarning;

std::string Shown(const rtl::Exception& e) {
  std::string shown = std::string(e.ClassName()) + ": " + e.Message();
  if (e.Place())
    shown += " @ " + std::to_string(e.Place()->Line) + ":" + std::to_string(e.Place()->Column) +
             " " + e.Place()->Path;
  return shown;
}

std::string Shown(const std::vector<TReadWarning>& warnings) {
  std::string shown;
  for (const TReadWarning& w : warnings)
    shown += w.Message + " @ " + std::to_string(w.Line) + ":" + std::to_string(w.Column) + " " +
             w.Path + "\n";
  return shown;
}

// The written values, without the header: a plain struct has no object name.
std::string Body(const std::string& written) {
  return written.substr(written.find('\n'));
}

// What a component has and a plain struct has not: a name, a design
// position, a tag, children and an ancestor's block. The lexer may end a
// token inside what looks like one word ("9Stag"), so any of their words
// anywhere but in the member TrackName counts.
bool OnlyAComponentReads(std::string_view text) {
  std::string lower = rtl::AsciiLowerCase(text);
  for (std::size_t at = lower.find("trackname"); at != std::string::npos;
       at = lower.find("trackname", at))
    lower.replace(at, 9, "track");
  for (const char* word : {"name", "left", "top", "tag", "inherited", "inline"})
    if (lower.find(word) != std::string::npos) return true;
  const std::size_t first = lower.find("object");
  return first != std::string::npos && lower.find("object", first + 1) != std::string::npos;
}

// Whether the text holds an empty collection value, "<" and ">" with only
// blanks (any control character or space) between: it empties a plain
// struct's vector, where a component's list keeps the items an earlier entry
// gave it.
bool HoldsEmptyCollection(std::string_view text) {
  for (std::size_t open = text.find('<'); open != std::string_view::npos;
       open = text.find('<', open + 1)) {
    std::size_t next = open + 1;
    while (next < text.size() && static_cast<unsigned char>(text[next]) <= ' ') ++next;
    if (next < text.size() && text[next] == '>') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::AsText(data, size);
  if (OnlyAComponentReads(text)) return 0;
  for (const auto policy : {objecttext::TUnknownPolicy::Fail, objecttext::TUnknownPolicy::Skip}) {
    std::vector<TReadWarning> componentWarnings, plainWarnings;
    std::string component, plain;
    bool componentRead = false, plainRead = false;
    try {
      component = Body(objecttext::ClassesToString(
          *objecttext::StringToClasses<trackdata::TTrackData>(text, {policy, &componentWarnings})));
      componentRead = true;
    } catch (const rtl::Exception& e) {
      component = Shown(e);
    }
    std::string written;
    try {
      mirror::TTrackData value;
      objecttext::Read(text, value, {policy, &plainWarnings});
      written = objecttext::Write(value);
      plainRead = true;
    } catch (const rtl::Exception& e) {
      plain = Shown(e);
    }
    if (plainRead) {
      try {
        plain = Body(objecttext::ClassesToString(
            *objecttext::StringToClasses<trackdata::TTrackData>(written)));
      } catch (const rtl::Exception&) {
        // What the written form cannot bring back (a double rounded to 15
        // digits past the largest) is the round trip target's concern.
        return 0;
      }
    }
    // A plain type knows no registry: a root class that no one registered
    // fails as another class does.
    if (component.starts_with("EClassNotFound") &&
        plain.find("cannot be read into") != std::string::npos)
      return 0;
    const bool bothRead = componentRead && plainRead;
    if ((component != plain && !(bothRead && HoldsEmptyCollection(text))) ||
        Shown(componentWarnings) != Shown(plainWarnings))
      fuzzing::Fail("the component and the plain reading differ",
                    std::string(text) + "\n---- component\n" + component + "\n" +
                        Shown(componentWarnings) + "---- plain\n" + plain + "\n" +
                        Shown(plainWarnings));
  }
  return 0;
}
