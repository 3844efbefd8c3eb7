// The sample data set as the tests of every layer expect it: its object
// text and its listing.
#pragma once

#include <string>
#include <vector>

#include "demo/settings.h"

namespace testing_fixtures {

// 75 lines, each ending with CR LF.
inline std::string SampleObjectText() {
  // The address comes from the demo's constant, so this text and the listing both follow a change
  // to it. Bare quotes around it hold only for an address without an apostrophe, control or
  // non-ASCII character, since object text writes those differently.
  const std::string href = "'" + std::string(demo::AuthorWebAddress) + "'";
  std::string text;
  text += "object TTrackData\r\n";
  // A character outside ASCII interrupts the quoted run and is written as # with its decimal code:
  // 237 is 0xED, the byte the listing has between "-Trevol" and "- Marzuk".
  text += "  Creator = '-Trevol'#237'- Marzuk'\r\n";
  text += "  Version = 'v.1.0'\r\n";
  text += "  HRef = " + href + "\r\n";
  text += "  Text = 'Importaci'#243'n de tracks'\r\n";
  text += "  Time = '01/01/2013 08:00:00'\r\n";
  // An opening < starts a collection. Each nesting level indents by two more spaces, so items here
  // stand at 4, their properties at 6, and the points inside them at 8 and 10.
  text += "  TrackList = <\r\n";
  text += "    item\r\n";
  text += "      TrackPoints = <\r\n";
  text += "        item\r\n";
  // This point has no Time, LatF or LonF, so the listing shows its "Time: " with nothing after it.
  text += "          Lat = '2.11'\r\n";
  text += "          Lon = '4.23'\r\n";
  text += "          Ele = '120'\r\n";
  text += "        end\r\n";
  text += "        item\r\n";
  text += "          Lat = '2.111'\r\n";
  text += "          Lon = '4.333'\r\n";
  text += "          Ele = '120'\r\n";
  text += "          Time = '01/01/2013 08:00:00'\r\n";
  // Unquoted, so a number, unlike the quoted Lat, which is text.
  text += "          LatF = 2.111\r\n";
  text += "          LonF = 4.333\r\n";
  text += "        end\r\n";
  text += "        item\r\n";
  text += "          Lat = '2.234'\r\n";
  text += "          Lon = '4.123'\r\n";
  text += "          Ele = '125'\r\n";
  // Time is plain text, so the colon after 02 has to appear unchanged in the listing as well.
  text += "          Time = '02:01/2013 08:00:05'\r\n";
  text += "          LatF = 2.234\r\n";
  text += "          LonF = 4.123\r\n";
  // The > that closes a collection goes on the last item's end line, not on a line of its own.
  text += "        end>\r\n";
  text += "      TrackName = 'Track 1 -sendero-'\r\n";
  text += "      PaintWidth = 3\r\n";
  text += "      PaintColor = 255\r\n";
  text += "    end\r\n";
  text += "    item\r\n";
  text += "      TrackPoints = <\r\n";
  text += "        item\r\n";
  // As text, the value keeps its trailing zero, and the listing expects 2.90 too.
  text += "          Lat = '2.90'\r\n";
  text += "          Lon = '4.55'\r\n";
  text += "          Ele = '320'\r\n";
  text += "        end\r\n";
  text += "        item\r\n";
  text += "          Lat = '2.333'\r\n";
  text += "          Lon = '4.444'\r\n";
  text += "          Ele = '180'\r\n";
  text += "          Time = '11/01/2013 07:00:00'\r\n";
  text += "          LatF = 2.333\r\n";
  text += "          LonF = 4.444\r\n";
  text += "        end\r\n";
  text += "        item\r\n";
  text += "          Lat = '2.666'\r\n";
  text += "          Lon = '4.666'\r\n";
  text += "          Ele = '185'\r\n";
  text += "          Time = '12:01/2013 07:00:05'\r\n";
  text += "          LatF = 2.666\r\n";
  text += "          LonF = 4.666\r\n";
  text += "        end>\r\n";
  text += "      TrackName = 'Track 2 -pista forestal-'\r\n";
  text += "      PaintWidth = 3\r\n";
  text += "      PaintColor = 32768\r\n";
  text += "    end>\r\n";
  // Waypoints have neither Ele nor Time here; the listing still prints both labels, empty.
  text += "  WayPointList = <\r\n";
  text += "    item\r\n";
  text += "      Lat = '2.12'\r\n";
  text += "      Lon = '4.23'\r\n";
  text += "      Nombre = 'waypoint1'\r\n";
  text += "      Desc = 'Waypoint 1 -Inicio-'\r\n";
  text += "    end\r\n";
  text += "    item\r\n";
  text += "      Lat = '2.65'\r\n";
  text += "      Lon = '4.45'\r\n";
  text += "      Nombre = 'waypoint2'\r\n";
  text += "      Desc = 'Waypoint 2 -Final-'\r\n";
  text += "    end>\r\n";
  text += "end\r\n";
  return text;
}

// The 38 lines of the sample's listing, in Windows-1252 (i acute 0xED,
// o acute 0xF3).
inline std::vector<std::string> SampleListingLines() {
  // Lines carry no CR LF here. Each track point is listed twice, at two indentations, so the six
  // points take twelve lines. A \x escape swallows every hex digit after it: \xED and \xF3 end
  // properly only because '-' and 'n' are not hex digits, and a following letter from a to f would
  // need the literal split.
  return {
      "-------- Track debug ------------",
      "Version: v.1.0",
      "XSi: ",
      "Creador: -Trevol\xED- Marzuk",
      "HRef: " + std::string(demo::AuthorWebAddress),
      "Time: 01/01/2013 08:00:00",
      "Text: Importaci\xF3n de tracks",
      "Min. Lat: ",
      "Max. Lat: ",
      "Min. Lon: ",
      "Max. Lon: ",
      "---------------------------------",
      "  TRACK: Track 1 -sendero-",
      "TrackName: Track 1 -sendero-",
      "Width: 3",
      "Color: 255",
      "          lat:2.11 lon:4.23 Ele:120 Time: ",
      "                  lat:2.11 lon:4.23 Ele:120 Time: ",
      "          lat:2.111 lon:4.333 Ele:120 Time: 01/01/2013 08:00:00",
      "                  lat:2.111 lon:4.333 Ele:120 Time: 01/01/2013 08:00:00",
      "          lat:2.234 lon:4.123 Ele:125 Time: 02:01/2013 08:00:05",
      "                  lat:2.234 lon:4.123 Ele:125 Time: 02:01/2013 08:00:05",
      "  TRACK: Track 2 -pista forestal-",
      "TrackName: Track 2 -pista forestal-",
      "Width: 3",
      "Color: 32768",
      "          lat:2.90 lon:4.55 Ele:320 Time: ",
      "                  lat:2.90 lon:4.55 Ele:320 Time: ",
      "          lat:2.333 lon:4.444 Ele:180 Time: 11/01/2013 07:00:00",
      "                  lat:2.333 lon:4.444 Ele:180 Time: 11/01/2013 07:00:00",
      "          lat:2.666 lon:4.666 Ele:185 Time: 12:01/2013 07:00:05",
      "                  lat:2.666 lon:4.666 Ele:185 Time: 12:01/2013 07:00:05",
      "---------------------------------",
      "  WAYPOINT: waypoint1",
      "          (waypoint1/Waypoint 1 -Inicio-)  lat:2.12 lon:4.23 Ele: Time: ",
      "  WAYPOINT: waypoint2",
      "          (waypoint2/Waypoint 2 -Final-)  lat:2.65 lon:4.45 Ele: Time: ",
      "---------------------------------",
  };
}

}  // namespace testing_fixtures
