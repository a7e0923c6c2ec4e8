// The process-wide list of serializer extensions.
#include "file/SerializerExtension.h"

#include <algorithm>

namespace velmora {

namespace {
std::vector<std::shared_ptr<ISerializerExtension>>& Extensions() {
    // A function-local static is built on first use, so registering from other static initializers
    // finds a constructed list.
    static std::vector<std::shared_ptr<ISerializerExtension>> extensions;
    return extensions;
}
} // namespace

void ISerializerExtension::Register(const std::shared_ptr<ISerializerExtension>& extension) {
    auto& list = Extensions();
    // Null pointers and pointers already present are ignored; equality is pointer identity.
    if (extension && std::find(list.begin(), list.end(), extension) == list.end())
        list.push_back(extension);
}

void ISerializerExtension::Unregister(const std::shared_ptr<ISerializerExtension>& extension) {
    auto& list = Extensions();
    list.erase(std::remove(list.begin(), list.end(), extension), list.end());
}

std::vector<std::shared_ptr<ISerializerExtension>> ISerializerExtension::Registered() {
    // A copy is returned, so registering or unregistering while a caller walks the list does not
    // disturb that walk.
    return Extensions();
}

} // namespace velmora
