/*
 * Writes and reads the plain track data structs with three JSON libraries. nlohmann builds a whole
 * tree in both directions; RapidJSON streams its output straight from the structs but reads
 * through a document tree; simdjson only reads, taking values from the text as it moves forward.
 * They differ on a missing field: nlohmann and simdjson throw, while the RapidJSON helpers Str,
 * Num and Int put an empty string or zero in its place. Field names are spelled out separately for
 * each library, so a new field has to be added in each.
 */
#include "json_peers.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "heap_counter.h"

namespace bench {

// ---- nlohmann::json: the usual free functions, found by argument lookup ----

void to_json(nlohmann::json& j, const PlainPoint& p) {
  // The list of pairs becomes a JSON object. nlohmann::json keeps its keys sorted, so the text has
  // Ele before Lat, unlike the order RapidJsonWrite uses.
  j = nlohmann::json{{"Lat", p.Lat},   {"Lon", p.Lon},   {"Ele", p.Ele},
                     {"Time", p.Time}, {"LatF", p.LatF}, {"LonF", p.LonF}};
}
void from_json(const nlohmann::json& j, PlainPoint& p) {
  // at throws when the key is missing and get_to when the type does not fit, so a point is either
  // read in full or ends the whole read.
  j.at("Lat").get_to(p.Lat);
  j.at("Lon").get_to(p.Lon);
  j.at("Ele").get_to(p.Ele);
  j.at("Time").get_to(p.Time);
  j.at("LatF").get_to(p.LatF);
  j.at("LonF").get_to(p.LonF);
}
void to_json(nlohmann::json& j, const PlainWayPoint& w) {
  // Must come first: it assigns a whole new object to j, which would wipe out names set earlier.
  // The result is one flat object with the point's fields and the waypoint's side by side.
  to_json(j, w.Point);
  j["Nombre"] = w.Nombre;
  j["Desc"] = w.Desc;
  j["Simbolo"] = w.Simbolo;
}
void from_json(const nlohmann::json& j, PlainWayPoint& w) {
  from_json(j, w.Point);
  j.at("Nombre").get_to(w.Nombre);
  j.at("Desc").get_to(w.Desc);
  j.at("Simbolo").get_to(w.Simbolo);
}
void to_json(nlohmann::json& j, const PlainTrack& t) {
  // The vector is converted element by element through the to_json for PlainPoint above.
  j = nlohmann::json{{"TrackPoints", t.TrackPoints},
                     {"TrackName", t.TrackName},
                     {"PaintWidth", t.PaintWidth},
                     {"PaintColor", t.PaintColor}};
}
void from_json(const nlohmann::json& j, PlainTrack& t) {
  j.at("TrackPoints").get_to(t.TrackPoints);
  j.at("TrackName").get_to(t.TrackName);
  j.at("PaintWidth").get_to(t.PaintWidth);
  j.at("PaintColor").get_to(t.PaintColor);
}
void to_json(nlohmann::json& j, const PlainTrackData& d) {
  j = nlohmann::json{
      {"Creator", d.Creator}, {"Version", d.Version},     {"Xsi", d.Xsi},
      {"HRef", d.HRef},       {"Text", d.Text},           {"Time", d.Time},
      {"MinLat", d.MinLat},   {"MinLon", d.MinLon},       {"MaxLat", d.MaxLat},
      {"MaxLon", d.MaxLon},   {"TrackList", d.TrackList}, {"WayPointList", d.WayPointList}};
}
void from_json(const nlohmann::json& j, PlainTrackData& d) {
  j.at("Creator").get_to(d.Creator);
  j.at("Version").get_to(d.Version);
  j.at("Xsi").get_to(d.Xsi);
  j.at("HRef").get_to(d.HRef);
  j.at("Text").get_to(d.Text);
  j.at("Time").get_to(d.Time);
  j.at("MinLat").get_to(d.MinLat);
  j.at("MinLon").get_to(d.MinLon);
  j.at("MaxLat").get_to(d.MaxLat);
  j.at("MaxLon").get_to(d.MaxLon);
  j.at("TrackList").get_to(d.TrackList);
  j.at("WayPointList").get_to(d.WayPointList);
}

std::string NlohmannWrite(const PlainTrackData& data) {
  const nlohmann::json j = data;
  // Indents by two spaces, as RapidJsonWrite does. dump throws on strings that are not valid
  // UTF-8, so the Windows-1252 set has to go through ToUtf8 first.
  return j.dump(2);
}

PlainTrackData NlohmannRead(std::string_view text) {
  // Works in two steps: parse builds the complete tree, then get copies it into the structs
  // through the from_json functions.
  return nlohmann::json::parse(text).get<PlainTrackData>();
}

// ---- RapidJSON ----

namespace {

template <class Writer>
void Put(Writer& w, const char* key, const std::string& value) {
  w.Key(key);
  // Passing the length saves a search for the terminator and keeps any zero byte inside the
  // string.
  w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// Writes members only and leaves opening and closing the object to the caller, so that a waypoint
// can add its own names to the same object.
template <class Writer>
void PutPoint(Writer& w, const PlainPoint& p) {
  Put(w, "Lat", p.Lat);
  Put(w, "Lon", p.Lon);
  Put(w, "Ele", p.Ele);
  Put(w, "Time", p.Time);
  w.Key("LatF");
  w.Double(p.LatF);
  w.Key("LonF");
  w.Double(p.LonF);
}

// The base allocator of a document whose memory the heap counter sees.
struct CountingMalloc {
  // Part of the allocator concept, though the pool frees through Free directly.
  [[maybe_unused]] static const bool kNeedFree = true;
  void* Malloc(std::size_t size) {
    // No block is made for a zero size, and Realloc treats a new size of zero as a release to
    // match.
    if (!size) return nullptr;
    void* block = std::malloc(size);
    heap::Allocated(block);
    return block;
  }
  void* Realloc(void* block, std::size_t, std::size_t newSize) {
    if (!newSize) {
      Free(block);
      return nullptr;
    }
    // The old block's size has to be taken off before realloc, which may free it. A null block is
    // ignored by the counter and makes realloc act as malloc.
    heap::Freed(block);
    void* moved = std::realloc(block, newSize);
    // When realloc fails the old block is still allocated, so it is counted again.
    heap::Allocated(moved ? moved : block);
    return moved;
  }
  static void Free(void* block) {
    // Freed reads the block's size, so it has to run while the block still exists.
    heap::Freed(block);
    std::free(block);
  }
};

// A missing key or a value of another type gives an empty string instead of an error.
template <class Value>
std::string Str(const Value& obj, const char* key) {
  auto it = obj.FindMember(key);
  if (it == obj.MemberEnd() || !it->value.IsString()) return {};
  return {it->value.GetString(), it->value.GetStringLength()};
}

template <class Value>
double Num(const Value& obj, const char* key) {
  auto it = obj.FindMember(key);
  // IsNumber also accepts integers, so a coordinate written as 41 is read as 41.0.
  return it != obj.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0.0;
}

template <class Value>
std::int32_t Int(const Value& obj, const char* key) {
  auto it = obj.FindMember(key);
  // IsInt holds only for whole numbers within 32 bits; 3000000000 or 1.5 would give 0.
  return it != obj.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

template <class Value>
PlainPoint GetPoint(const Value& v) {
  return {Str(v, "Lat"),  Str(v, "Lon"),  Str(v, "Ele"),
          Str(v, "Time"), Num(v, "LatF"), Num(v, "LonF")};
}

// The document type is a parameter so that the counted and the plain read run the same code and
// differ only in their allocators.
template <class Document>
PlainTrackData ReadDocument(std::string_view text) {
  Document doc;
  doc.Parse(text.data(), text.size());
  // The root has to be an object before members are looked up, as RapidJSON's lookup requires one.
  if (doc.HasParseError() || !doc.IsObject()) throw std::runtime_error("RapidJSON parse error");
  PlainTrackData d;
  d.Creator = Str(doc, "Creator");
  d.Version = Str(doc, "Version");
  d.Xsi = Str(doc, "Xsi");
  d.HRef = Str(doc, "HRef");
  d.Text = Str(doc, "Text");
  d.Time = Str(doc, "Time");
  d.MinLat = Str(doc, "MinLat");
  d.MinLon = Str(doc, "MinLon");
  d.MaxLat = Str(doc, "MaxLat");
  d.MaxLon = Str(doc, "MaxLon");
  // The lists must be present and be arrays: they are reached through operator[], without the
  // fallback that Str, Num and Int have.
  const auto& tracks = doc["TrackList"];
  d.TrackList.reserve(tracks.Size());
  for (const auto& t : tracks.GetArray()) {
    PlainTrack track;
    const auto& points = t["TrackPoints"];
    track.TrackPoints.reserve(points.Size());
    for (const auto& p : points.GetArray()) track.TrackPoints.push_back(GetPoint(p));
    track.TrackName = Str(t, "TrackName");
    track.PaintWidth = Int(t, "PaintWidth");
    track.PaintColor = Int(t, "PaintColor");
    d.TrackList.push_back(std::move(track));
  }
  const auto& wayPoints = doc["WayPointList"];
  d.WayPointList.reserve(wayPoints.Size());
  for (const auto& w : wayPoints.GetArray())
    d.WayPointList.push_back({GetPoint(w), Str(w, "Nombre"), Str(w, "Desc"), Str(w, "Simbolo")});
  // The strings in d are copies, so nothing in it points into the document, which is destroyed on
  // return.
  return d;
}

using CountingDocument =
    rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<CountingMalloc>,
                               CountingMalloc>;

}  // namespace

void RapidJsonWrite(const PlainTrackData& d, rapidjson::StringBuffer& out) {
  // Clear empties the buffer but keeps its memory, so a buffer used again need not grow from the
  // start.
  out.Clear();
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
  w.SetIndent(' ', 2);
  w.StartObject();
  Put(w, "Creator", d.Creator);
  Put(w, "Version", d.Version);
  Put(w, "Xsi", d.Xsi);
  Put(w, "HRef", d.HRef);
  Put(w, "Text", d.Text);
  Put(w, "Time", d.Time);
  Put(w, "MinLat", d.MinLat);
  Put(w, "MinLon", d.MinLon);
  Put(w, "MaxLat", d.MaxLat);
  Put(w, "MaxLon", d.MaxLon);
  w.Key("TrackList");
  w.StartArray();
  for (const auto& t : d.TrackList) {
    w.StartObject();
    // The points come before the track's name, and the simdjson functions below ask for the fields
    // in this same order. Changing the order here means changing it there too.
    w.Key("TrackPoints");
    w.StartArray();
    for (const auto& p : t.TrackPoints) {
      w.StartObject();
      PutPoint(w, p);
      w.EndObject();
    }
    w.EndArray();
    Put(w, "TrackName", t.TrackName);
    w.Key("PaintWidth");
    w.Int(t.PaintWidth);
    w.Key("PaintColor");
    w.Int(t.PaintColor);
    w.EndObject();
  }
  w.EndArray();
  w.Key("WayPointList");
  w.StartArray();
  for (const auto& wp : d.WayPointList) {
    w.StartObject();
    PutPoint(w, wp.Point);
    Put(w, "Nombre", wp.Nombre);
    Put(w, "Desc", wp.Desc);
    Put(w, "Simbolo", wp.Simbolo);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

PlainTrackData RapidJsonRead(std::string_view text, bool countHeap) {
  // The counting variant feeds the heap counter from its own malloc calls, which operator new does
  // not see.
  return countHeap ? ReadDocument<CountingDocument>(text) : ReadDocument<rapidjson::Document>(text);
}

// ---- simdjson On Demand: fields looked up by name in the order the text has
// them, which its lookup makes one step each; every failure throws ----

namespace {

using simdjson::ondemand::object;

// The object is passed by value, but its copies move the same position in the document, so each
// lookup goes on where the last one stopped. The view points into memory held by the parser, hence
// the copy into a string.
std::string Text(object obj, std::string_view key) {
  return std::string(std::string_view(obj[key]));
}

PlainPoint ReadPoint(object p) {
  PlainPoint point;
  point.Lat = Text(p, "Lat");
  point.Lon = Text(p, "Lon");
  point.Ele = Text(p, "Ele");
  point.Time = Text(p, "Time");
  point.LatF = double(p["LatF"]);
  point.LonF = double(p["LonF"]);
  return point;
}

// The walk's steps: each value taken as the read takes it, into nothing.
struct TWalk {
  // Collects string lengths and integers to show that the values were used: a Lat of "41.235" adds
  // 6.
  std::size_t sum = 0;
  double floats = 0;

  void Text(object obj, std::string_view key) { sum += std::string_view(obj[key]).size(); }
  void Integer(object obj, std::string_view key) {
    // A negative number would wrap around in the unsigned sum, which does no harm because the
    // total is only a sign of use.
    sum += static_cast<std::size_t>(std::int64_t(obj[key]));
  }
  void Point(object p) {
    Text(p, "Lat");
    Text(p, "Lon");
    Text(p, "Ele");
    Text(p, "Time");
    floats += double(p["LatF"]);
    floats += double(p["LonF"]);
  }
};

}  // namespace

// Visits the same fields in the same order as SimdJsonRead but builds no structs, so the
// difference between the two is the cost of storing the data.
std::size_t SimdJsonWalk(const simdjson::padded_string& text, simdjson::ondemand::parser& parser) {
  // The document borrows from both the parser and the text, so both must outlive it, and the
  // parser can serve only one document at a time. The padding lets simdjson read past the end of
  // the text.
  simdjson::ondemand::document doc = parser.iterate(text);
  object root = doc.get_object();
  TWalk walk;
  walk.Text(root, "Creator");
  walk.Text(root, "Version");
  walk.Text(root, "Xsi");
  walk.Text(root, "HRef");
  walk.Text(root, "Text");
  walk.Text(root, "Time");
  walk.Text(root, "MinLat");
  walk.Text(root, "MinLon");
  walk.Text(root, "MaxLat");
  walk.Text(root, "MaxLon");
  for (object t : root["TrackList"].get_array()) {
    // The points have to be used up inside this loop before the track's later fields are asked
    // for, since the document is read forwards.
    for (object p : t["TrackPoints"].get_array()) walk.Point(p);
    walk.Text(t, "TrackName");
    walk.Integer(t, "PaintWidth");
    walk.Integer(t, "PaintColor");
  }
  for (object w : root["WayPointList"].get_array()) {
    walk.Point(w);
    walk.Text(w, "Nombre");
    walk.Text(w, "Desc");
    walk.Text(w, "Simbolo");
  }
  // The floats count too, so that no conversion can be left out.
  return walk.sum + static_cast<std::size_t>(walk.floats != 0);
}

PlainTrackData SimdJsonRead(const simdjson::padded_string& text,
                            simdjson::ondemand::parser& parser) {
  simdjson::ondemand::document doc = parser.iterate(text);
  object root = doc.get_object();
  PlainTrackData d;
  d.Creator = Text(root, "Creator");
  d.Version = Text(root, "Version");
  d.Xsi = Text(root, "Xsi");
  d.HRef = Text(root, "HRef");
  d.Text = Text(root, "Text");
  d.Time = Text(root, "Time");
  d.MinLat = Text(root, "MinLat");
  d.MinLon = Text(root, "MinLon");
  d.MaxLat = Text(root, "MaxLat");
  d.MaxLon = Text(root, "MaxLon");
  for (object t : root["TrackList"].get_array()) {
    // The reference is used only within this turn of the loop, as the next emplace_back may move
    // the tracks.
    PlainTrack& track = d.TrackList.emplace_back();
    for (object p : t["TrackPoints"].get_array()) track.TrackPoints.push_back(ReadPoint(p));
    track.TrackName = Text(t, "TrackName");
    // Read as 64 bits and then narrowed; the generated widths of 1 to 5 and 24-bit colours fit.
    track.PaintWidth = static_cast<std::int32_t>(std::int64_t(t["PaintWidth"]));
    track.PaintColor = static_cast<std::int32_t>(std::int64_t(t["PaintColor"]));
  }
  for (object w : root["WayPointList"].get_array()) {
    PlainWayPoint& wayPoint = d.WayPointList.emplace_back();
    wayPoint.Point = ReadPoint(w);
    wayPoint.Nombre = Text(w, "Nombre");
    wayPoint.Desc = Text(w, "Desc");
    wayPoint.Simbolo = Text(w, "Simbolo");
  }
  return d;
}

}  // namespace bench
