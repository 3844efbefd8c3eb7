// The same track data written and read by three JSON libraries, the yardsticks
// for the object text conversions: each library used the way its own
// documentation suggests, with two-blank indented output.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <simdjson.h>

#include <cstddef>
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

// simdjson's On Demand API, reading the RapidJSON text into the same structs.
// It reads only from a text with its padding after it (a padded_string, as
// its loading functions make), and a parser is meant to be kept and reused.
PlainTrackData SimdJsonRead(const simdjson::padded_string& text,
                            simdjson::ondemand::parser& parser);
// The same walk over every value without the structs: strings as views into
// the parser's buffer, numbers converted. Its text's part of the reading;
// returns the strings' lengths and the integers summed, so nothing is skipped.
std::size_t SimdJsonWalk(const simdjson::padded_string& text, simdjson::ondemand::parser& parser);

}  // namespace bench
