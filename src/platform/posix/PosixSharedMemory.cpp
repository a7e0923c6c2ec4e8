// Named shared memory (shm_open) and named signals (POSIX named semaphores).
#include "platform/SharedMemory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// Named POSIX objects take a leading slash: "engine" becomes "/engine".
std::string PosixName(const std::string& name) {
    return "/" + name;
}

class CPosixSharedMemory : public ISharedMemory {
public:
    explicit CPosixSharedMemory(int fd) : m_fd(fd) {}
    ~CPosixSharedMemory() override { ::close(m_fd); }
    CPosixSharedMemory(const CPosixSharedMemory&) = delete;
    CPosixSharedMemory& operator=(const CPosixSharedMemory&) = delete;

    // Asks the kernel on each call, so a resize by another process is seen; a failed fstat gives
    // 0.
    std::size_t Size() override {
        struct stat info {};
        return ::fstat(m_fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    }

    bool Write(std::size_t offset, const void* data, std::size_t length) override {
        return Access(offset, length, [&](void* block) { std::memcpy(block, data, length); });
    }

    bool Read(std::size_t offset, void* out, std::size_t length) override {
        return Access(offset, length, [&](void* block) { std::memcpy(out, block, length); });
    }

private:
    template <typename TCopy> bool Access(std::size_t offset, std::size_t length, TCopy copy) {
        const std::size_t size = Size();
        // Written as length > size - offset so offset + length cannot overflow: with size 4096 and
        // offset 4000, a length of 200 fails since 200 > 96. A true result means failure, as in
        // Write and Read.
        if (offset > size || length > size - offset)
            return true;
        if (length == 0)
            return false;
        // The whole object is mapped for each call and unmapped right after the copy, so nothing
        // stays mapped between calls.
        void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (map == MAP_FAILED)
            return true;
        copy(static_cast<unsigned char*>(map) + offset);
        ::munmap(map, size);
        return false;
    }

    int m_fd;
};

class CPosixSignal : public INamedSignal {
public:
    explicit CPosixSignal(sem_t* semaphore) : m_semaphore(semaphore) {}
    ~CPosixSignal() override { ::sem_close(m_semaphore); }
    CPosixSignal(const CPosixSignal&) = delete;
    CPosixSignal& operator=(const CPosixSignal&) = delete;

    void Raise() override {
        // An event that is already set stays set once: never count a signal twice.
        int value = 0;
        // Posts only when the count is zero, so several raises before a take collapse into one.
        if (::sem_getvalue(m_semaphore, &value) == 0 && value > 0)
            return;
        ::sem_post(m_semaphore);
    }

    // Takes a raised signal without blocking; false when none is pending.
    bool TryTake() override { return ::sem_trywait(m_semaphore) == 0; }

private:
    sem_t* m_semaphore;
};

} // namespace

std::unique_ptr<ISharedMemory> OpenSharedMemory(const std::string& name) {
    // Opens an existing object only; without O_CREAT the mode is unused, and null means it does
    // not exist or cannot be opened.
    const int fd = ::shm_open(PosixName(name).c_str(), O_RDWR | O_CLOEXEC, 0);
    return fd < 0 ? nullptr : std::make_unique<CPosixSharedMemory>(fd);
}

std::unique_ptr<INamedSignal> OpenNamedSignal(const std::string& name) {
    sem_t* semaphore = ::sem_open(PosixName(name).c_str(), 0);
    return semaphore == SEM_FAILED ? nullptr : std::make_unique<CPosixSignal>(semaphore);
}

std::unique_ptr<ISharedMemory> CreateSharedMemory(const std::string& name, std::size_t size, std::string& outError) {
    // Unlinking first means an existing object with this name is replaced rather than making the
    // O_EXCL open fail.
    RemoveSharedMemory(name);
    const int fd = ::shm_open(PosixName(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        outError = "shm_open " + name + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        outError = "ftruncate " + name + ": " + std::strerror(errno);
        ::close(fd);
        // A failed resize removes the new name as well, so no zero-size object is left behind.
        RemoveSharedMemory(name);
        return nullptr;
    }
    return std::make_unique<CPosixSharedMemory>(fd);
}

std::unique_ptr<INamedSignal> CreateNamedSignal(const std::string& name, std::string& outError) {
    RemoveNamedSignal(name);
    // The semaphore starts at zero, so nothing can be taken until Raise.
    sem_t* semaphore = ::sem_open(PosixName(name).c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (semaphore == SEM_FAILED) {
        outError = "sem_open " + name + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<CPosixSignal>(semaphore);
}

// Errors, such as a name that does not exist, are ignored.
void RemoveSharedMemory(const std::string& name) {
    ::shm_unlink(PosixName(name).c_str());
}

void RemoveNamedSignal(const std::string& name) {
    ::sem_unlink(PosixName(name).c_str());
}

} // namespace velmora
