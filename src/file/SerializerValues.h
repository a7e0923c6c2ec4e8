// The value encodings of the serializer for containers: string sequences, string maps, integer sets and objects.
// Containers are written as a 32-bit count followed by their elements; elements use no keys, so a container is
// always read sequentially. A container that cannot be read whole leaves the target unchanged.
#pragma once

#include "file/Serializer.h"

#include <concepts>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace velmora {

namespace serial {

template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// An object element: an ISerializable held by value or through a shared pointer.
template <class T>
concept Object = std::derived_from<T, ISerializable> ||
    (IsSharedPtr<T>::value&& std::derived_from<typename T::element_type, ISerializable>);

template <class T> struct IsSequence : std::false_type {};
template <class T, class A> struct IsSequence<std::vector<T, A>> : std::true_type {};
template <class T, class A> struct IsSequence<std::deque<T, A>> : std::true_type {};
template <class T, class A> struct IsSequence<std::list<T, A>> : std::true_type {};

template <class C>
concept StringSequence = IsSequence<C>::value && std::same_as<typename C::value_type, std::string>;
template <class C>
concept ObjectSequence = IsSequence<C>::value && Object<typename C::value_type>;

template <class M>
concept StringKeyedMap = requires {
    typename M::mapped_type;
}
&&std::same_as<typename M::key_type, std::string>;

template <class T> const ISerializable& AsObject(const T& value) {
    if constexpr (IsSharedPtr<T>::value)
        return *value;
    else
        return value;
}

template <class T> ISerializable& MakeObject(T& value) {
    if constexpr (IsSharedPtr<T>::value) {
        if (!value)
            value = std::make_shared<typename T::element_type>();
        return *value;
    } else {
        return value;
    }
}

// Reads a count and checks that `minimumBytes` per element can still be present.
[[nodiscard]] inline bool ReadCount(CSerializer& s, std::size_t minimumBytes, std::size_t& out) {
    std::int32_t count = 0;
    if (s.Read(count) || count < 0)
        return true;
    const std::size_t room = minimumBytes ? s.Remaining() / minimumBytes : s.Remaining() + s.ScopesLeft();
    if (static_cast<std::size_t>(count) > room)
        return true;
    out = static_cast<std::size_t>(count);
    return false;
}

} // namespace serial

// Scalars.
inline void WriteValue(CSerializer& s, std::int32_t value) {
    s.Write(value);
}
inline void WriteValue(CSerializer& s, std::uint8_t value) {
    s.Write(value);
}
inline void WriteValue(CSerializer& s, bool value) {
    s.Write(value);
}
inline void WriteValue(CSerializer& s, float value) {
    s.Write(value);
}
inline void WriteValue(CSerializer& s, const std::string& value) {
    s.Write(value);
}
// Without this a string literal would convert to bool.
inline void WriteValue(CSerializer& s, const char* value) {
    s.Write(std::string_view(value));
}
inline bool ReadValue(CSerializer& s, std::int32_t& out) {
    return s.Read(out);
}
inline bool ReadValue(CSerializer& s, std::uint8_t& out) {
    return s.Read(out);
}
inline bool ReadValue(CSerializer& s, bool& out) {
    return s.Read(out);
}
inline bool ReadValue(CSerializer& s, float& out) {
    return s.Read(out);
}
inline bool ReadValue(CSerializer& s, std::string& out) {
    return s.Read(out);
}

// Object in its own scope.
template <serial::Object T> void WriteValue(CSerializer& s, const T& value) {
    s.WriteObject(serial::AsObject(value));
}
template <serial::Object T> bool ReadValue(CSerializer& s, T& out) {
    s.ReadObject(serial::MakeObject(out));
    return false;
}

// Type-erased value.
inline void WriteValue(CSerializer& s, const std::any& value) {
    s.WriteAny(value);
}
inline bool ReadValue(CSerializer& s, std::any& out) {
    return s.ReadAny(out);
}

// list or deque of strings: count, then the strings.
template <serial::StringSequence C> void WriteValue(CSerializer& s, const C& values) {
    s.Write(static_cast<std::int32_t>(values.size()));
    for (const std::string& value : values)
        s.Write(value);
}
template <serial::StringSequence C> bool ReadValue(CSerializer& s, C& out) {
    std::size_t count = 0;
    if (serial::ReadCount(s, 4, count))
        return true;
    C values;
    for (std::size_t i = 0; i < count; ++i) {
        std::string value;
        if (s.Read(value))
            return true;
        values.push_back(std::move(value));
    }
    out = std::move(values);
    return false;
}

// set of 32-bit integers: count, then the integers.
inline void WriteValue(CSerializer& s, const std::set<std::int32_t>& values) {
    s.Write(static_cast<std::int32_t>(values.size()));
    for (std::int32_t value : values)
        s.Write(value);
}
inline bool ReadValue(CSerializer& s, std::set<std::int32_t>& out) {
    std::size_t count = 0;
    if (serial::ReadCount(s, 4, count))
        return true;
    std::set<std::int32_t> values;
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        if (s.Read(value))
            return true;
        values.insert(value);
    }
    out = std::move(values);
    return false;
}

// Sequences of objects: count, then each object in its own scope.
template <serial::ObjectSequence C> void WriteValue(CSerializer& s, const C& values) {
    s.Write(static_cast<std::int32_t>(values.size()));
    for (const auto& value : values)
        s.WriteObject(serial::AsObject(value));
}
template <serial::ObjectSequence C> bool ReadValue(CSerializer& s, C& out) {
    std::size_t count = 0;
    if (serial::ReadCount(s, 0, count))
        return true;
    C values;
    for (std::size_t i = 0; i < count; ++i) {
        typename C::value_type value{};
        s.ReadObject(serial::MakeObject(value));
        values.push_back(std::move(value));
    }
    out = std::move(values);
    return false;
}

// Maps keyed by strings, in key order: string → string (key and value alternately), string → object (key, then
// the object in its scope), string → sequence of objects (key, count, the objects in their scopes).
template <serial::StringKeyedMap M> void WriteValue(CSerializer& s, const M& values);
template <serial::StringKeyedMap M> bool ReadValue(CSerializer& s, M& out);

template <serial::StringKeyedMap M> void WriteValue(CSerializer& s, const M& values) {
    using Mapped = typename M::mapped_type;
    static_assert(std::same_as<Mapped, std::string> || serial::Object<Mapped> || serial::ObjectSequence<Mapped>,
                  "no serializer encoding for this map");
    // Unordered maps are written in key order as well, so equal contents give equal streams.
    std::map<std::string, const Mapped*> ordered;
    for (const auto& [key, value] : values)
        ordered.emplace(key, &value);
    s.Write(static_cast<std::int32_t>(ordered.size()));
    for (const auto& [key, value] : ordered) {
        s.Write(key);
        WriteValue(s, *value);
    }
}

template <serial::StringKeyedMap M> bool ReadValue(CSerializer& s, M& out) {
    using Mapped = typename M::mapped_type;
    std::size_t count = 0;
    if (serial::ReadCount(s, 4, count))
        return true;
    M values;
    for (std::size_t i = 0; i < count; ++i) {
        std::string key;
        Mapped value{};
        if (s.Read(key) || ReadValue(s, value))
            return true;
        values[std::move(key)] = std::move(value);
    }
    out = std::move(values);
    return false;
}

template <class T> void CSerializer::Put(std::int32_t key, const T& value) {
    BeginField(key);
    WriteValue(*this, value);
}

template <class T> void CSerializer::Get(std::int32_t key, T& value) {
    if (SeekField(key))
        return;
    (void)ReadValue(*this, value);
}

} // namespace velmora
