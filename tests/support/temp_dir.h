#pragma once
// A fresh folder under the system's temporary folder, removed with its contents
// when the object goes.

#include <filesystem>
#include <string>

namespace tavrel {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's native path.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace tavrel
