// The same track data written and read by two JSON libraries, the yardsticks
// for the object text conversions: each library used the way its own
// documentation suggests, with two-blank indented output.
#pragma once

#include <rapidjson/stringbuffer.h>

#include <string>
#include <string_view>

#include "generator.h"

namespace bench {

// nlohmann::json: to_json into a json value, then dump(2).
std::string NlohmannWrite(const PlainTrackData& data);
// parse, then from_json into the structs.
PlainTrackData NlohmannRead(std::string_view text);

// RapidJSON: PrettyWriter straight from the structs into out (cleared first).
void RapidJsonWrite(const PlainTrackData& data, rapidjson::StringBuffer& out);
// Document parse (DOM), then the structs filled from the DOM. With
// countHeap the document takes its memory through the heap counter.
PlainTrackData RapidJsonRead(std::string_view text, bool countHeap = false);

}  // namespace bench
