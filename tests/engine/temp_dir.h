#pragma once
// A temporary folder for tests that touch the disk, removed again at the end of the test.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace engine::testing {

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("vornic_test_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder with a trailing "/".
    std::string Dir() const { return path_.string() + "/"; }
    const std::filesystem::path& path() const { return path_; }

    // Writes a file below the folder (creating its parent folders) and returns its path.
    std::string Write(const std::string& relative, const std::string& bytes = "") const {
        const std::filesystem::path p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    // Copies the shipped styles and trim list into the folder, so tests may change them freely:
    // from the project's data folder (SHIPPED_DATA_DIR), not from the copies beside the programs,
    // which the user may have changed; else from TEST_DATA_DIR. False when neither is known.
    bool CopyShippedData() const {
#ifdef SHIPPED_DATA_DIR
        const char* dataDir = SHIPPED_DATA_DIR;
#else
        const char* dataDir = std::getenv("TEST_DATA_DIR");
#endif
        if (dataDir == nullptr) return false;
        for (const char* item : {"styles", "trim.ini"}) {
            const std::filesystem::path from = std::filesystem::path(dataDir) / item;
            std::error_code ec;
            std::filesystem::copy(from, path_ / item,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing,
                                  ec);
            if (ec) return false;
        }
        return true;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace engine::testing
