// Collecting the HTML files of a directory tree of 10,000 files (100 folders of 100 files,
// one in ten of another type).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/engine_data.h"
#include "engine/file_collection.h"

namespace {

namespace fs = std::filesystem;

// Builds the tree once under the temp folder, named with a random number so that separate runs get
// separate roots. It has 100 folders of 100 files, and the files with f = 0, 10, …, 90 are .txt,
// which gives 9,000 .htm and 1,000 .txt files.
class Tree {
  public:
    Tree() {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("vornic_bench_" + std::to_string(rd()));
        for (int d = 0; d < 100; ++d) {
            const fs::path dir = root_ / ("folder" + std::to_string(d));
            fs::create_directories(dir);
            for (int f = 0; f < 100; ++f) {
                const char* ext = f % 10 == 0 ? ".txt" : ".htm";
                std::ofstream(dir / ("page" + std::to_string(f) + ext)) << "<html></html>";
            }
        }
    }
    ~Tree() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(root_, ec);
    }
    std::string Root() const { return root_.string(); }

  private:
    fs::path root_;
};

void BM_CollectTenThousandFiles(benchmark::State& state) {
    // The tree is built before the timed loop, so its creation is not measured.
    const Tree tree;
    engine::ResetEngineData();
    for (auto _ : state) {
        // Emptied before each run so that every run starts from an empty list rather than adding
        // to the last one.
        engine::Data().JobFiles.clear();
        engine::CollectFilesRecursive(tree.Root());
        benchmark::DoNotOptimize(engine::Data().JobFiles.data());
    }
    // Reports the list's size after the last run.
    state.counters["files"] = static_cast<double>(engine::Data().JobFiles.size());
}
BENCHMARK(BM_CollectTenThousandFiles)->Unit(benchmark::kMillisecond);

}  // namespace
