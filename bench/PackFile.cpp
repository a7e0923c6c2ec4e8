// Pack archive speed: reading every entry of a scrambled archive against reading the same file plainly, and
// mounting an archive of 20,000 entries.
#include "file/PackFile.h"
#include "file/File.h"
#include "file/PackWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace velmora;
namespace fs = std::filesystem;

// 1 MiB read buffer, used for both the plain file reads and the entry reads.
constexpr std::size_t kChunk = 1 << 20;

// A temporary folder holding the archives, removed at exit.
class CBenchData {
public:
    // mkdtemp fills in the XXXXXX part of the path in place; if it fails, m_dir stays empty.
    CBenchData() {
        std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_dir = pattern;
    }
    // The error_code overload keeps remove_all from throwing in the destructor.
    ~CBenchData() {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // 16 MiB in entries of `entryKiB` KiB, in format `version`.
    const std::string& ReadArchive(int version, int entryKiB) {
        // Each archive is built once per (version, entryKiB) pair and cached here; an empty path
        // means it has not been built yet or its write failed.
        std::string& path = m_readArchives[{version, entryKiB}];
        if (path.empty()) {
            path = (m_dir / ("read" + std::to_string(version) + "-" + std::to_string(entryKiB) + ".pfs")).string();
            CPackWriter writer(version);
            // 16 * 1024 / entryKiB entries: 256 KiB gives 64 entries and 1024 KiB gives 16, so 16
            // MiB either way.
            for (int i = 0; i < 16 * 1024 / entryKiB; ++i) {
                CMemory data(static_cast<std::size_t>(entryKiB) * 1024);
                for (std::size_t b = 0; b < data.Size(); ++b)
                    data.Data()[b] = static_cast<std::uint8_t>(b * 31 + static_cast<std::size_t>(i));
                writer.Add("data\\entry" + std::to_string(i) + ".bin", data);
            }
            // A nonzero return from Write means failure; the path is cleared so the caller gets an
            // empty string and a later call builds the archive again.
            if (writer.Write(path))
                path.clear();
        }
        return path;
    }

    const std::string& MountArchive(int version) {
        std::string& path = m_mountArchives[version];
        if (path.empty()) {
            path = (m_dir / ("mount" + std::to_string(version) + ".pfs")).string();
            CPackWriter writer(version);
            // 20,000 one-byte entries, 500 per chapter folder, so 40 folders.
            for (int i = 0; i < 20000; ++i)
                writer.Add("image\\chapter" + std::to_string(i / 500) + "\\cg" + std::to_string(i) + ".png",
                           CMemory::FromString("x"));
            if (writer.Write(path))
                path.clear();
        }
        return path;
    }

private:
    fs::path m_dir;
    std::map<std::pair<int, int>, std::string> m_readArchives;
    std::map<int, std::string> m_mountArchives;
};

// Built on first use and destroyed at exit, which removes the temporary folder.
CBenchData& Data() {
    static CBenchData data;
    return data;
}

void BM_ReadArchiveFilePlainly(benchmark::State& state) {
    const std::string& path = Data().ReadArchive(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<char> buffer(kChunk);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        CFile file;
        // A nonzero return from Open means failure.
        if (file.Open(path)) {
            state.SkipWithError("cannot open the archive");
            return;
        }
        // Reads until Read returns 0; `bytes` adds up over all iterations for SetBytesProcessed.
        for (std::size_t got; (got = file.Read(buffer.data(), buffer.size())) > 0;)
            bytes += static_cast<std::int64_t>(got);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(bytes);
}

void BM_ReadEveryEntryThroughPackFile(benchmark::State& state) {
    const std::string& path = Data().ReadArchive(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Clears the caches first so this mount starts fresh.
    CPackFile::ClearCaches();
    CPackFile mounter;
    const auto archive = mounter.Mount(path);
    if (!archive) {
        state.SkipWithError("cannot mount the archive");
        return;
    }
    std::vector<std::string> names;
    // The entry names are collected before timing starts, so the timed loop only opens and reads
    // entries.
    for (const auto& [name, info] : archive->m_entries)
        names.push_back(name);
    std::vector<char> buffer(kChunk);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& name : names) {
            CPackFile file;
            // A new CPackFile for each entry on every iteration, so each open is part of the
            // timing.
            if (file.OpenEntry(archive, name)) {
                state.SkipWithError("cannot open an entry");
                return;
            }
            for (std::size_t got; (got = file.Read(buffer.data(), buffer.size())) > 0;)
                bytes += static_cast<std::int64_t>(got);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(bytes);
}

void BM_Mount20000Entries(benchmark::State& state) {
    const std::string& path = Data().MountArchive(static_cast<int>(state.range(0)));
    CPackFile file;
    for (auto _ : state) {
        // Releasing the previous record is not part of mounting.
        state.PauseTiming();
        CPackFile::ClearCaches();
        state.ResumeTiming();
        const auto archive = file.Mount(path);
        // Checks that all 20,000 entries were seen, not just that the mount returned something.
        if (!archive || archive->m_entries.size() != 20000) {
            state.SkipWithError("mount failed");
            return;
        }
        benchmark::DoNotOptimize(archive.get());
    }
}

// Arguments: format, entry size in KiB (16 MiB in all). Formats 9 and 5 scramble the entry data, 6 does not; the
// plain read of each archive file is the reference. Entries are read from the archive file opened at mount; small
// entries still pay one positioned read each.
BENCHMARK(BM_ReadArchiveFilePlainly)->Args({9, 256})->Args({9, 1024})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryEntryThroughPackFile)
    ->Args({9, 256})
    ->Args({9, 1024})
    ->Args({5, 1024})
    ->Args({6, 256})
    ->Args({6, 1024})
    ->Unit(benchmark::kMillisecond);
// Formats 8, 5 and 0.
BENCHMARK(BM_Mount20000Entries)->Arg(8)->Arg(5)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
