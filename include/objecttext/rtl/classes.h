// The component model: persistent objects, components with owners and
// names, collections of items, and the class descriptions that carry each
// class's published property list and virtual constructor.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <objecttext/export.h>

namespace objecttext::detail {
class TReadingMarks;  // the reader's door to the loading and reading marks
}  // namespace objecttext::detail

namespace rtl {

class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;

enum class TPropKind { String, Integer, Double, Collection };

// One published property. Only the accessors of its kind are set.
struct TPropInfo {
  std::string_view Name;
  TPropKind Kind = TPropKind::String;
  bool Stored = true;
  std::optional<std::int32_t> Default;

  const std::string& (*GetString)(const TPersistent&) = nullptr;
  void (*SetString)(TPersistent&, std::string) = nullptr;
  std::int32_t (*GetInteger)(const TPersistent&) = nullptr;
  void (*SetInteger)(TPersistent&, std::int32_t) = nullptr;
  double (*GetDouble)(const TPersistent&) = nullptr;
  void (*SetDouble)(TPersistent&, double) = nullptr;
  TCollection* (*GetCollection)(const TPersistent&) = nullptr;
};

// What a class reference stands for: the class's name, its base, its
// published properties (inherited ones first) and its virtual constructor.
struct OBJECTTEXT_API TClassInfo {
  std::string Name;
  const TClassInfo* Parent = nullptr;
  std::vector<TPropInfo> Properties;
  TComponent* (*CreateComponent)(TComponent* owner) = nullptr;        // component classes
  TCollectionItem* (*CreateItem)(TCollection* collection) = nullptr;  // item classes

  bool InheritsFrom(const TClassInfo& base) const noexcept;
  bool IsComponentClass() const noexcept;
  // Looks a property up by name, ignoring the case of ASCII letters.
  const TPropInfo* FindProperty(std::string_view name) const noexcept;
};

// A published property that reads and writes the field Field directly.
// The field's type decides the kind: std::string, std::int32_t, double, or a
// pointer (raw or unique) to an owned collection.
template <auto Field>
TPropInfo FieldProperty(std::string_view name, std::optional<std::int32_t> defaultValue = {});

// The description of class C with base description parent (null for the
// root) and the class's own published properties, appended to the base's.
template <class C>
TClassInfo MakeClassInfo(std::string name, const TClassInfo* parent,
                         std::initializer_list<TPropInfo> ownProperties);

class OBJECTTEXT_API TPersistent {
 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;
  virtual ~TPersistent() = default;

  static const TClassInfo& StaticClass();
  virtual const TClassInfo& ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType().Name; }
};

class OBJECTTEXT_API TComponent : public TPersistent {
 public:
  // Virtual constructor: the class description's CreateComponent runs the
  // most derived constructor. An owner frees what it owns.
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  static const TClassInfo& StaticClass();
  const TClassInfo& ClassType() const override { return StaticClass(); }

  const std::string& Name() const noexcept { return name_; }
  // Applies the naming rules; throws EComponentError.
  void SetName(const std::string& name);
  std::int32_t Tag() const noexcept { return tag_; }
  void SetTag(std::int32_t tag) noexcept { tag_ = tag; }

  TComponent* Owner() const noexcept { return owner_; }
  int ComponentCount() const noexcept { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }
  // An owned component with this name, ignoring the case of ASCII letters.
  TComponent* FindComponent(std::string_view name) const;

  // The design position, carried as the unpublished properties Left and Top.
  std::int32_t DesignLeft() const noexcept { return left_; }
  std::int32_t DesignTop() const noexcept { return top_; }
  void SetDesignLeft(std::int32_t left) noexcept { left_ = left; }
  void SetDesignTop(std::int32_t top) noexcept { top_ = top; }

  // Loading and reading marks, set while text is read into the component;
  // only the reader sets them.
  bool IsLoading() const noexcept { return loading_; }
  bool IsReading() const noexcept { return reading_; }
  // Told once loading has ended; clears the loading mark.
  virtual void Loaded() { loading_ = false; }

 private:
  friend class objecttext::detail::TReadingMarks;
  void SetLoading() noexcept { loading_ = true; }
  void SetReading(bool reading) noexcept { reading_ = reading; }

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  std::string name_;
  std::int32_t tag_ = 0;
  std::int32_t left_ = 0;
  std::int32_t top_ = 0;
  bool loading_ = false;
  bool reading_ = false;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  // Owned components with a name, by the name in lower case: name clash
  // checks stay constant time however many components an owner has.
  std::unordered_map<std::string, TComponent*> byName_;
};

class OBJECTTEXT_API TCollection : public TPersistent {
 public:
  explicit TCollection(const TClassInfo& itemClass) : itemClass_(&itemClass) {}
  ~TCollection() override;

  static const TClassInfo& StaticClass();
  const TClassInfo& ClassType() const override { return StaticClass(); }

  const TClassInfo& ItemClass() const noexcept { return *itemClass_; }
  // Creates one item of the item class through its virtual constructor.
  TCollectionItem* Add();
  int Count() const noexcept { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int index) const { return items_.at(index); }
  // Frees every item, the last one first.
  void Clear();

  // Change notifications are held back between BeginUpdate and the matching
  // EndUpdate, then released once.
  void BeginUpdate() noexcept { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const noexcept { return updateCount_; }

 protected:
  // The collection changed (item null: as a whole). Nothing here reacts.
  virtual void Update(TCollectionItem* item) { (void)item; }

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item) noexcept;
  void Changed();

  const TClassInfo* itemClass_;
  std::vector<TCollectionItem*> items_;
  int updateCount_ = 0;
};

class OBJECTTEXT_API TCollectionItem : public TPersistent {
 public:
  // Virtual constructor: appends the item to collection when one is given.
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;

  static const TClassInfo& StaticClass();
  const TClassInfo& ClassType() const override { return StaticClass(); }

  TCollection* Collection() const noexcept { return collection_; }
  int Index() const noexcept;

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
};

// ---- details of the templates above ----

namespace detail {
template <class T>
struct OwnedCollection : std::false_type {};
template <class T>
struct OwnedCollection<T*> : std::is_base_of<TCollection, T> {};
template <class T>
struct OwnedCollection<std::unique_ptr<T>> : std::is_base_of<TCollection, T> {};

template <class M>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
  using Class = C;
  using Type = T;
};
}  // namespace detail

template <auto Field>
TPropInfo FieldProperty(std::string_view name, std::optional<std::int32_t> defaultValue) {
  using C = typename detail::MemberTraits<decltype(Field)>::Class;
  using T = typename detail::MemberTraits<decltype(Field)>::Type;
  TPropInfo p;
  p.Name = name;
  p.Default = defaultValue;
  if constexpr (std::is_same_v<T, std::string>) {
    p.Kind = TPropKind::String;
    p.GetString = [](const TPersistent& o) -> const std::string& {
      return static_cast<const C&>(o).*Field;
    };
    p.SetString = [](TPersistent& o, std::string v) { static_cast<C&>(o).*Field = std::move(v); };
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    p.Kind = TPropKind::Integer;
    p.GetInteger = [](const TPersistent& o) { return static_cast<const C&>(o).*Field; };
    p.SetInteger = [](TPersistent& o, std::int32_t v) { static_cast<C&>(o).*Field = v; };
  } else if constexpr (std::is_same_v<T, double>) {
    p.Kind = TPropKind::Double;
    p.GetDouble = [](const TPersistent& o) { return static_cast<const C&>(o).*Field; };
    p.SetDouble = [](TPersistent& o, double v) { static_cast<C&>(o).*Field = v; };
  } else {
    static_assert(detail::OwnedCollection<T>::value,
                  "published fields are strings, 32-bit integers, doubles or collections");
    p.Kind = TPropKind::Collection;
    p.GetCollection = [](const TPersistent& o) -> TCollection* {
      const auto& field = static_cast<const C&>(o).*Field;
      if constexpr (std::is_pointer_v<T>)
        return field;
      else
        return field.get();
    };
  }
  return p;
}

template <class C>
TClassInfo MakeClassInfo(std::string name, const TClassInfo* parent,
                         std::initializer_list<TPropInfo> ownProperties) {
  TClassInfo info;
  info.Name = std::move(name);
  info.Parent = parent;
  if (parent) info.Properties = parent->Properties;
  info.Properties.insert(info.Properties.end(), ownProperties);
  if constexpr (std::is_base_of_v<TComponent, C> && std::is_constructible_v<C, TComponent*>)
    info.CreateComponent = [](TComponent* owner) -> TComponent* { return new C(owner); };
  if constexpr (std::is_base_of_v<TCollectionItem, C> && std::is_constructible_v<C, TCollection*>)
    info.CreateItem = [](TCollection* collection) -> TCollectionItem* { return new C(collection); };
  return info;
}

}  // namespace rtl
