// Writers and readers of type-erased values, offered each value in registration order (one process-wide list).
#pragma once

#include <any>
#include <memory>
#include <vector>

namespace velmora {

class CSerializer;

class ISerializerExtension {
public:
    virtual ~ISerializerExtension() = default;
    // True when the extension recognised the value's type and wrote it.
    virtual bool Write(CSerializer& serializer, const std::any& value) = 0;
    // True when the extension recognised the type held by `value` and read into it.
    virtual bool Read(CSerializer& serializer, std::any& value) = 0;

    // The process-wide list; registering the same extension twice keeps one entry.
    static void Register(const std::shared_ptr<ISerializerExtension>& extension);
    static void Unregister(const std::shared_ptr<ISerializerExtension>& extension);
    static std::vector<std::shared_ptr<ISerializerExtension>> Registered();
};

} // namespace velmora
