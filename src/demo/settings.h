// The author settings: one name and one web address, shown in the status bar,
// opened from it (with a "/" added) and stored in the sample's HRef.
#pragma once

#include <string_view>

namespace demo {

inline constexpr std::string_view AuthorName = "Equipo Trackdemo";
// A well-formed address without the trailing "/".
inline constexpr std::string_view AuthorWebAddress = "https://trackdemo.example.org";

}  // namespace demo
