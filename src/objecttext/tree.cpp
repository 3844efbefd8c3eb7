#include <objecttext/tree.h>

#include <algorithm>

#include <objecttext/rtl/codepage.h>

namespace objecttext {

namespace {

// A long string's unit count is stored after its pointer.
constexpr std::size_t kCountOffset = sizeof(void*);

}  // namespace

TObjectTextValue::TObjectTextValue(const TObjectTextValue& other)
    : form_(other.form_), kind_(other.kind_) {
  std::memcpy(bytes_, other.bytes_, kInlineBytes);
  if (!other.OwnsHeap()) return;
  // Made before the pointer is stored: should making it throw, this value
  // owns nothing yet.
  kind_ = TValueKind::Nil;
  void* copy = nullptr;
  switch (other.kind_) {
    case TValueKind::String: {
      const std::size_t bytes = other.Load<std::size_t>(kCountOffset) * ((form_ & kWide) ? 2 : 1);
      auto* units = new unsigned char[bytes];
      std::memcpy(units, other.Heap<unsigned char>(), bytes);
      copy = units;
      break;
    }
    case TValueKind::Ident:
      copy = new std::string(other.Name());
      break;
    case TValueKind::Set:
      copy = new std::vector<std::string>(other.Names());
      break;
    case TValueKind::List:
      copy = new std::vector<TObjectTextValue>(other.Values());
      break;
    case TValueKind::Binary:
      copy = new std::vector<std::uint8_t>(other.Bytes());
      break;
    case TValueKind::Collection:
      copy = new std::vector<TObjectTextItem>(other.Items());
      break;
    default:
      break;
  }
  Store(copy);
  kind_ = other.kind_;
}

TObjectTextValue& TObjectTextValue::operator=(const TObjectTextValue& other) {
  if (this != &other) {
    TObjectTextValue copy(other);  // should it throw, this value stays as it was
    *this = std::move(copy);
  }
  return *this;
}

TObjectTextValue& TObjectTextValue::operator=(TObjectTextValue&& other) noexcept {
  // Taken first: other may be part of what this value owns (an element of
  // its list), which freeing this value would free.
  TObjectTextValue taken(std::move(other));
  Free();
  Take(taken);
  return *this;
}

void TObjectTextValue::FreeHeld() noexcept {
  switch (kind_) {
    case TValueKind::String:
      delete[] Heap<unsigned char>();
      break;
    case TValueKind::Ident:
      delete Heap<std::string>();
      break;
    case TValueKind::Set:
      delete Heap<std::vector<std::string>>();
      break;
    case TValueKind::List:
      delete Heap<std::vector<TObjectTextValue>>();
      break;
    case TValueKind::Binary:
      delete Heap<std::vector<std::uint8_t>>();
      break;
    case TValueKind::Collection:
      delete Heap<std::vector<TObjectTextItem>>();
      break;
    default:
      break;
  }
  kind_ = TValueKind::Nil;
}

TObjectTextValue TObjectTextValue::MakeString(std::size_t count, bool wide) {
  TObjectTextValue value;
  const std::size_t bytes = count * (wide ? 2 : 1);
  if (bytes <= kInlineBytes) {
    value.form_ = static_cast<std::uint8_t>(count | (wide ? kWide : 0));
  } else {
    value.Store(static_cast<void*>(new unsigned char[bytes]));
    value.Store(count, kCountOffset);
    value.form_ = static_cast<std::uint8_t>(kLong | (wide ? kWide : 0));
  }
  value.kind_ = TValueKind::String;
  return value;
}

TObjectTextValue TObjectTextValue::String(std::u16string_view units) {
  const bool wide = std::any_of(units.begin(), units.end(), [](char16_t c) { return c > 0xFF; });
  TObjectTextValue value = MakeString(units.size(), wide);
  unsigned char* d = value.UnitBytes();
  if (wide) {
    std::memcpy(d, units.data(), units.size() * sizeof(char16_t));
  } else {
    for (const char16_t c : units) *d++ = static_cast<unsigned char>(c);
  }
  return value;
}

TObjectTextValue TObjectTextValue::NarrowString(std::string_view units) {
  TObjectTextValue value = MakeString(units.size(), false);
  if (!units.empty()) std::memcpy(value.UnitBytes(), units.data(), units.size());
  return value;
}

TObjectTextValue TObjectTextValue::AnsiString(std::string_view ansi) {
  // The code page and Latin-1 agree on every byte but 0x80 to 0x9F.
  const bool latin1 = std::none_of(ansi.begin(), ansi.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 && b <= 0x9F;
  });
  return latin1 ? NarrowString(ansi) : String(rtl::AnsiToUnicode(ansi));
}

std::u16string TObjectTextValue::Str() const {
  const TStringUnits units = Units();
  if (!units.IsNarrow()) return std::u16string(units.Wide());
  const std::span<const std::uint8_t> narrow = units.Narrow();
  return std::u16string(narrow.begin(), narrow.end());
}

TStringUnits TObjectTextValue::Units() const noexcept {
  const bool narrow = (form_ & kWide) == 0;
  if ((form_ & kLong) != 0) return {Heap<unsigned char>(), Load<std::size_t>(kCountOffset), narrow};
  return {bytes_, static_cast<std::size_t>(form_ & kCountMask), narrow};
}

template <class T>
TObjectTextValue TObjectTextValue::Held(TValueKind kind, T&& data) {
  TObjectTextValue value;
  value.Store(static_cast<void*>(new std::remove_reference_t<T>(std::forward<T>(data))));
  value.kind_ = kind;
  return value;
}

TObjectTextValue TObjectTextValue::Ident(std::string v) {
  return Held(TValueKind::Ident, std::move(v));
}
TObjectTextValue TObjectTextValue::Set(std::vector<std::string> v) {
  return Held(TValueKind::Set, std::move(v));
}
TObjectTextValue TObjectTextValue::List(std::vector<TObjectTextValue> v) {
  return Held(TValueKind::List, std::move(v));
}
TObjectTextValue TObjectTextValue::Binary(std::vector<std::uint8_t> v) {
  return Held(TValueKind::Binary, std::move(v));
}
TObjectTextValue TObjectTextValue::Collection(std::vector<TObjectTextItem> v) {
  return Held(TValueKind::Collection, std::move(v));
}

}  // namespace objecttext
