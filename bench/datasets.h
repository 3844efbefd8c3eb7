// The benchmark data sets, made once per size and kept for the whole run, in
// every form a row needs. Each form is made on first use, so a filtered run
// pays only for what it measures.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "generator.h"

namespace bench {

class DataSet {
 public:
  explicit DataSet(std::size_t points);

  std::size_t Points() const { return points_; }  // track points and waypoints
  const PlainTrackData& Plain() const { return plain_; }
  const PlainTrackData& PlainUtf8();
  const trackdata::TTrackData& Objects();
  // ClassesToString of Objects().
  const std::string& ObjectText();
  // StringToClasses of ObjectText(); throws when it differs from Objects(),
  // so that no row measures a broken reading.
  const trackdata::TTrackData& ReadBack();
  const std::string& NlohmannText();
  const std::string& RapidJsonText();

 private:
  PlainTrackData plain_;
  std::size_t points_;
  std::unique_ptr<PlainTrackData> utf8_;
  std::unique_ptr<trackdata::TTrackData> objects_, readBack_;
  std::unique_ptr<std::string> objectText_, nlohmannText_, rapidJsonText_;
};

// The data set of that many track points, shared by all rows.
DataSet& GetDataSet(std::size_t points);

// Listing of a data set as one text (TTrackData::_debug).
std::string ListingText(const trackdata::TTrackData& data);

}  // namespace bench
