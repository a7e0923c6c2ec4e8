// Named shared memory and named signals between two processes on one machine.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace velmora {

class ISharedMemory {
public:
    virtual ~ISharedMemory() = default;
    // The block's current size in bytes; 0 when it cannot be read.
    virtual std::size_t Size() = 0;
    // The block is mapped for each access only, so a block the other side resizes is never read past its end.
    // True on failure (the range lies beyond the block, or mapping failed).
    [[nodiscard]] virtual bool Write(std::size_t offset, const void* data, std::size_t length) = 0;
    [[nodiscard]] virtual bool Read(std::size_t offset, void* out, std::size_t length) = 0;
};

// A signal one side raises and the other takes, like an auto-reset event.
class INamedSignal {
public:
    virtual ~INamedSignal() = default;
    virtual void Raise() = 0;
    // True when the signal was raised; it is taken (lowered) by this call. Never waits.
    virtual bool TryTake() = 0;
};

// Opens an existing object; null when there is none. Names are plain words, without a leading slash.
std::unique_ptr<ISharedMemory> OpenSharedMemory(const std::string& name);
std::unique_ptr<INamedSignal> OpenNamedSignal(const std::string& name);
// Creates an object readable and writable by this user only, replacing one left behind; null with the reason.
std::unique_ptr<ISharedMemory> CreateSharedMemory(const std::string& name, std::size_t size, std::string& outError);
std::unique_ptr<INamedSignal> CreateNamedSignal(const std::string& name, std::string& outError);
// Removes the name; objects already open stay usable until closed.
void RemoveSharedMemory(const std::string& name);
void RemoveNamedSignal(const std::string& name);

} // namespace velmora
