/*
 * Builds the forms of one generated data set on first request and keeps each behind a unique_ptr
 * for later calls. The forms hang together in chains: objects, then object text, then the objects
 * read back on one side, and the UTF-8 copy, then the two JSON texts on the other. Asking for a
 * late form therefore builds the earlier ones too.
 */
#include "datasets.h"

#include <map>
#include <stdexcept>

#include <objecttext/conversions.h>
#include <objecttext/rtl/strings.h>
#include "json_peers.h"

namespace bench {

// Counts what was generated, not what was asked for: 1000 gives 1000 track points and 10
// waypoints, so 1010.
DataSet::DataSet(std::size_t points) : plain_(GenerateTrackData(points)) {
  points_ = PointCount(plain_);
}

const PlainTrackData& DataSet::PlainUtf8() {
  if (!utf8_) utf8_ = std::make_unique<PlainTrackData>(ToUtf8(plain_));
  return *utf8_;
}

const trackdata::TTrackData& DataSet::Objects() {
  if (!objects_) objects_ = ToTrackData(plain_);
  return *objects_;
}

const std::string& DataSet::ObjectText() {
  if (!objectText_)
    objectText_ = std::make_unique<std::string>(objecttext::ClassesToString(Objects()));
  return *objectText_;
}

const trackdata::TTrackData& DataSet::ReadBack() {
  if (!readBack_) {
    auto component = objecttext::StringToClasses(ObjectText());
    auto* data = dynamic_cast<trackdata::TTrackData*>(component.get());
    if (!data) throw std::runtime_error("the object text did not read back as a TTrackData");
    // Doubles are written with 15 significant digits: allow half a unit of
    // the last one, relative, and a little for the double's own rounding.
    if (!SameData(FromTrackData(*data), plain_, 6e-15))
      throw std::runtime_error("the data read back differs from the original");
    // Ownership moves only after both checks pass; until then component frees the object if one of
    // them throws.
    component.release();
    readBack_.reset(data);
  }
  return *readBack_;
}

const std::string& DataSet::NlohmannText() {
  if (!nlohmannText_) nlohmannText_ = std::make_unique<std::string>(NlohmannWrite(PlainUtf8()));
  return *nlohmannText_;
}

const std::string& DataSet::RapidJsonText() {
  if (!rapidJsonText_) {
    rapidjson::StringBuffer buffer;
    RapidJsonWrite(PlainUtf8(), buffer);
    rapidJsonText_ = std::make_unique<std::string>(buffer.GetString(), buffer.GetSize());
  }
  return *rapidJsonText_;
}

DataSet& GetDataSet(std::size_t points) {
  static std::map<std::size_t, DataSet> sets;
  auto it = sets.find(points);
  // A map never moves its nodes, so references handed out earlier stay valid when another size is
  // added.
  if (it == sets.end()) it = sets.try_emplace(points, points).first;
  return it->second;
}

std::string ListingText(const trackdata::TTrackData& data) {
  rtl::TStringList list;
  data._debug(list);
  return list.Text();
}

}  // namespace bench
